#include "utilities/array_readers.hpp"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "utilities/array_control.hpp"
#include "utilities/array_echo.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

template <class T>
constexpr const char* kind_text() {
  return std::is_same_v<T, int> ? "integer" : "real";
}

// Free-format (list-directed) input of n values from a text unit: values separated by blanks,
// tabs, commas or line ends, over as many lines as needed; r*v is r copies of v, r* skips r
// values; an empty value between commas leaves its element unchanged; a slash ends the read.
// After the last value the rest of its line is skipped, so the next read starts on a new line.
// Comment lines are not recognised here: they are values that do not convert.
template <class T>
class FreeFormatReader {
 public:
  FreeFormatReader(int unit, std::string_view arrayname) : unit_(unit), name_(arrayname) {}

  // Returns false after storing the errors (the run then stops). Reals convert with the traps
  // held once for the whole read.
  bool read(T* dst, int n) {
    if constexpr (std::is_same_v<T, double>) {
      const HeldFpTraps held;
      return read_values(dst, n);
    } else {
      return read_values(dst, n);
    }
  }

 private:
  bool read_values(T* dst, int n) {
    line_.clear();
    p_ = 0;
    have_line_ = false;
    bool after_value = false;  // a comma after a value is a separator, not an empty value
    int i = 0;
    while (i < n) {
      if (!have_line_ || p_ >= line_.size()) {
        if (!next_line()) return fail("End of file reached after " + itoa(i) + " of " + itoa(n) + " values.");
        continue;
      }
      const char c = line_[p_];
      if (c == ' ' || c == '\t') {
        ++p_;
        continue;
      }
      if (c == ',') {
        if (!after_value) ++i;  // an empty value: the element keeps its value
        after_value = false;
        ++p_;
        continue;
      }
      if (c == '/') break;
      // The word runs to the next separator; a repeat count's star is noted on the way.
      const char* const line = line_.data();
      const std::size_t size = line_.size();
      std::size_t q = p_, star = std::string_view::npos;
      for (; q < size; ++q) {
        const char d = line[q];
        if (d == ' ' || d == '\t' || d == ',' || d == '/') break;
        if (d == '*' && star == std::string_view::npos) star = q - p_;
      }
      const std::string_view tok(line + p_, q - p_);
      p_ = q;
      after_value = true;
      int repeat = 1;
      std::string_view val = tok;
      if (star != std::string_view::npos) {
        const std::string_view r = tok.substr(0, star);
        if (r.empty() || r.find_first_not_of("0123456789") != std::string_view::npos ||
            !io_convert_integer(r, repeat) || repeat < 1)
          return fail("Invalid repeat count in value \"" + std::string(tok) + "\" (value " + itoa(i + 1) + ").");
        val = tok.substr(star + 1);
        if (val.empty()) {  // r*: r empty values
          i = repeat > n - i ? n : i + repeat;
          continue;
        }
      }
      T v{};
      if (!parse_value(val, v))
        return fail("Could not read \"" + std::string(tok) + "\" as " +
                    (std::is_same_v<T, int> ? std::string("an integer") : std::string("a real number")) + " (value " +
                    itoa(i + 1) + " of " + itoa(n) + ").");
      for (int r = 0; r < repeat && i < n; ++r) dst[i++] = v;
    }
    return true;
  }

  bool next_line() {
    int status = 0;
    read_line(unit_, line_, status);
    if (status != 0) return false;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    p_ = 0;
    have_line_ = true;
    return true;
  }

  static bool parse_value(std::string_view s, int& v) { return io_convert_integer(s, v); }
  static bool parse_value(std::string_view s, double& v) { return io_convert_real_held(s, v); }

  bool fail(const std::string& why) {
    arr_read_error(name_, why, unit_);
    return false;
  }

  int unit_;
  std::string_view name_;
  std::string line_;
  std::size_t p_ = 0;
  bool have_line_ = false;
};

// Multiplies the values by the factor; an integer product beyond 32 bits is an error.
template <class T>
bool apply_factor(T* v, long long n, T factor, std::string_view arrayname, int unit) {
  if (factor == T(1)) return true;
  for (long long i = 0; i < n; ++i) {
    if constexpr (std::is_same_v<T, int>) {
      const long long p = static_cast<long long>(v[i]) * factor;
      if (p < INT_MIN || p > INT_MAX) {
        arr_read_error(arrayname,
                       "Value " + itoa(v[i]) + " times FACTOR " + itoa(factor) + " does not fit a 32-bit integer.",
                       unit);
        return false;
      }
      v[i] = static_cast<int>(p);
    } else {
      // The product must stay a number: a factor and a value beyond the real range are input
      // errors, not an overflow of the run.
      if (std::fabs(factor) > 1.0 && std::fabs(v[i]) > std::numeric_limits<double>::max() / std::fabs(factor)) {
        arr_read_error(arrayname,
                       "Value " + fmt_g0(v[i]) + " times FACTOR " + fmt_g0(factor) + " is beyond the range of reals.",
                       unit);
        return false;
      }
      v[i] *= factor;
    }
  }
  return true;
}

// Binary reals are taken as they are stored; like text input they must be finite numbers.
template <class T>
bool finite_values(const T* v, long long n, long long first, long long total, std::string_view arrayname, int unit) {
  if constexpr (std::is_same_v<T, double>) {
    for (long long i = 0; i < n; ++i) {
      // On the bits: comparing a signalling NaN would raise the invalid-operation trap.
      std::uint64_t bits = 0;
      std::memcpy(&bits, &v[i], sizeof bits);
      if (((bits >> 52) & 0x7FF) == 0x7FF) {
        arr_read_error(
            arrayname,
            "Value " + itoa(first + i + 1) + " of " + itoa(total) + " in the binary record is not a finite number.",
            unit);
        return false;
      }
    }
  }
  return true;
}

void storage_error(std::string_view arrayname, long long need, long long have) {
  sim_store_error("Program error reading array " + trim(arrayname) + ": " + itoa(need) +
                      " values requested, but its storage holds " + itoa(have) + ".",
                  true);
}

template <class T>
void read_control(int inunit, int iout, std::string_view arrayname, int& dataunit, T& value, int& closeflag,
                  int& iprn) {
  if constexpr (std::is_same_v<T, int>)
    arr_read_control_int(inunit, iout, arrayname, dataunit, value, closeflag, iprn);
  else
    arr_read_control_dbl(inunit, iout, arrayname, dataunit, value, closeflag, iprn);
}

// One array or one layer: the control record, then the values into dst[0 .. jj*ii), the factor,
// the close, the echo. `flat` reads all values in one read (and binary records until they are
// complete); otherwise one read of jj values per row and one binary header for the layer.
template <class T>
void read_one(int inunit, T* dst, int jj, int ii, bool flat, std::string_view arrayname, int ndim, int iout,
              int layer) {
  int dataunit = 0, closeflag = 0, iprn = -1;
  T value{};
  read_control(inunit, iout, arrayname, dataunit, value, closeflag, iprn);
  const long long total = static_cast<long long>(jj) * ii;
  // Every value is written below (but those a slash or an empty value leaves as they are).
  mem_populate(dst, sizeof(T) * static_cast<std::size_t>(total));
  if (dataunit == 0) {
    for (long long i = 0; i < total; ++i) dst[i] = value;
    if (iout >= 1) arr_write_constant(iout, arrayname, value, layer);
    return;
  }
  const int unit = dataunit > 0 ? dataunit : -dataunit;
  if (dataunit > 0) {
    FreeFormatReader<T> ff(unit, arrayname);
    if (flat) {
      if (!ff.read(dst, jj)) return;
    } else {
      for (int i = 0; i < ii; ++i)
        if (!ff.read(dst + static_cast<long long>(i) * jj, jj)) return;
    }
  } else if (flat) {
    // A file may hold the array in several records, each with its header.
    long long nread = 0;
    while (nread < jj) {
      int nrec = 0;
      arr_read_binary_header(unit, iout, arrayname, nrec);
      if (nrec < 0 || nrec > jj - nread) {
        arr_read_error(arrayname,
                       "Binary record header announces " +
                           (nrec < 0 ? std::string("an invalid number of") : itoa(nrec)) + " values, but " +
                           itoa(jj - nread) + " of the " + itoa(jj) + " values remain to be read.",
                       unit);
        return;
      }
      if (!bin_read_values(unit, dst + nread, static_cast<std::size_t>(nrec))) {
        arr_read_error(
            arrayname,
            "End of file or read failure in the " + std::string(kind_text<T>()) + " values of a binary record.", unit);
        return;
      }
      if (!finite_values(dst + nread, nrec, nread, jj, arrayname, unit)) return;
      nread += nrec;
    }
  } else {
    int nrec = 0;
    arr_read_binary_header(unit, iout, arrayname, nrec);
    if (!bin_read_values(unit, dst, static_cast<std::size_t>(total))) {
      arr_read_error(
          arrayname,
          "End of file or read failure in the " + std::string(kind_text<T>()) + " values of a binary record.", unit);
      return;
    }
    if (!finite_values(dst, total, 0, total, arrayname, unit)) return;
  }
  if (!apply_factor(dst, total, value, arrayname, unit)) return;
  if (closeflag == 1) unit_close(unit);
  if (iprn >= 0)
    arr_echo_values(iout, std::span<const T>(dst, static_cast<std::size_t>(total)), jj, ii, flat, arrayname, ndim,
                    layer, iprn);
}

template <class T>
void read_flat(int inunit, T* data, int size, std::string_view arrayname, int ndim, int nval, int iout, int layer) {
  if (nval < 0 || nval > size) return storage_error(arrayname, nval, size);
  read_one(inunit, data, nval, 1, true, arrayname, ndim, iout, layer);
}

template <class T>
void read_rows(int inunit, T* data, long long size, std::string_view arrayname, int ndim, int jj, int ii, int iout,
               int layer) {
  if (jj < 0 || ii < 0 || static_cast<long long>(jj) * ii > size)
    return storage_error(arrayname, static_cast<long long>(jj) * ii, size);
  read_one(inunit, data, jj, ii, false, arrayname, ndim, iout, layer);
}

template <class T>
void read_layers(int inunit, T* data, long long size, std::string_view arrayname, int ndim, int ncol, int nrow,
                 int iout, int layer1, int layer2) {
  if (layer2 < layer1) return;
  const long long ncr = static_cast<long long>(ncol) * nrow;
  const long long need = ncr * std::max(layer2, 1);
  if (ncol < 0 || nrow < 0 || need > size) return storage_error(arrayname, need, size);
  // Each layer is written in full (see read_one): the layers' pages are taken in one request.
  const long long first = ncr * (std::max(layer1, 1) - 1);
  mem_populate(data + first, sizeof(T) * static_cast<std::size_t>(need - first));
  for (int k = layer1; k <= layer2; ++k) {
    T* dst = data + ncr * (std::max(k, 1) - 1);
    read_one(inunit, dst, ncol, nrow, false, arrayname, ndim, iout, k);
  }
}

}  // namespace

void read_array_int1d(int inunit, const Array1<int>& iarray, std::string_view arrayname, int ndim, int nval, int iout,
                      int layer) {
  read_flat(inunit, iarray.data(), iarray.size(), arrayname, ndim, nval, iout, layer);
}

void read_array_int_whole(int inunit, const Array1<int>& iarray, std::string_view arrayname, int ndim, int nval,
                          int iout) {
  read_flat(inunit, iarray.data(), iarray.size(), arrayname, ndim, nval, iout, 0);
}

void read_array_dbl1d(int inunit, const Array1<double>& darray, std::string_view arrayname, int ndim, int nval,
                      int iout, int layer) {
  read_flat(inunit, darray.data(), darray.size(), arrayname, ndim, nval, iout, layer);
}

void read_array_dbl_whole(int inunit, const Array1<double>& darray, std::string_view arrayname, int ndim, int nval,
                          int iout) {
  read_flat(inunit, darray.data(), darray.size(), arrayname, ndim, nval, iout, 0);
}

void read_array_int_rows(int inunit, const Array2<int>& iarray, std::string_view arrayname, int ndim, int jj, int ii,
                         int iout, int layer) {
  read_rows(inunit, iarray.data(), iarray.size(), arrayname, ndim, jj, ii, iout, layer);
}

void read_array_dbl2d(int inunit, const Array2<double>& darray, std::string_view arrayname, int ndim, int jj, int ii,
                      int iout, int layer) {
  read_rows(inunit, darray.data(), darray.size(), arrayname, ndim, jj, ii, iout, layer);
}

void read_array_int3d(int inunit, const Array3<int>& iarray, std::string_view arrayname, int ndim, int ncol, int nrow,
                      int /*nlay*/, int iout, int layer1, int layer2) {
  read_layers(inunit, iarray.data(), iarray.size(), arrayname, ndim, ncol, nrow, iout, layer1, layer2);
}

void read_array_int_layered(int inunit, const Array1<int>& iarray, std::string_view arrayname, int ndim, int ncol,
                            int nrow, int /*nlay*/, int /*nval*/, int iout, int layer1, int layer2) {
  read_layers(inunit, iarray.data(), iarray.size(), arrayname, ndim, ncol, nrow, iout, layer1, layer2);
}

void read_array_dbl3d(int inunit, const Array3<double>& darray, std::string_view arrayname, int ndim, int ncol,
                      int nrow, int /*nlay*/, int iout, int layer1, int layer2) {
  read_layers(inunit, darray.data(), darray.size(), arrayname, ndim, ncol, nrow, iout, layer1, layer2);
}

void read_array_dbl_layered(int inunit, const Array1<double>& darray, std::string_view arrayname, int ndim, int ncol,
                            int nrow, int /*nlay*/, int /*nval*/, int iout, int layer1, int layer2) {
  read_layers(inunit, darray.data(), darray.size(), arrayname, ndim, ncol, nrow, iout, layer1, layer2);
}

}  // namespace qv
