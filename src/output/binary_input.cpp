/*
 * Reads numbers, text and blocks from an open binary unit and measures how much of its file is
 * left, so that a caller can refuse a count before allocating for it. The single-value reads go
 * through the shared unit readers; bytes_left and read_block work on the stream itself and first
 * set the unit's read_pos to -1. A failed read comes back as false, while peek_step and
 * require_finite end the run through malformed.
 */
#include "output/binary_input.hpp"

#include <string>

#include "utilities/array_control.hpp"
#include "utilities/file_units.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/unit_table.hpp"

namespace qv::binin {

long long bytes_left(int unit) {
  UnitFile* f = unit_file(unit);
  if (!f || !f->fs.is_open()) return 0;
  auto& fs = f->fs;
  // A stream already in a failed or end-of-file state counts as empty, so fits then refuses a
  // count above zero.
  if (!fs.good()) return 0;
  f->read_pos = -1;
  const auto cur = fs.tellg();
  fs.seekg(0, std::ios::end);
  const auto end = fs.tellg();
  fs.seekg(cur);
  return static_cast<long long>(end - cur);
}

void rewind(int unit) {
  io_fseek_stream(unit, 1, 0);
}

bool read_int(int unit, int& v) {
  return bin_read_values(unit, &v, 1);
}
bool read_dbl(int unit, double& v) {
  return bin_read_values(unit, &v, 1);
}
bool read_text(int unit, std::string& s) {
  return bin_read_text(unit, s, 16);
}

bool read_block(int unit, std::vector<unsigned char>& b, std::size_t n) {
  b.resize(n);
  if (n == 0) return true;
  UnitFile* f = unit_file(unit);
  if (!f || !f->fs.is_open()) return false;
  f->read_pos = -1;
  f->fs.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(n));
  const auto got = static_cast<std::size_t>(f->fs.gcount());
  b.resize(got);
  return got == n;
}

bool read_dbls(int unit, double* v, std::size_t n) {
  // A record's values in one read rather than one read per value.
  std::vector<unsigned char> b;
  const bool whole = read_block(unit, b, n * 8);
  // The bytes of a value cut off by the end of the file are dropped: 20 bytes give two values, and
  // v[2] onwards stay untouched.
  const std::size_t got = b.size() / 8;
  for (std::size_t i = 0; i < got; ++i) v[i] = dbl_at(b.data() + 8 * i);
  return whole;
}

bool fits(int unit, long long count, long long item_bytes) {
  if (count < 0) return false;
  if (count == 0) return true;
  // Dividing avoids the overflow a product could give: with 20 bytes left and items of 8, 20 / 8 =
  // 2, so a count of 3 is refused.
  return count <= bytes_left(unit) / item_bytes;
}

void peek_step(int unit, const std::string& what, int& next_kstp, int& next_kper, bool& at_end) {
  const long long left = bytes_left(unit);
  if (left == 0) {
    at_end = true;
  } else if (left < 8) {
    malformed(unit, what, "the file ends inside a record header");
  } else {
    read_int(unit, next_kstp);
    read_int(unit, next_kper);
    io_fseek_stream(unit, -8, 1);
  }
}

void require_finite(int unit, const std::string& what, const double* v, std::size_t n, const std::string& record) {
  for (std::size_t i = 0; i < n; ++i)
    if (!finite_bits(v[i]))
      malformed(unit, what, "value " + std::to_string(i + 1) + " of record " + record + " is not a finite number");
}

void malformed(int unit, const std::string& what, const std::string& why) {
  sim_store_error(what + " '" + unit_file_name(unit) + "' is truncated or malformed: " + why);
  sim_store_error_unit(unit, true);
  throw StopRun(2);  // not reached: the terminating store ends the run
}

}  // namespace qv::binin
