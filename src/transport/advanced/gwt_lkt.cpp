/*
 * Builds the lake variant of the shared surface-water transport package: lkt_cr packs the lake
 * term list, a keyword, the flow package type and two type-testing callbacks into a Variant and
 * passes it to apt_cr.
 */
#include "transport/advanced/gwt_lkt.hpp"

#include "flow/advanced/gwf_lak.hpp"

namespace qv {

namespace {

using Term = GwtAptSurfaceType::Term;

constexpr Term kLakeTerms[] = {Term::rain, Term::evap, Term::roff, Term::iflw, Term::wdrl, Term::outf};

bool is_lake(const BndType& p) {
  return dynamic_cast<const LakType*>(&p) != nullptr;
}

// Null when p is not a LakType; otherwise borrowed, lak->budobj stays the owner.
BudgetObjectType* lake_budobj(BndType& p) {
  auto* lak = dynamic_cast<LakType*>(&p);
  return lak ? lak->budobj.get() : nullptr;
}

}  // namespace

void lkt_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi) {
  apt_cr(std::make_unique<GwtAptSurfaceType>(
             GwtAptSurfaceType::Variant{kLakeTerms, "EXT-INFLOW", "LAK", is_lake, lake_budobj}),
         packobj, id, ibcnum, inunit, iout, namemodel, pakname, "LKT", fmi);
}

}  // namespace qv
