#include "boundary/ghb.hpp"

#include "discretization/dis_base.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {
// Value headings of the list label, observation types, time-series columns.
const BndLabels kLabels{{"STAGE", "CONDUCTANCE"}, {"ghb", "to-mvr"}, {"BHEAD", "COND"}};
}  // namespace

void ghb_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<GhbType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "GHB", 2, 2, kLabels);
}

void GhbType::bnd_ck() {
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n < 1) continue;
    const double botc = dis->bot(n);
    const double head = bound(1, i);
    if (botc > head && bnd_convertible(n)) {
      sim_store_error("GHB BOUNDARY (" + itoa(i) + ") HEAD (" + fmt_f(head, 10, 3) + ") IS LESS THAN CELL BOTTOM (" +
                      fmt_f(botc, 10, 3) + ")");
    }
  }
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
}

void GhbType::bnd_cf(bool reset_mover) {
  if (!bnd_cf_begin(reset_mover)) return;
  for (int i = 1; i <= *nbound; ++i) {
    if (!bnd_cf_active(i)) continue;
    hcof(i) = -bound(2, i);
    rhs(i) = -bound(2, i) * bound(1, i);
  }
}

}  // namespace qv
