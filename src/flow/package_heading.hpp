#pragma once
// The heading a flow package writes to the model's listing when it starts reading its file: a
// line of one blank, the package's title line, then two empty lines before its options.
#include <string_view>

#include "utilities/unit_table.hpp"

namespace qv {

inline void write_package_heading(int iout, std::string_view title) {
  unit_write(iout, " ");
  unit_write(iout, title);
  unit_write(iout, "");
  unit_write(iout, "");
}

}  // namespace qv
