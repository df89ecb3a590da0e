/*
 * Formats listing fields, frees optional scalars and moves a package on to its next PERIOD block,
 * comparing the package's IONPER with the current KPER to decide whether to read.
 */
#include "flow/flow_helpers.hpp"

#include "simulation/numerical_package.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

std::string flow_field(std::string_view s, std::size_t w) {
  const std::string t = trim(s);
  // With w = 5, "ab" gets three blanks in front and "abcdefg" becomes "abcde".
  return t.size() >= w ? t.substr(0, w) : std::string(w - t.size(), ' ') + t;
}

void flow_release(int*& p) {
  if (p) mem_deallocate(p);
}

void flow_release(double*& p) {
  if (p) mem_deallocate(p);
}

void flow_next_period_block(NumericalPackageType& pkg) {
  const auto& t = tdis();
  // A period number already read waits for its turn: IONPER 5 in period 3 reads nothing more.
  if (*pkg.ionper >= *t.KPER) return;
  bool isfound = false;
  int ierr = 0;
  pkg.parser.parser_get_block("PERIOD", isfound, ierr, true, false);
  if (isfound) {
    pkg.npkg_read_check_ionper();
  } else if (ierr < 0) {
    *pkg.ionper = *t.NPER + 1;
  } else {
    std::string line;
    pkg.parser.parser_get_current_line(line);
    sim_store_error("Error.  Looking for BEGIN PERIOD iper.  Found " + trim(line) + " instead.");
    pkg.parser.parser_store_error_unit();
  }
}

}  // namespace qv
