#include "transport/advanced/gwt_apt_surface.hpp"

#include <string_view>
#include <tuple>

#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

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

// ---- allocation -----------------------------------------------------------------------------

void GwtAptSurfaceType::npkg_allocate_scalars() {
  GwtAptType::npkg_allocate_scalars();
  for (Term t : variant_.terms) apt_add_variant_term(position(t), info(t).idx_name, info(t).text, info(t).text);
}

void GwtAptSurfaceType::apt_allocate_arrays() {
  for (auto [a, name, keyword] : {std::tuple{&concrain, "CONCRAIN", std::string_view("RAINFALL")},
                                  {&concevap, "CONCEVAP", "EVAPORATION"},
                                  {&concroff, "CONCROFF", "RUNOFF"},
                                  {&conciflw, "CONCIFLW", variant_.inflow_keyword}})
    apt_add_variant_conc(*a, name, keyword);
  GwtAptType::apt_allocate_arrays();
}

// ---- the flow package -----------------------------------------------------------------------

void GwtAptSurfaceType::pak_find_flow_package() {
  apt_find_flow_package(variant_.flow_type, variant_.of_type, variant_.budobj_of);
  // Without a budget object the base stops the run with the flow package's name.
  if (flowbudobj == nullptr) return;
  apt_identify_flow_terms(variant_.flow_type);
  // Every term is read each step; a budget (from a file, say) without one cannot be followed.
  // Their entries are features: the term operations index the feature arrays by them.
  *ncv = flowbudobj->cv_count;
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
  if (rrate) *rrate = hcof * c - rhs;
  if (rhsval) *rhsval = rhs;
  if (hcofval) *hcofval = hcof;
}

void GwtAptSurfaceType::pak_term(int k, int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  surface_term(variant_.terms[static_cast<std::size_t>(k)], ientry, n1, n2, rrate, rhsval, hcofval);
}

}  // namespace qv
