/*
 * Writes each active entry's exchange as HCOF = -C and RHS = -C * head: with C 2, head 10 and cell
 * head 7, HCOF * 7 - RHS = -14 + 20 = 6 into the cell.
 */
#include "boundary/ghb.hpp"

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
  bnd_ck_cells([this](int i, int n, double botc) {
    const double head = bound(1, i);
    // A head below the cell bottom counts as an error only in a convertible cell; a head exactly
    // at the bottom passes.
    if (botc > head && bnd_convertible(n)) {
      sim_store_error(bnd_less_than_text("GHB BOUNDARY (" + itoa(i) + ")", "HEAD", head, "CELL BOTTOM", botc, 3));
    }
  });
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
