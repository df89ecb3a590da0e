#include "utilities/array_echo.hpp"

#include <string>

#include "utilities/number_format.hpp"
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

}  // namespace

void arr_write_constant(int iout, std::string_view arrayname, int value, int layer) {
  write_constant(iout, arrayname, itoa(value), layer);
}

void arr_write_constant(int iout, std::string_view arrayname, double value, int layer) {
  write_constant(iout, arrayname, fmt_g_frac(value, 14, 7), layer);
}

}  // namespace qv
