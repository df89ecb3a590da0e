#pragma once
// Checked reads of the binary head and budget files that the readers of this folder share: each
// read says whether the bytes were there, and a count read from a file is accepted only when the
// rest of the file can hold what it announces, so a truncated or malformed file is reported
// before anything is allocated from it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qv::binin {

// Bytes between the current position of the stream on `unit` and its end (0 when not open).
long long bytes_left(int unit);
// Moves the stream on `unit` back to its first byte.
void rewind(int unit);
bool read_int(int unit, int& v);
bool read_dbl(int unit, double& v);
bool read_text(int unit, std::string& s);  // 16 characters
// The next n bytes of the file in one read (b resized to n); false when it holds fewer.
bool read_block(int unit, std::vector<unsigned char>& b, std::size_t n);
// n values of 8 bytes in one read, each what read_dbl gives; false when the file holds fewer
// (the values read whole are kept).
bool read_dbls(int unit, double* v, std::size_t n);
// The little-endian int32 and float64 at p, as read_int and read_dbl decode them.
inline int int_at(const unsigned char* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  std::int32_t s = 0;
  std::memcpy(&s, &u, sizeof s);
  return s;
}
inline double dbl_at(const unsigned char* p) {
  std::uint64_t u = 0;
  for (int k = 7; k >= 0; --k) u = (u << 8) | p[k];
  double v = 0.0;
  std::memcpy(&v, &u, sizeof v);
  return v;
}
// True unless the value is an infinity or not a number. Decided on the bits, so that no
// comparison of a signalling NaN read from a file raises the invalid-operation trap.
inline bool finite_bits(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return ((b >> 52) & 0x7FF) != 0x7FF;
}
// Ends the run as malformed when a value read is not a finite number: no run writes one, and
// every later use of it would trap.
void require_finite(int unit, const std::string& what, const double* v, std::size_t n, const std::string& record);
// count >= 0 items of item_bytes each fit in what is left of the file.
bool fits(int unit, long long count, long long item_bytes);
// Looks at the step and period of the next record without moving on; at the end of the file
// sets at_end, and a file that ends inside the next header is malformed.
void peek_step(int unit, const std::string& what, int& next_kstp, int& next_kper, bool& at_end);
// Stores "<what> '<file>' is truncated or malformed: <why>" and ends the run with the unit
// error of the file.
[[noreturn]] void malformed(int unit, const std::string& what, const std::string& why);

}  // namespace qv::binin
