#include "transport/gwt_src.hpp"

#include <cmath>
#include <vector>

#include "utilities/constants.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

bool GwtSrcType::bnd_fc_diagonal_cells(std::vector<int>& cells) const {
  bnd_entry_cells(cells);
  return true;
}

namespace {
const BndLabels kLabels{{"STRESS RATE"}, {"src", "to-mvr"}, {"SMASSRATE"}};
}  // namespace

void src_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<GwtSrcType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "SRC", 1, 1, kLabels);
}

void GwtSrcType::bnd_ad() {
  BndType::bnd_ad();
  // A rate the solution cannot take, from a number or a series, is an input error of the file.
  int nerr = 0;
  for (int i = 1; i <= *nbound; ++i) {
    if (std::abs(bound(1, i)) > DMAXSOLVABLE) {
      sim_store_error("SRC BOUNDARY " + itoa(i) + " SMASSRATE (" + fmt_g0(bound(1, i)) +
                      ") IS BEYOND 1E150 IN MAGNITUDE.");
      ++nerr;
    }
  }
  // Only this package's own errors name its file.
  if (nerr > 0) sim_store_error_unit(*inunit);
}

void GwtSrcType::bnd_cf(bool) {
  if (*nbound == 0) return;
  for (int i = 1; i <= *nbound; ++i) {
    hcof(i) = 0.0;
    const int n = nodelist(i);
    rhs(i) = n >= 1 && ibound(n) > 0 ? -bound(1, i) : 0.0;
  }
}

}  // namespace qv
