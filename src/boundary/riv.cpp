/*
 * Checks river entries and turns them into matrix coefficients. bnd_cf chooses between a
 * head-dependent and a constant flow for each active entry, in both cases such that the flow into
 * the cell is hcof * h - rhs.
 */
#include "boundary/riv.hpp"

#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {
// Value headings of the list label, observation types, time-series columns.
const BndLabels kLabels{{"STAGE", "CONDUCTANCE", "BOTTOM EL."}, {"riv", "to-mvr"}, {"STAGE", "COND", "RBOT"}};
}  // namespace

void riv_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<RivType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "RIV", 3, 2, kLabels);
}

void RivType::bnd_ck() {
  bnd_ck_cells([this](int i, int n, double botc) {
    const double stage = bound(1, i);
    const double rbot = bound(3, i);
    const bool convertible = bnd_convertible(n);
    const std::string tag = "RIV BOUNDARY (" + itoa(i) + ")";
    // The three tests are independent: in a convertible cell with bottom 3, a river bottom of 2
    // and a stage of 1 store three messages.
    if (botc > rbot && convertible) {
      sim_store_error(bnd_less_than_text(tag, "RIVER BOTTOM", rbot, "CELL BOTTOM", botc, 4));
    }
    if (rbot > stage) sim_store_error(bnd_less_than_text(tag, "RIVER STAGE", stage, "RIVER BOTTOM", rbot, 4));
    if (botc > stage && convertible) {
      sim_store_error(bnd_less_than_text(tag, "RIVER STAGE", stage, "CELL BOTTOM", botc, 4));
    }
  });
}

void RivType::bnd_cf(bool reset_mover) {
  if (!bnd_cf_begin(reset_mover)) return;
  for (int i = 1; i <= *nbound; ++i) {
    if (!bnd_cf_active(i)) continue;
    const int n = nodelist(i);
    const double stage = bound(1, i);
    const double cond = bound(2, i);
    const double rbot = bound(3, i);
    // With conductance 10, stage 5 and bottom 3, a head of 2 gives the constant inflow 20, and a
    // head of 4 gives -10 * 4 + 50 = 10. At head 3 both branches give 20, so the flow does not
    // jump at the switch.
    if (rbot >= xnew(n)) {
      hcof(i) = 0.0;
      rhs(i) = -cond * (stage - rbot);
    } else {
      hcof(i) = -cond;
      rhs(i) = -cond * stage;
    }
  }
}

}  // namespace qv
