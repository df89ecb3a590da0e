/*
 * Adds the well flows of a MAW flow package to the rows that the GwtAptType base keeps for its
 * features. The table kTerms drives the work: each row ties an index scalar to its texts and to
 * the method that computes one entry, and the matrix, budget, observation and release code loop
 * over it. pak_find_flow_package must run before those uses, since it sets the index scalars; a 0
 * marks a term the flow package lacks. mwt_term does the arithmetic for all four terms and fills
 * only the results whose pointers are given.
 */
#include "transport/gwt_mwt.hpp"

#include "flow/advanced/gwf_maw.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

// The order of the rows is also the order of the terms in this package's budget object. Setting up
// and filling both walk this table, so a row added or moved here changes both alike. The budget
// texts are padded on the left to 16 characters.
const GwtMwtType::WellTerm GwtMwtType::kTerms[4] = {
    {&GwtMwtType::idxbudrate, "IDXBUDRATE", "            RATE", "RATE", &GwtMwtType::mwt_rate_term},
    {&GwtMwtType::idxbudfwrt, "IDXBUDFWRT", "         FW-RATE", "FW-RATE", &GwtMwtType::mwt_fwrt_term},
    {&GwtMwtType::idxbudrtmv, "IDXBUDRTMV", "     RATE-TO-MVR", "RATE-TO-MVR", &GwtMwtType::mwt_rtmv_term},
    {&GwtMwtType::idxbudfrtm, "IDXBUDFRTM", "  FW-RATE-TO-MVR", "FW-RATE-TO-MVR", &GwtMwtType::mwt_frtm_term},
};

void mwt_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi) {
  auto p = std::make_unique<GwtMwtType>();
  p->bnd_create(id, ibcnum, inunit, iout, namemodel, pakname, "MWT", "MWT", 1, 1);
  p->fmi = fmi;
  packobj = std::move(p);
}

// ---- allocation -----------------------------------------------------------------------------

void GwtMwtType::npkg_allocate_scalars() {
  GwtAptType::npkg_allocate_scalars();
  for (const WellTerm& t : kTerms) npkg_add_scalar(this->*t.idx, t.memname);
}

void GwtMwtType::apt_allocate_arrays() {
  npkg_add_array(concrate, *ncv, "CONCRATE");
  // Tells bnd_da whether the array exists, so that a package released before its arrays were
  // allocated does not try to free it.
  concrate_allocated_ = true;
  GwtAptType::apt_allocate_arrays();
}

void GwtMwtType::bnd_da() {
  for (const WellTerm& t : kTerms) mem_deallocate(this->*t.idx);
  if (concrate_allocated_) mem_deallocate(concrate);
  concrate_allocated_ = false;
  GwtAptType::bnd_da();
}

// ---- the flow package -----------------------------------------------------------------------

void GwtMwtType::pak_find_flow_package() {
  apt_find_flow_package([](BndType& p) -> BudgetObjectType* {
    // Gives null for a package that is not a MawType, so that only a well package can supply the
    // budget object.
    auto* maw = dynamic_cast<MawType*>(&p);
    return maw ? maw->budobj.get() : nullptr;
  });
  // Not found: the base stops with the flow package's name.
  if (flowbudobj == nullptr) return;
  apt_identify_flow_terms(
      "MAW",
      {{"RATE", idxbudrate}, {"FW-RATE", idxbudfwrt}, {"RATE-TO-MVR", idxbudrtmv}, {"FW-RATE-TO-MVR", idxbudfrtm}});
  // The well terms hold one entry per well (observations take the well number as the entry):
  // a shorter one is no well budget.
  for (const WellTerm& t : kTerms) {
    const int idx = *(this->*t.idx);
    // Only RATE is required. The other three may be absent and then keep index 0; a term that is
    // present must have room for every well.
    if (t.idx == &GwtMwtType::idxbudrate && idx == 0) {
      sim_store_error("Flow package budget of " + trim(packName) + " has no RATE term.");
    } else if (idx != 0 && flow_term(idx).capacity < flowbudobj->cv_count) {
      sim_store_error("Flow package budget of " + trim(packName) + " has a " + trim(t.budtext) +
                      " term with fewer than " + std::to_string(flowbudobj->cv_count) + " entries.");
    }
  }
  // Stops only after all four terms are checked, so one run reports each problem found.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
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
    // The concentration of injected water is given, so the whole rate goes to the right-hand side:
    // q = 4 with CONCRATE 5 gives a rate of 20 and rhsval -20.
    const double c = concrate(n1);
    if (rrate) *rrate = q * c;
    if (rhsval) *rhsval = -q * c;
    if (hcofval) *hcofval = 0.0;
  } else {
    // Water leaving the well carries the concentration being solved for, so q becomes a diagonal
    // coefficient: q = -4 at a concentration of 3 gives a rate of -12 and hcofval -4. In both
    // branches the rate equals hcofval times the concentration minus rhsval.
    if (rrate) *rrate = q * xnewpak(n1);
    if (rhsval) *rhsval = 0.0;
    if (hcofval) *hcofval = q;
  }
}

void GwtMwtType::mwt_rate_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  // RATE alone passes true, so CONCRATE is used for this term only. The three others take the
  // well's own concentration whatever the sign of their flow.
  mwt_term(*idxbudrate, true, ientry, n1, n2, rrate, rhsval, hcofval);
}
void GwtMwtType::mwt_fwrt_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  mwt_term(*idxbudfwrt, false, ientry, n1, n2, rrate, rhsval, hcofval);
}
void GwtMwtType::mwt_rtmv_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  mwt_term(*idxbudrtmv, false, ientry, n1, n2, rrate, rhsval, hcofval);
}
void GwtMwtType::mwt_frtm_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  mwt_term(*idxbudfrtm, false, ientry, n1, n2, rrate, rhsval, hcofval);
}

// ---- matrix ---------------------------------------------------------------------------------

void GwtMwtType::pak_fc_expanded(const Array1<double>& rhs_model, const Array1<int>&, const Array1<int>&,
                                 const Array1<double>& amatsln) {
  int n1 = 0, n2 = 0;
  double rhsval = 0.0, hcofval = 0.0;
  for (const WellTerm& t : kTerms) {
    const int idx = *(this->*t.idx);
    if (idx == 0) continue;
    for (int j = 1; j <= flow_nlist(idx); ++j) {
      (this->*t.op)(j, n1, n2, nullptr, &rhsval, &hcofval);
      // Added, not assigned, because the terms share the well's row and diagonal with each other
      // and with what is already there.
      amatsln(idxfeatdiag(n1)) += hcofval;
      rhs_model(idxfeatrow(n1)) += rhsval;
    }
  }
}

// ---- period input ---------------------------------------------------------------------------

void GwtMwtType::pak_set_stressperiod(int itemno, const std::string& keyword, bool& found) {
  found = keyword == "RATE";
  // found stays true for a well number that fails the check, as the keyword itself is known. The
  // return keeps concrate from being indexed with that number.
  if (!found || apt_check_valid(itemno) != 0) return;
  const std::string word = parser.parser_get_string();
  read_value_or_time_series_adv(word, itemno, 1, &concrate(itemno), packName, "BND", ts_manager.get(), *iprpak, "RATE");
}

// ---- budget object --------------------------------------------------------------------------

int GwtMwtType::pak_get_nbudterms() {
  // Must count exactly the terms for which pak_setup_budobj advances idx.
  int n = 0;
  for (const WellTerm& t : kTerms)
    if (*(this->*t.idx) != 0) ++n;
  return n;
}

void GwtMwtType::pak_setup_budobj(int& idx) {
  for (const WellTerm& t : kTerms) {
    const int ip = *(this->*t.idx);
    if (ip == 0) continue;
    // idx arrives as the number of the last term in use, so it is raised before it is used. It
    // counts from 1, the vector from 0.
    ++idx;
    budobj->terms[static_cast<std::size_t>(idx - 1)].budterm_initialize(
        t.budtext, name_model, packName, name_model, packName, flow_term(ip).capacity, false, false, 0);
  }
}

void GwtMwtType::pak_fill_budobj(int& idx, const Array1<double>&, double& ccratin, double& ccratout) {
  int n1 = 0, n2 = 0;
  double q = 0.0;
  for (const WellTerm& t : kTerms) {
    const int ip = *(this->*t.idx);
    if (ip == 0) continue;
    ++idx;
    BudgetTermType& term = budobj->terms[static_cast<std::size_t>(idx - 1)];
    const int nlist = flow_nlist(ip);
    term.budterm_reset(nlist);
    // The entries go through the same methods as in pak_fc_expanded, but only the rate is asked
    // for, so budget and matrix follow one rule for injection.
    for (int j = 1; j <= nlist; ++j) {
      (this->*t.op)(j, n1, n2, &q, nullptr, nullptr);
      term.budterm_update_term(n1, n2, q);
      apt_accumulate_ccterm(n1, q, ccratin, ccratout);
    }
  }
}

// ---- observations ---------------------------------------------------------------------------

void GwtMwtType::pak_df_obs() {
  // A new type needs its name here in lower case and in kTerms in capitals, the form pak_bd_obs
  // compares with.
  for (const char* type : {"rate", "fw-rate", "rate-to-mvr", "fw-rate-to-mvr"}) {
    int indx = 0;
    obs->store_obs_type(type, true, indx);
    obs->obs_data(indx).process_id = apt_process_obs_id;
  }
}

void GwtMwtType::pak_bd_obs(const std::string& obstypeid, int jj, double& v, bool& found) {
  found = false;
  for (const WellTerm& t : kTerms) {
    if (obstypeid != t.obstype) continue;
    // Set as soon as the type is known. For an absent term, an inactive well or a number past the
    // list, v keeps the value the caller gave it.
    found = true;
    const int ip = *(this->*t.idx);
    // The well number is the entry of the term: one entry per well.
    if (ip != 0 && iboundfeat(jj) != 0 && jj <= flow_nlist(ip)) {
      int n1 = 0, n2 = 0;
      (this->*t.op)(jj, n1, n2, &v, nullptr, nullptr);
    }
  }
}

}  // namespace qv
