/*
 * Sets up stream transport by configuration alone: sft_cr gives a new GwtAptSurfaceType the stream
 * terms and the callbacks that recognise an SfrType and reach its budget, then apt_cr takes
 * ownership.
 */
#include "transport/advanced/gwt_sft.hpp"

#include "flow/advanced/gwf_sfr.hpp"

namespace qv {

namespace {

using Term = GwtAptSurfaceType::Term;

constexpr Term kStreamTerms[] = {Term::rain, Term::evap, Term::roff, Term::iflw, Term::outf};

// The pointer form of dynamic_cast gives null on a mismatch, so another package type returns false
// without throwing.
bool is_stream(const BndType& p) {
  return dynamic_cast<const SfrType*>(&p) != nullptr;
}

BudgetObjectType* stream_budobj(BndType& p) {
  auto* sfr = dynamic_cast<SfrType*>(&p);
  return sfr ? sfr->budobj.get() : nullptr;
}

}  // namespace

void sft_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi) {
  apt_cr(std::make_unique<GwtAptSurfaceType>(
             GwtAptSurfaceType::Variant{kStreamTerms, "INFLOW", "SFR", is_stream, stream_budobj}),
         packobj, id, ibcnum, inunit, iout, namemodel, pakname, "SFT", fmi);
}

}  // namespace qv
