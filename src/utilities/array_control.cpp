#include "utilities/array_control.hpp"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The next word of the line in the given mode; the word's text (blank-trimmed).
std::string next_word(std::string& line, int& pos, int mode, int& ival, double& rval, int iout, int inunit) {
  int ws = 0, we = 0;
  io_read_word(line, pos, ws, we, mode, ival, rval, iout, inunit);
  if (ws < 1 || we < ws) return std::string();
  return trim(line.substr(static_cast<std::size_t>(ws - 1), static_cast<std::size_t>(we - ws + 1)));
}

std::string next_word(std::string& line, int& pos, int mode, int iout, int inunit) {
  int ival = 0;
  double rval = 0.0;
  return next_word(line, pos, mode, ival, rval, iout, inunit);
}

bool read_bytes(int unit, unsigned char* dst, std::size_t n) {
  UnitFile* f = unit_file(unit);
  if (!f || !f->fs.is_open()) return false;
  f->read_pos = -1;
  f->fs.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(n));
  return static_cast<std::size_t>(f->fs.gcount()) == n;
}

}  // namespace

bool bin_read_values(int unit, int* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::array<unsigned char, 4> b{};
    if (!read_bytes(unit, b.data(), b.size())) return false;
    const std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    std::int32_t s;
    std::memcpy(&s, &u, sizeof s);
    v[i] = s;
  }
  return true;
}

bool bin_read_values(int unit, double* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::array<unsigned char, 8> b{};
    if (!read_bytes(unit, b.data(), b.size())) return false;
    std::uint64_t u = 0;
    for (int k = 7; k >= 0; --k) u = (u << 8) | b[static_cast<std::size_t>(k)];
    std::memcpy(&v[i], &u, sizeof u);
  }
  return true;
}

bool bin_read_text(int unit, std::string& s, std::size_t len) {
  s.assign(len, ' ');
  return len == 0 || read_bytes(unit, reinterpret_cast<unsigned char*>(s.data()), len);
}

bool bin_at_end(int unit) {
  UnitFile* f = unit_file(unit);
  if (!f || !f->fs.is_open()) return true;
  return f->fs.peek() == std::char_traits<char>::eof();
}

void arr_read_error(std::string_view arrayname, std::string_view why, int unit) {
  std::string name = ltrim(arrayname);
  if (name.size() > 30) name.resize(30);
  sim_store_error("Error reading data for array: " + rtrim(name));
  sim_store_error(why);
  sim_store_error_unit(unit);
}

void arr_read_control_record(int inunit, int iout, std::string_view arrayname, int& dataunit, int& closeflag,
                             std::string& line, int& pos, std::string& fname) {
  int ierr = 0;
  u8rdcom(inunit, iout, line, ierr);
  // The word parser blanks the last character of the line: give it a spare one.
  line += ' ';
  closeflag = 0;
  pos = 1;
  const std::string key = next_word(line, pos, 1, iout, inunit);
  if (key == "CONSTANT") {
    dataunit = 0;
  } else if (key == "INTERNAL") {
    dataunit = inunit;
  } else if (key == "OPEN/CLOSE") {
    fname = next_word(line, pos, 0, iout, inunit);
    dataunit = -1;
    closeflag = 1;
    if (trim(fname).empty()) {
      sim_store_error(" ERROR READING CONTROL RECORD FOR " + trim(arrayname));
      sim_store_error(trim(line));
      sim_store_error(" OPEN/CLOSE must be followed by a file name.");
      sim_store_error_unit(inunit);
    }
  } else {
    sim_store_error(" ERROR READING CONTROL RECORD FOR " + trim(arrayname));
    sim_store_error(trim(line));
    sim_store_error(" Use CONSTANT, INTERNAL, or OPEN/CLOSE.");
    sim_store_error_unit(inunit);
  }
}

void arr_read_control_options(int inunit, int iout, std::string_view fname, std::string& line, int& pos, int& dataunit,
                              int& closeflag, int& iprn) {
  iprn = -1;
  if (dataunit == 0) return;
  bool binary = false;
  for (int n = 0; n < 2; ++n) {
    int ival = 0;
    double rval = 0.0;
    const std::string opt = next_word(line, pos, 1, ival, rval, iout, inunit);
    if (opt == "(BINARY)") {
      if (closeflag == 0) {
        sim_store_error("\"(BINARY)\" option for array input is valid only if OPEN/CLOSE is also specified.");
        sim_store_error_unit(inunit);
        return;
      }
      binary = true;
    } else if (opt == "IPRN") {
      next_word(line, pos, 2, ival, rval, iout, inunit);
      iprn = ival;
      break;
    } else if (opt.empty()) {
      break;
    } else {
      sim_store_error("Invalid option found in array-control record: \"" + opt + "\"");
      sim_store_error_unit(inunit);
      return;
    }
  }
  if (closeflag == 0) {
    dataunit = inunit;
  } else if (binary) {
    dataunit = -1;
    openfile(dataunit, iout, trim(fname), "OPEN/CLOSE", "UNFORMATTED", "STREAM");
    dataunit = -dataunit;
  } else {
    dataunit = -1;
    openfile(dataunit, iout, fname, "OPEN/CLOSE");
  }
}

namespace {

// Steps shared by the integer and the real record: the control word, then the constant or an
// optional FACTOR, then the options. Numbers are read as the element type T.
template <class T>
void read_control(int inunit, int iout, std::string_view arrayname, int& dataunit, T& value, int& closeflag,
                  int& iprn) {
  const auto read_num = [&](std::string& line, int& pos) {
    int ival = 0;
    double rval = 0.0;
    next_word(line, pos, std::is_same_v<T, int> ? 2 : 3, ival, rval, iout, inunit);
    if constexpr (std::is_same_v<T, int>)
      return ival;
    else
      return rval;
  };
  std::string line, fname;
  int pos = 1;
  arr_read_control_record(inunit, iout, arrayname, dataunit, closeflag, line, pos, fname);
  if (dataunit == 0) {
    // CONSTANT without its value would fill the array with a value nobody gave.
    const int at = pos;
    if (next_word(line, pos, 0, iout, inunit).empty()) {
      sim_store_error(" ERROR READING CONTROL RECORD FOR " + trim(arrayname));
      sim_store_error(std::string("Could not read variable of type ") +
                      (std::is_same_v<T, int> ? "INTEGER" : "DOUBLE PRECISION") + " from the following line: '" +
                      trim(line) + "'.");
      sim_store_error_unit(inunit);
    }
    pos = at;
    value = read_num(line, pos);
    iprn = -1;
    return;
  }
  value = T(1);
  const int saved = pos;
  if (next_word(line, pos, 1, iout, inunit) == "FACTOR") {
    value = read_num(line, pos);
    if (value == T(0)) value = T(1);
  } else {
    pos = saved;
  }
  arr_read_control_options(inunit, iout, fname, line, pos, dataunit, closeflag, iprn);
}

}  // namespace

void arr_read_control_int(int inunit, int iout, std::string_view arrayname, int& dataunit, int& iconst, int& closeflag,
                          int& iprn) {
  read_control(inunit, iout, arrayname, dataunit, iconst, closeflag, iprn);
}

void arr_read_control_dbl(int inunit, int iout, std::string_view arrayname, int& dataunit, double& cnstnt,
                          int& closeflag, int& iprn) {
  read_control(inunit, iout, arrayname, dataunit, cnstnt, closeflag, iprn);
}

void arr_read_binary_header(int unit, int iout, std::string_view arrayname, int& nval) {
  int k[2] = {0, 0};
  double t[2] = {0.0, 0.0};
  std::string text;
  int m[3] = {0, 0, 0};
  const bool ok = bin_read_values(unit, k, 2) && bin_read_values(unit, t, 2) && bin_read_text(unit, text, 16) &&
                  bin_read_values(unit, m, 3);
  if (!ok) {
    sim_store_error("Error reading data for array: " + trim(arrayname));
    sim_store_error(bin_at_end(unit) ? "End of file reached while reading the 52-byte header of a binary record."
                                     : "Read failure in the 52-byte header of a binary record.");
    sim_store_error_unit(unit);
    return;
  }
  if (iout >= 1) {
    unit_write(iout, "");
    unit_write(iout, " HEADER FROM BINARY FILE HAS FOLLOWING ENTRIES");
    unit_write(iout, "    KSTP: " + itoa(k[0]) + "  KPER: " + itoa(k[1]));
    unit_write(iout, "    PERTIM: " + fmt_g0(t[0]) + "  TOTIM: " + fmt_g0(t[1]));
    unit_write(iout, "    TEXT: " + text);
    unit_write(iout, "    MSIZE 1: " + itoa(m[0]) + "  MSIZE 2: " + itoa(m[1]) + "  MSIZE 3: " + itoa(m[2]));
  }
  const long long n = static_cast<long long>(m[0]) * m[1];
  nval = (m[0] < 0 || m[1] < 0 || n > INT_MAX) ? -1 : static_cast<int>(n);
}

}  // namespace qv
