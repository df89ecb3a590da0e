/*
 * Adds to the advanced-package base the four water terms of an unsaturated-zone flow package and
 * the solute they carry. The terms are found by name in the flow budget, and variant_term pairs
 * each index with the method that computes it. Those methods share one signature, so filling,
 * budget and observations go through the same table and differ only in the results they ask for.
 * The indices must be set before any of these run; an index of 0 marks a term that the flow budget
 * lacks.
 */
#include "transport/gwt_uzt.hpp"

#include <algorithm>
#include <utility>

#include "flow/advanced/gwf_uzf.hpp"
#include "timeseries/time_series_manager.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void uzt_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi) {
  auto p = std::make_unique<GwtUztType>();
  p->bnd_create(id, ibcnum, inunit, iout, namemodel, pakname, "UZT", "UZT", 1, 1);
  p->fmi = fmi;
  packobj = std::move(p);
}

// ---- allocation -----------------------------------------------------------------------------

void GwtUztType::npkg_allocate_scalars() {
  GwtAptType::npkg_allocate_scalars();
  npkg_add_scalar(idxbudinfl, "IDXBUDINFL");
  npkg_add_scalar(idxbudrinf, "IDXBUDRINF");
  npkg_add_scalar(idxbuduzet, "IDXBUDUZET");
  npkg_add_scalar(idxbudritm, "IDXBUDRITM");
}

void GwtUztType::apt_allocate_arrays() {
  // NCV must be known by now. The flag set below lets bnd_da run on a package whose arrays were
  // never made.
  npkg_add_array(concinfl, *ncv, "CONCINFL");
  npkg_add_array(concuzet, *ncv, "CONCUZET");
  arrays_allocated_ = true;
  GwtAptType::apt_allocate_arrays();
}

void GwtUztType::bnd_da() {
  if (arrays_allocated_) {
    mem_deallocate(concinfl);
    mem_deallocate(concuzet);
    arrays_allocated_ = false;
  }
  for (int** p : {&idxbudinfl, &idxbudrinf, &idxbuduzet, &idxbudritm})
    if (*p) mem_deallocate(*p);
  GwtAptType::bnd_da();
}

// ---- the flow package -----------------------------------------------------------------------

namespace {

// Gives null for a package of another type, which pak_find_flow_package then reports by name.
BudgetObjectType* uzf_budobj(BndType& flowpak) {
  auto* uzf = dynamic_cast<UzfType*>(&flowpak);
  return uzf ? uzf->budobj.get() : nullptr;
}

}  // namespace

void GwtUztType::pak_find_flow_package() {
  apt_find_flow_package(uzf_budobj);
  // A package of that name but of another type gives no flow budget to follow.
  if (flowpackage && !dynamic_cast<UzfType*>(flowpackage)) {
    sim_store_error("FLOW PACKAGE WITH NAME " + trim(flowpackagename) + " IS NOT A UZF PACKAGE.");
    parser.parser_store_error_unit();
    return;
  }
  if (flowbudobj) uzt_identify_terms();
}

void GwtUztType::uzt_identify_terms() {
  apt_identify_flow_terms(
      "UZF",
      {{"INFILTRATION", idxbudinfl}, {"REJ-INF", idxbudrinf}, {"UZET", idxbuduzet}, {"REJ-INF-TO-MVR", idxbudritm}});
  // Every term read below is one entry per cell: a budget without INFILTRATION is not one of
  // an unsaturated-zone package.
  if (*idxbudinfl == 0) {
    sim_store_error("Flow package budget of " + trim(packName) + " has no INFILTRATION term.");
    parser.parser_store_error_unit();
  }
}

// ---- the terms ------------------------------------------------------------------------------

GwtUztType::VariantTerm GwtUztType::variant_term(int k) const {
  // The order is shared: kObsTypes is indexed by the same k, and the package budget's rows follow
  // it. For example, k = 2 is UZET here and "uzet" there.
  switch (k) {
    case 0:
      return {idxbudinfl, &GwtUztType::uzt_infl_term, "    INFILTRATION"};
    case 1:
      return {idxbudrinf, &GwtUztType::uzt_rinf_term, "         REJ-INF"};
    case 2:
      return {idxbuduzet, &GwtUztType::uzt_uzet_term, "            UZET"};
    default:
      return {idxbudritm, &GwtUztType::uzt_ritm_term, "  INF-REJ-TO-MVR"};
  }
}

// Must equal the number of cases above and of names in kObsTypes; a larger value would run the
// default case twice.
constexpr int kVariantTerms = 4;

// The term methods call this first, so that n1 is checked before it indexes a concentration.
void GwtUztType::uzt_entry(int idx, int ientry, int& n1, int& n2, double& q) const {
  const BudgetTermType& t = flow_term(idx);
  n1 = t.budterm_get_id1(ientry);
  n2 = t.budterm_get_id2(ientry);
  q = t.budterm_get_flow(ientry);
  // The cell indexes the package's rows: a budget read from a file may hold anything.
  if (n1 < 1 || n1 > *ncv)
    sim_store_error("Flow package budget of " + trim(packName) + " term " + trim(t.budterm_get_flowtype()) +
                        " has cell " + std::to_string(n1) + " outside 1 to " + std::to_string(*ncv) + ".",
                    true);
}

// In both directions the rate equals hcof * cell concentration - rhs. A flow of 3 at an
// infiltration concentration of 2 gives rhs -6, hcof 0 and rate 6. A flow of -3 from a cell at 5
// gives rhs 0, hcof -3 and rate -15.
void GwtUztType::uzt_infl_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  double q = 0.0;
  uzt_entry(*idxbudinfl, ientry, n1, n2, q);
  // Water leaving through a negative entry carries the cell's concentration.
  const bool out = q < 0.0;
  const double c = out ? xnewpak(n1) : concinfl(n1);
  if (rrate) *rrate = q * c;
  if (rhsval) *rhsval = out ? 0.0 : -q * c;
  if (hcofval) *hcofval = out ? q : 0.0;
}

void GwtUztType::uzt_rinf_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  double q = 0.0;
  uzt_entry(*idxbudrinf, ientry, n1, n2, q);
  // Rejected water never entered the cell: it leaves at the concentration it came with, in the
  // matrix as in the budget, so that the package budget closes.
  const double c = concinfl(n1);
  if (rrate) *rrate = q * c;
  if (rhsval) *rhsval = -q * c;
  if (hcofval) *hcofval = 0.0;
}

// Water leaves at the lower of the cell's and the given UZET concentration. With a flow of -2 and
// a cell at 3, a given 5 makes omega 1, so hcof is -2, rhs 0 and the rate -6; a given 1 makes
// omega 0, so hcof is 0, rhs 2 and the rate -2.
void GwtUztType::uzt_uzet_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  double q = 0.0;
  uzt_entry(*idxbuduzet, ientry, n1, n2, q);
  const double omega = concuzet(n1) > xnewpak(n1) ? 1.0 : 0.0;
  const double c = omega * xnewpak(n1) + (1.0 - omega) * concuzet(n1);
  if (rrate) *rrate = q * c;
  if (rhsval) *rhsval = -(1.0 - omega) * q * concuzet(n1);
  if (hcofval) *hcofval = omega * q;
}

// The cell's concentration is the unknown, so the whole term goes on the diagonal: a flow of -4
// from a cell at 3 gives hcof -4 and rate -12.
void GwtUztType::uzt_ritm_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  double q = 0.0;
  uzt_entry(*idxbudritm, ientry, n1, n2, q);
  // The transport mover delivers this water at the cell's concentration: it leaves at that.
  if (rrate) *rrate = q * xnewpak(n1);
  if (rhsval) *rhsval = 0.0;
  if (hcofval) *hcofval = q;
}

void GwtUztType::pak_fc_expanded(const Array1<double>& rhs_model, const Array1<int>&, const Array1<int>&,
                                 const Array1<double>& amatsln) {
  int n1 = 0, n2 = 0;
  double rhsval = 0.0, hcofval = 0.0;
  for (int k = 0; k < kVariantTerms; ++k) {
    const VariantTerm v = variant_term(k);
    for (int j = 1; j <= flow_nlist(*v.idx); ++j) {
      (this->*v.op)(j, n1, n2, nullptr, &rhsval, &hcofval);
      // An inactive cell gets no matrix term here, matching the zero that pak_fill_budobj records
      // for it.
      if (iboundfeat(n1) == 0) continue;
      rhs_model(idxfeatrow(n1)) += rhsval;
      amatsln(idxfeatdiag(n1)) += hcofval;
    }
  }
}

// ---- the package budget ---------------------------------------------------------------------

int GwtUztType::pak_get_nbudterms() {
  // This count must agree with the rows that pak_setup_budobj and pak_fill_budobj take, so the
  // three apply the same test for index 0.
  int n = 0;
  for (int k = 0; k < kVariantTerms; ++k)
    if (*variant_term(k).idx != 0) ++n;
  return n;
}

// idx arrives as the last row in use, is raised before each term and goes back to the caller at
// the last row taken. The flow term's capacity sizes the row, because the fill writes one entry
// for each flow entry.
void GwtUztType::pak_setup_budobj(int& idx) {
  for (int k = 0; k < kVariantTerms; ++k) {
    const VariantTerm v = variant_term(k);
    if (*v.idx == 0) continue;
    ++idx;
    budobj->terms[static_cast<std::size_t>(idx - 1)].budterm_initialize(
        v.budtext, name_model, packName, name_model, packName, flow_term(*v.idx).capacity, false, false, 0);
  }
}

void GwtUztType::pak_fill_budobj(int& idx, const Array1<double>&, double& ccratin, double& ccratout) {
  int n1 = 0, n2 = 0;
  double q = 0.0;
  for (int k = 0; k < kVariantTerms; ++k) {
    const VariantTerm v = variant_term(k);
    if (*v.idx == 0) continue;
    ++idx;
    BudgetTermType& t = budobj->terms[static_cast<std::size_t>(idx - 1)];
    const int nlist = flow_nlist(*v.idx);
    t.budterm_reset(nlist);
    for (int j = 1; j <= nlist; ++j) {
      (this->*v.op)(j, n1, n2, &q, nullptr, nullptr);
      // An inactive cell is not solved: its water carries no solute, as in its GWF entries.
      if (iboundfeat(n1) == 0) q = 0.0;
      t.budterm_update_term(n1, n2, q);
      apt_accumulate_ccterm(n1, q, ccratin, ccratout);
    }
  }
}

// ---- period input ---------------------------------------------------------------------------

void GwtUztType::pak_set_stressperiod(int itemno, const std::string& keyword, bool& found) {
  found = keyword == "INFILTRATION" || keyword == "UZET";
  if (!found || apt_check_valid(itemno) != 0) return;
  // The reader gets the address of the array element along with the series manager, since the word
  // may name a time series instead of a number.
  double* element = keyword == "INFILTRATION" ? &concinfl(itemno) : &concuzet(itemno);
  const std::string word = parser.parser_get_string();
  read_value_or_time_series_adv(word, itemno, 1, element, packName, "BND", ts_manager.get(), *iprpak, keyword);
}

// ---- observations ---------------------------------------------------------------------------

namespace {

// The observation types in the order of the variant's terms.
constexpr const char* kObsTypes[] = {"infiltration", "rej-inf", "uzet", "rej-inf-to-mvr"};

}  // namespace

void GwtUztType::pak_df_obs() {
  for (const char* type : kObsTypes) {
    int indx = 0;
    obs->store_obs_type(type, true, indx);
    obs->obs_data(indx).process_id = apt_process_obs_id;
  }
}

// found reports only that the type is known. v is left as the caller set it when the term is
// absent, jj is outside its list or the cell is inactive. The names are raised to upper case to
// compare with obstypeid.
void GwtUztType::pak_bd_obs(const std::string& obstypeid, int jj, double& v, bool& found) {
  found = false;
  for (int k = 0; k < kVariantTerms; ++k) {
    if (obstypeid != upper(kObsTypes[k])) continue;
    found = true;
    const VariantTerm t = variant_term(k);
    // The cell is the entry of the flow term (one entry per cell).
    if (*t.idx > 0 && jj >= 1 && jj <= flow_nlist(*t.idx) && iboundfeat(jj) != 0) {
      int n1 = 0, n2 = 0;
      (this->*t.op)(jj, n1, n2, &v, nullptr, nullptr);
    }
    return;
  }
}

}  // namespace qv
