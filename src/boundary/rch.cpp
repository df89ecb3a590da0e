/*
 * Applies recharge as an inflow that does not depend on head. The array-input base does the
 * reading with the texts supplied here, and bnd_cf then turns the rates of the bound entries into
 * right-hand-side terms.
 */
#include "boundary/rch.hpp"

namespace qv {

namespace {

const ArrayInputTexts& rch_texts() {
  // Built on the first call and kept to the end of the run, so the reference handed to the base
  // constructor does not dangle.
  static const ArrayInputTexts t{
      "IRCH",
      "IRCH IS NOT FIRST VARIABLE IN PERIOD BLOCK OR IT IS SPECIFIED MORE THAN ONCE.",
      {{"RECHARGE", 1, "                RECHARGE", "RECHARGE", ""}},
      "****ERROR. LOOKING FOR VALID VARIABLE NAME.  FOUND: ",
      "THE RECHARGE ARRAY IS BEING MULTIPLED BY THE AUXILIARY ARRAY WITH THE NAME: ",
      "INIRCH",
      "    RECHARGE WILL BE APPLIED TO SPECIFIED CELL.",
      "    RECHARGE INPUT WILL BE READ AS ARRAY(S).",
      "When READASARRAYS is specified for the selected discretization package, DIMENSIONS block must be omitted."};
  return t;
}

}  // namespace

RchType::RchType() : BndArrayInputType(rch_texts()) {}

namespace {
// Value headings of the list label, observation types, time-series columns.
const BndLabels kLabels{{"RECHARGE"}, {"rch"}, {"RECHARGE"}};
}  // namespace

void rch_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_array_create<RchType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "RCH", 1, 1, 1, kLabels);
}

void RchType::bnd_options(const std::string& option, bool& found) {
  found = array_option(option);
}

std::vector<std::string> RchType::bnd_option_words() const {
  return {"FIXED_CELL", "READASARRAYS"};
}

void RchType::bnd_read_dimensions() {
  read_array_dimensions([](const std::string&) { return false; });
}

void RchType::bnd_cf(bool) {
  for (int i = 1; i <= *nbound; ++i) {
    const int n = receiving_cell(i);
    hcof(i) = 0.0;
    // The test n >= 1 comes first so that ibound is not read for an entry without a cell. A
    // skipped entry gets 0 explicitly, otherwise its earlier rate would stay in force.
    rhs(i) = n >= 1 && bnd_takes_areal_flux(ibound(n)) ? -bound(1, i) : 0.0;
  }
}

}  // namespace qv
