#pragma once
// Echo printing of input arrays in the listing file: the one-line message of a CONSTANT array,
// and, when the control record carries "IPRN" with a code of 0 or more, the values under a
// heading in the layout of that print code. Rows and columns are numbered only when
// `prowcolnum` is true (structured grids, ndim 3).
//
// Integer codes 0..9 (above 9 as 0) and real codes 0..21 (12 and above 21 as 0) select the
// layouts of print_formats (int_print_code_layout, real_print_code_layout): values per line,
// field width W, and for reals the fixed or general notation and its digits. Every value takes
// W + 1 columns.
#include <span>
#include <string_view>

#include "utilities/print_formats.hpp"

namespace qv {

// A blank line, then " NAME = value" (" FOR LAYER k" when layer >= 1). Integers are written
// without leading blanks; reals in 14 columns with 7 significant digits (fixed form of
// G(14, 7) from 0.1 to below 1e7 and for zero, else 0.ddddddd with the exponent).
void arr_write_constant(int iout, std::string_view arrayname, int value, int layer);
void arr_write_constant(int iout, std::string_view arrayname, double value, int layer);

// The layout of a print code: `iprn` above the last code becomes 0; a negative code gives an
// undefined layout. `perline` is the values per line, `colwidth` W + 1.
void arr_int_print_format(int& iprn, PrintLayout& layout, bool prowcolnum, int& perline, int& colwidth);
void arr_dbl_print_format(int& iprn, PrintLayout& layout, bool prowcolnum, int& perline, int& colwidth);

// One row of `jj` values (the flat arrays; `ii` is not consulted), after the heading
// " NAME" (" FOR LAYER k" when layer >= 1); numbered rows get the column-number header.
void arr_print_int1d(std::span<const int> values, std::string_view arrayname, int iout, int jj, int ii, int layer,
                     const PrintLayout& layout, int perline, int colwidth, bool prowcolnum);
void arr_print_dbl1d(std::span<const double> values, std::string_view arrayname, int iout, int jj, int ii, int layer,
                     const PrintLayout& layout, int perline, int colwidth, bool prowcolnum);
// `ii` rows of `jj` values (one layer). Without numbering only one row may be printed: ii > 1
// is a program error that stops the run.
void arr_print_int_layers(std::span<const int> values, std::string_view arrayname, int iout, int jj, int ii, int layer,
                          const PrintLayout& layout, int perline, int colwidth, bool prowcolnum);
void arr_print_dbl_layers(std::span<const double> values, std::string_view arrayname, int iout, int jj, int ii,
                          int layer, const PrintLayout& layout, int perline, int colwidth, bool prowcolnum);

// What the array readers call after reading values: the layout of `iprn` and the printer of
// the reader's shape (`flat`: one row of jj values; otherwise ii rows), numbered when ndim = 3.
void arr_echo_values(int iout, std::span<const int> values, int jj, int ii, bool flat, std::string_view arrayname,
                     int ndim, int layer, int iprn);
void arr_echo_values(int iout, std::span<const double> values, int jj, int ii, bool flat, std::string_view arrayname,
                     int ndim, int layer, int iprn);

}  // namespace qv
