#include "transport/advanced/gwt_uzt.hpp"

#include "flow/advanced/gwf_uzf.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

void uzt_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi) {
  apt_cr(std::make_unique<GwtUztType>(), packobj, id, ibcnum, inunit, iout, namemodel, pakname, "UZT", fmi);
}

// ---- allocation -----------------------------------------------------------------------------

void GwtUztType::npkg_allocate_scalars() {
  GwtAptType::npkg_allocate_scalars();
  apt_add_variant_term(idxbudinfl, "IDXBUDINFL", "INFILTRATION", "INFILTRATION");
  apt_add_variant_term(idxbudrinf, "IDXBUDRINF", "REJ-INF", "REJ-INF");
  apt_add_variant_term(idxbuduzet, "IDXBUDUZET", "UZET", "UZET");
  apt_add_variant_term(idxbudritm, "IDXBUDRITM", "REJ-INF-TO-MVR", "INF-REJ-TO-MVR");
}

void GwtUztType::apt_allocate_arrays() {
  apt_add_variant_conc(concinfl, "CONCINFL", "INFILTRATION");
  apt_add_variant_conc(concuzet, "CONCUZET", "UZET");
  GwtAptType::apt_allocate_arrays();
}

// ---- the flow package -----------------------------------------------------------------------

namespace {

bool is_uzf(const BndType& flowpak) {
  return dynamic_cast<const UzfType*>(&flowpak) != nullptr;
}

BudgetObjectType* uzf_budobj(BndType& flowpak) {
  auto* uzf = dynamic_cast<UzfType*>(&flowpak);
  return uzf ? uzf->budobj.get() : nullptr;
}

}  // namespace

void GwtUztType::pak_find_flow_package() {
  apt_find_flow_package("UZF", is_uzf, uzf_budobj);
  // A package of that name but of another type gives no flow budget to follow.
  if (flowpackage && !is_uzf(*flowpackage)) {
    sim_store_error("FLOW PACKAGE WITH NAME " + trim(flowpackagename) + " IS NOT A UZF PACKAGE.");
    sim_store_error(flow_names_note);
    parser.parser_store_error_unit();
    return;
  }
  if (flowbudobj) uzt_identify_terms();
}

void GwtUztType::uzt_identify_terms() {
  apt_identify_flow_terms("UZF");
  // Every term read below is one entry per cell: a budget without INFILTRATION is not one of
  // an unsaturated-zone package.
  if (*idxbudinfl == 0) {
    sim_store_error("Flow package budget of " + trim(packName) + " has no INFILTRATION term.");
    parser.parser_store_error_unit();
  }
}

// ---- the terms ------------------------------------------------------------------------------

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

void GwtUztType::uzt_uzet_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  double q = 0.0;
  uzt_entry(*idxbuduzet, ientry, n1, n2, q);
  const double omega = concuzet(n1) > xnewpak(n1) ? 1.0 : 0.0;
  const double c = omega * xnewpak(n1) + (1.0 - omega) * concuzet(n1);
  if (rrate) *rrate = q * c;
  if (rhsval) *rhsval = -(1.0 - omega) * q * concuzet(n1);
  if (hcofval) *hcofval = omega * q;
}

void GwtUztType::uzt_ritm_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  double q = 0.0;
  uzt_entry(*idxbudritm, ientry, n1, n2, q);
  // The transport mover delivers this water at the cell's concentration: it leaves at that.
  if (rrate) *rrate = q * xnewpak(n1);
  if (rhsval) *rhsval = 0.0;
  if (hcofval) *hcofval = q;
}

void GwtUztType::pak_term(int k, int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  switch (k) {
    case 0:
      uzt_infl_term(ientry, n1, n2, rrate, rhsval, hcofval);
      break;
    case 1:
      uzt_rinf_term(ientry, n1, n2, rrate, rhsval, hcofval);
      break;
    case 2:
      uzt_uzet_term(ientry, n1, n2, rrate, rhsval, hcofval);
      break;
    default:
      uzt_ritm_term(ientry, n1, n2, rrate, rhsval, hcofval);
  }
}

}  // namespace qv
