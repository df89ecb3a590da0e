/*
 * Turns the water flows that a flow package's budget lists for rain, evaporation, runoff, inflow,
 * withdrawal and outflow into solute mass rates for the same features. The variant decides which
 * of these terms exist, and almost every method loops over its list in the same order.
 * pak_find_flow_package must first locate each term in the flow budget, because the later steps
 * read flows through those positions. One routine, surface_term, holds the formulas, so the
 * matrix, the package budget and the observations agree.
 */
#include "transport/gwt_apt_surface.hpp"

#include "timeseries/time_series_manager.hpp"
#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

using Term = GwtAptSurfaceType::Term;

// In the order of Term.
struct TermInfo {
  std::string_view text;      // flow-type text without blanks
  std::string_view idx_name;  // registered name of its position
};

constexpr TermInfo kTerms[] = {{"RAINFALL", "IDXBUDRAIN"},   {"EVAPORATION", "IDXBUDEVAP"},
                               {"RUNOFF", "IDXBUDROFF"},     {"EXT-INFLOW", "IDXBUDIFLW"},
                               {"WITHDRAWAL", "IDXBUDWDRL"}, {"EXT-OUTFLOW", "IDXBUDOUTF"}};

const TermInfo& info(Term t) {
  return kTerms[static_cast<int>(t)];
}

}  // namespace

// Returns the pointer member itself by reference, so registering a scalar through it sets the
// member, while *position(t) is the stored term number. The slots must follow the same order as
// kTerms, since both are indexed by the enumerator's value.
int*& GwtAptSurfaceType::position(Term t) {
  int** slot[] = {&idxbudrain, &idxbudevap, &idxbudroff, &idxbudiflw, &idxbudwdrl, &idxbudoutf};
  return *slot[static_cast<int>(t)];
}

// ---- allocation -----------------------------------------------------------------------------

void GwtAptSurfaceType::npkg_allocate_scalars() {
  GwtAptType::npkg_allocate_scalars();
  // Terms outside the variant get no scalar, so their pointers must not be dereferenced.
  for (Term t : variant_.terms) npkg_add_scalar(position(t), info(t).idx_name);
}

void GwtAptSurfaceType::apt_allocate_arrays() {
  // All four arrays are created whatever the variant, sized by *ncv, which must be set by then.
  // With the initial 0.0, entering water brings no solute until period input gives a
  // concentration.
  for (auto [a, name] :
       {std::pair{&concrain, "CONCRAIN"}, {&concevap, "CONCEVAP"}, {&concroff, "CONCROFF"}, {&conciflw, "CONCIFLW"}})
    npkg_add_array(*a, *ncv, name, 0.0);
  arrays_allocated_ = true;
  GwtAptType::apt_allocate_arrays();
}

void GwtAptSurfaceType::bnd_da() {
  // The flag lets a package that never reached array allocation be released as well.
  if (arrays_allocated_) {
    for (Array1<double>* a : {&concrain, &concevap, &concroff, &conciflw}) mem_deallocate(*a);
    arrays_allocated_ = false;
  }
  for (Term t : variant_.terms)
    if (position(t)) mem_deallocate(position(t));
  GwtAptType::bnd_da();
}

// ---- the flow package -----------------------------------------------------------------------

void GwtAptSurfaceType::pak_find_flow_package() {
  apt_find_flow_package(variant_.budobj_of);
  // Without a budget object the base stops the run with the flow package's name.
  if (flowbudobj == nullptr) return;
  // Zero marks a term as not found; the check after the search relies on it.
  for (Term t : variant_.terms) *position(t) = 0;
  std::vector<OwnTerm> own;
  for (Term t : variant_.terms) own.push_back({info(t).text, position(t)});
  apt_identify_flow_terms(variant_.flow_type, own);
  // Every term is read each step; a budget (from a file, say) without one cannot be followed.
  // Their entries are features: the term operations index the feature arrays by them.
  *ncv = flowbudobj->cv_count;
  // The loop goes on after a missing term, so one run reports all of them.
  for (Term t : variant_.terms) {
    if (*position(t) == 0)
      sim_store_error("Flow package budget of " + trim(packName) + " has no " + std::string(info(t).text) + " term.");
    else
      apt_check_term_ids(*position(t), *ncv);
  }
}

// ---- the terms ------------------------------------------------------------------------------

void GwtAptSurfaceType::surface_term(Term t, int ientry, int& n1, int& n2, double* rrate, double* rhsval,
                                     double* hcofval) {
  // The result has the form rate = hcof * c - rhs, positive into the feature. Rain with q = 10 and
  // concentration 2 gives rhs = -20 and a rate of 20; a withdrawal with q = -5 at c = 3 gives hcof
  // = -5 and a rate of -15.
  const BudgetTermType& bt = flow_term(*position(t));
  n1 = bt.budterm_get_id1(ientry);
  n2 = bt.budterm_get_id2(ientry);
  const double q = bt.budterm_get_flow(ientry);
  const double c = xnewpak(n1);
  // Water entering at a given concentration goes to the right-hand side; water leaving at the
  // feature's own concentration to the diagonal.
  double hcof = 0.0, rhs = 0.0;
  switch (t) {
    case Term::rain:
      rhs = -q * concrain(n1);
      break;
    case Term::roff:
      rhs = -q * concroff(n1);
      break;
    case Term::iflw:
      rhs = -q * conciflw(n1);
      break;
    case Term::evap: {
      // Evaporating water carries the smaller concentration; at equality the given one.
      const double w = concevap(n1) > c ? 1.0 : 0.0;
      hcof = w * q;
      rhs = -(1.0 - w) * q * concevap(n1);
      break;
    }
    case Term::wdrl:
    case Term::outf:
      hcof = q;
      break;
  }
  // Callers pass null for the results they don't need; n1 and n2 are set in every case.
  if (rrate) *rrate = hcof * c - rhs;
  if (rhsval) *rhsval = rhs;
  if (hcofval) *hcofval = hcof;
}

void GwtAptSurfaceType::pak_fc_expanded(const Array1<double>& rhs_model, const Array1<int>&, const Array1<int>&,
                                        const Array1<double>& amatsln) {
  int n1 = 0, n2 = 0;
  double rhsval = 0.0, hcofval = 0.0;
  for (Term t : variant_.terms) {
    for (int j = 1; j <= flow_nlist(*position(t)); ++j) {
      surface_term(t, j, n1, n2, nullptr, &rhsval, &hcofval);
      // Adds rather than assigns, because several terms contribute to the same feature's row.
      rhs_model(idxfeatrow(n1)) += rhsval;
      amatsln(idxfeatdiag(n1)) += hcofval;
    }
  }
}

// ---- period input ---------------------------------------------------------------------------

void GwtAptSurfaceType::pak_set_stressperiod(int itemno, const std::string& keyword, bool& found) {
  found = true;
  Array1<double>* conc = nullptr;
  if (keyword == "RAINFALL")
    conc = &concrain;
  else if (keyword == "EVAPORATION")
    conc = &concevap;
  else if (keyword == "RUNOFF")
    conc = &concroff;
  else if (keyword == variant_.inflow_keyword)
    conc = &conciflw;
  if (conc == nullptr) {
    found = false;
    return;
  }
  // The number is checked before the address of element itemno is formed. found stays true here,
  // since the keyword itself was recognised.
  if (apt_check_valid(itemno) != 0) return;
  const std::string word = parser.parser_get_string();
  read_value_or_time_series_adv(word, itemno, 1, &(*conc)(itemno), packName, "BND", ts_manager.get(), *iprpak, keyword);
}

// ---- package budget -------------------------------------------------------------------------

int GwtAptSurfaceType::pak_get_nbudterms() {
  return static_cast<int>(variant_.terms.size());
}

void GwtAptSurfaceType::pak_setup_budobj(int& idx) {
  for (Term t : variant_.terms) {
    // idx arrives as the number of the last term already used and is 1-based, while the vector is
    // 0-based. Entering with 2 and three terms, this fills elements 2 to 4 and leaves idx at 5.
    // pak_fill_budobj must advance it identically.
    ++idx;
    budobj->terms[static_cast<std::size_t>(idx - 1)].budterm_initialize(
        bnd_rjust(info(t).text, LENBUDTXT), name_model, packName, name_model, packName,
        flow_term(*position(t)).capacity, false, false, 0);
  }
}

void GwtAptSurfaceType::pak_fill_budobj(int& idx, const Array1<double>&, double& ccratin, double& ccratout) {
  int n1 = 0, n2 = 0;
  double q = 0.0;
  for (Term t : variant_.terms) {
    ++idx;
    BudgetTermType& term = budobj->terms[static_cast<std::size_t>(idx - 1)];
    const int nlist = flow_nlist(*position(t));
    term.budterm_reset(nlist);
    for (int j = 1; j <= nlist; ++j) {
      // Only the rate is requested, evaluated at the concentrations held now.
      surface_term(t, j, n1, n2, &q, nullptr, nullptr);
      term.budterm_update_term(n1, n2, q);
      apt_accumulate_ccterm(n1, q, ccratin, ccratout);
    }
  }
}

// ---- observations ---------------------------------------------------------------------------

void GwtAptSurfaceType::pak_df_obs() {
  for (Term t : variant_.terms) {
    int indx = 0;
    obs->store_obs_type(lower(info(t).text), true, indx);
    obs->obs_data(indx).process_id = apt_process_obs_id;
  }
}

void GwtAptSurfaceType::pak_bd_obs(const std::string& obstypeid, int jj, double& v, bool& found) {
  found = false;
  for (Term t : variant_.terms) {
    if (obstypeid != info(t).text) continue;
    // A matching type counts as found even for an inactive feature or one beyond the list; v then
    // keeps the value the caller passed in.
    found = true;
    // The flow package writes these terms with one entry per feature, in feature order.
    if (iboundfeat(jj) != 0 && jj <= flow_nlist(*position(t))) {
      int n1 = 0, n2 = 0;
      surface_term(t, jj, n1, n2, &v, nullptr, nullptr);
    }
    return;
  }
}

void apt_surface_cr(std::unique_ptr<GwtAptSurfaceType> p, std::unique_ptr<BndType>& packobj, int id, int ibcnum,
                    int inunit, int iout, std::string_view namemodel, std::string_view pakname, std::string_view ftype,
                    GwtFmiType* fmi) {
  // The package is set up through p before ownership moves to packobj, after which p is empty.
  p->bnd_create(id, ibcnum, inunit, iout, namemodel, pakname, ftype, ftype, 1, 1);
  p->fmi = fmi;
  packobj = std::move(p);
}

}  // namespace qv
