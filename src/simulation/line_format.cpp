/*
 * Turns a small set of Fortran-style formats into blank lines around one text line.
 */
#include "simulation/line_format.hpp"

#include <string>

#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void write_framed_line(int unit, std::string_view text, std::string_view fmt) {
  std::string f = upper(trim(fmt));
  if (f.size() >= 2 && f.front() == '(' && f.back() == ')') f = f.substr(1, f.size() - 2);
  int before = 0, after = 0;
  // "(/,1x,a,/)" has become "/,1X,A,/" here: this loop takes one leading slash, the next one
  // trailing slash, and "1X,A" then gives the blank.
  while (f.rfind("/,", 0) == 0) {
    ++before;
    f.erase(0, 2);
  }
  while (f.size() >= 2 && f.compare(f.size() - 2, 2, ",/") == 0) {
    ++after;
    f.erase(f.size() - 2);
  }
  std::string line;
  if (f.rfind("1X,", 0) == 0) line = " ";
  line += rtrim_view(text);
  for (int i = 0; i < before; ++i) unit_write(unit, "");
  unit_write(unit, line);
  for (int i = 0; i < after; ++i) unit_write(unit, "");
}

}  // namespace qv
