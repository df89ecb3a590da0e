#pragma once
// Echo printing of input arrays in the listing file: the one-line message of a CONSTANT array,
// and (with the print codes of IPRN) the values under a heading.
#include <string_view>

namespace qv {

// A blank line, then " NAME = value" (" FOR LAYER k" when layer >= 1). Integers are written
// without leading blanks; reals in 14 columns with 7 significant digits (fixed form of
// G(14, 7) from 0.1 to below 1e7 and for zero, else 0.ddddddd with the exponent).
void arr_write_constant(int iout, std::string_view arrayname, int value, int layer);
void arr_write_constant(int iout, std::string_view arrayname, double value, int layer);

}  // namespace qv
