#include "transport/advanced/gwt_mwt.hpp"

#include "flow/advanced/gwf_maw.hpp"
#include "output/budget_object.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

const GwtMwtType::WellTerm GwtMwtType::kTerms[4] = {
    {&GwtMwtType::idxbudrate, "IDXBUDRATE", "RATE", true},
    {&GwtMwtType::idxbudfwrt, "IDXBUDFWRT", "FW-RATE", false},
    {&GwtMwtType::idxbudrtmv, "IDXBUDRTMV", "RATE-TO-MVR", false},
    {&GwtMwtType::idxbudfrtm, "IDXBUDFRTM", "FW-RATE-TO-MVR", false},
};

void mwt_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi) {
  apt_cr(std::make_unique<GwtMwtType>(), packobj, id, ibcnum, inunit, iout, namemodel, pakname, "MWT", fmi);
}

// ---- allocation -----------------------------------------------------------------------------

void GwtMwtType::npkg_allocate_scalars() {
  GwtAptType::npkg_allocate_scalars();
  for (const WellTerm& t : kTerms) apt_add_variant_term(this->*t.idx, t.memname, t.text, t.text);
}

void GwtMwtType::apt_allocate_arrays() {
  apt_add_variant_conc(concrate, "CONCRATE", "RATE");
  GwtAptType::apt_allocate_arrays();
}

// ---- the flow package -----------------------------------------------------------------------

void GwtMwtType::pak_find_flow_package() {
  apt_find_flow_package(
      "MAW", [](const BndType& p) { return dynamic_cast<const MawType*>(&p) != nullptr; },
      [](BndType& p) -> BudgetObjectType* {
        auto* maw = dynamic_cast<MawType*>(&p);
        return maw ? maw->budobj.get() : nullptr;
      });
  // Not found: the base stops with the flow package's name.
  if (flowbudobj == nullptr) return;
  apt_identify_flow_terms("MAW");
  // The well terms hold one entry per well (observations take the well number as the entry):
  // a shorter one is no well budget. The message has the form of the other checks of the flow
  // budget and names the budget file when the budget was read from one.
  const std::string head = "Flow package budget of " + trim(flowpackagename) + " read for " + trim(packName) + ": ";
  for (const WellTerm& t : kTerms) {
    const int idx = *(this->*t.idx);
    if (t.idx == &GwtMwtType::idxbudrate && idx == 0) {
      sim_store_error(head + "no RATE term.");
    } else if (idx != 0 && flow_term(idx).capacity < flowbudobj->cv_count) {
      sim_store_error(head + "term " + std::string(t.text) + " has " + std::to_string(flow_term(idx).capacity) +
                      " entries, fewer than the " + std::to_string(flowbudobj->cv_count) + " wells.");
    }
  }
  if (sim_count_errors() == 0) return;
  if (flowbudobj->file_reader) {
    sim_store_error_unit(flowbudobj->file_reader->unit);
  } else {
    parser.parser_store_error_unit();
  }
}

// ---- term operations ------------------------------------------------------------------------

void GwtMwtType::mwt_term(int idx, bool inject, int ientry, int& n1, int& n2, double* rrate, double* rhsval,
                          double* hcofval) const {
  const BudgetTermType& t = flow_term(idx);
  n1 = t.budterm_get_id1(ientry);
  n2 = t.budterm_get_id2(ientry);
  const double q = t.budterm_get_flow(ientry);
  // A flow of exactly 0 takes the injection row: every output 0, whatever CONCRATE holds.
  if (inject && q >= 0.0) {
    const double c = concrate(n1);
    if (rrate) *rrate = q * c;
    if (rhsval) *rhsval = -q * c;
    if (hcofval) *hcofval = 0.0;
  } else {
    if (rrate) *rrate = q * xnewpak(n1);
    if (rhsval) *rhsval = 0.0;
    if (hcofval) *hcofval = q;
  }
}

void GwtMwtType::pak_term(int k, int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  const WellTerm& t = kTerms[k];
  mwt_term(*(this->*t.idx), t.inject, ientry, n1, n2, rrate, rhsval, hcofval);
}

}  // namespace qv
