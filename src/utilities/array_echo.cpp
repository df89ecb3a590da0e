#include "utilities/array_echo.hpp"

#include <string>
#include <type_traits>

#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

void write_constant(int iout, std::string_view arrayname, const std::string& value, int layer) {
  std::string text = " " + rtrim(arrayname) + " = " + value;
  if (layer >= 1) text += " FOR LAYER " + itoa(layer);
  unit_write(iout, "");
  unit_write(iout, text);
}

// A blank line, then one blank and the name (trailing blanks removed, leading ones kept), with
// the layer when one is shown.
void write_heading(int iout, std::string_view arrayname, int layer) {
  std::string text = " " + rtrim(arrayname);
  if (layer >= 1) text += " FOR LAYER " + itoa(layer);
  unit_write(iout, "");
  unit_write(iout, text);
}

void print_format(int& iprn, int last_code, PrintLayout& layout, bool prowcolnum, int& perline, int& colwidth,
                  PrintLayout (*layout_of)(int, bool)) {
  if (iprn < 0) {
    layout = PrintLayout{};
    return;
  }
  if (iprn > last_code) iprn = 0;
  layout = layout_of(iprn, prowcolnum);
  perline = layout.columns;
  colwidth = layout.width + 1;
}

template <class T>
void print_rows(std::span<const T> values, std::string_view arrayname, int iout, int jj, int ii, int layer,
                const PrintLayout& layout, int perline, int colwidth, bool prowcolnum, bool check_rows) {
  if (iout < 1) return;
  if (!prowcolnum && check_rows && ii > 1) {
    sim_store_error("Program error printing array " + rtrim(arrayname) + ": ii > 1 when prowcolnum is false.", true);
    return;
  }
  write_heading(iout, arrayname, layer);
  const auto row = [&](int i) {
    return values.subspan(static_cast<std::size_t>(i - 1) * jj, static_cast<std::size_t>(jj));
  };
  if (prowcolnum) {
    io_write_column_heading(1, jj, 4, perline, colwidth, iout);
    for (int i = 1; i <= ii; ++i) io_write_layout_row(iout, layout, i, row(i));
  } else {
    io_write_layout_row(iout, layout, 1, row(1));
  }
}

template <class T>
void echo_values(int iout, std::span<const T> values, int jj, int ii, bool flat, std::string_view arrayname, int ndim,
                 int layer, int iprn) {
  if (iout < 1 || iprn < 0) return;
  const bool prowcolnum = ndim == 3;
  PrintLayout layout;
  int perline = 0, colwidth = 0;
  if constexpr (std::is_same_v<T, int>)
    arr_int_print_format(iprn, layout, prowcolnum, perline, colwidth);
  else
    arr_dbl_print_format(iprn, layout, prowcolnum, perline, colwidth);
  if (flat)
    print_rows(values, arrayname, iout, jj, 1, layer, layout, perline, colwidth, prowcolnum, false);
  else
    print_rows(values, arrayname, iout, jj, ii, layer, layout, perline, colwidth, prowcolnum, true);
}

}  // namespace

void arr_write_constant(int iout, std::string_view arrayname, int value, int layer) {
  write_constant(iout, arrayname, itoa(value), layer);
}

void arr_write_constant(int iout, std::string_view arrayname, double value, int layer) {
  write_constant(iout, arrayname, fmt_g_frac(value, 14, 7), layer);
}

void arr_int_print_format(int& iprn, PrintLayout& layout, bool prowcolnum, int& perline, int& colwidth) {
  print_format(iprn, 9, layout, prowcolnum, perline, colwidth, int_print_code_layout);
}

void arr_dbl_print_format(int& iprn, PrintLayout& layout, bool prowcolnum, int& perline, int& colwidth) {
  print_format(iprn, 21, layout, prowcolnum, perline, colwidth, real_print_code_layout);
}

void arr_print_int1d(std::span<const int> values, std::string_view arrayname, int iout, int jj, int /*ii*/, int layer,
                     const PrintLayout& layout, int perline, int colwidth, bool prowcolnum) {
  print_rows(values, arrayname, iout, jj, 1, layer, layout, perline, colwidth, prowcolnum, false);
}

void arr_print_dbl1d(std::span<const double> values, std::string_view arrayname, int iout, int jj, int /*ii*/,
                     int layer, const PrintLayout& layout, int perline, int colwidth, bool prowcolnum) {
  print_rows(values, arrayname, iout, jj, 1, layer, layout, perline, colwidth, prowcolnum, false);
}

void arr_print_int_layers(std::span<const int> values, std::string_view arrayname, int iout, int jj, int ii, int layer,
                          const PrintLayout& layout, int perline, int colwidth, bool prowcolnum) {
  print_rows(values, arrayname, iout, jj, ii, layer, layout, perline, colwidth, prowcolnum, true);
}

void arr_print_dbl_layers(std::span<const double> values, std::string_view arrayname, int iout, int jj, int ii,
                          int layer, const PrintLayout& layout, int perline, int colwidth, bool prowcolnum) {
  print_rows(values, arrayname, iout, jj, ii, layer, layout, perline, colwidth, prowcolnum, true);
}

void arr_echo_values(int iout, std::span<const int> values, int jj, int ii, bool flat, std::string_view arrayname,
                     int ndim, int layer, int iprn) {
  echo_values(iout, values, jj, ii, flat, arrayname, ndim, layer, iprn);
}

void arr_echo_values(int iout, std::span<const double> values, int jj, int ii, bool flat, std::string_view arrayname,
                     int ndim, int layer, int iprn) {
  echo_values(iout, values, jj, ii, flat, arrayname, ndim, layer, iprn);
}

}  // namespace qv
