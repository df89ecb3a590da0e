#pragma once
// GwtUztType (UZT6): solute in the cells of an unsaturated-zone flow package, one concentration
// (M/L**3) per cell on the advanced-package transport base. Adds the mass terms (M/T) of the
// cells' own flows: applied infiltration entering at CONCINFL (a negative entry leaves at the
// cell's concentration), rejected infiltration leaving at CONCINFL (the water never entered),
// evapotranspiration from the unsaturated zone at the smaller of CONCUZET and the cell's
// concentration, and rejected infiltration passed to the water mover at the cell's concentration,
// the concentration at which the mover delivers it.
//
// Owns (memory manager): the scalars IDXBUDINFL, IDXBUDRINF, IDXBUDUZET, IDXBUDRITM and the
// arrays CONCINFL, CONCUZET; the base's IDXBUDSSM (one per flow-budget term, all 0 here).
// Borrows the UZF package's budget object through the base.
//
// Phases: the base's, with the flow package found and its terms identified in the define phase,
// the variant's terms in the fill, the package budget and the observations.
//
// Files: gwt_uzt.cpp alone: its terms, period keywords and budget rows are too small to part.
#include <memory>
#include <string>
#include <string_view>

#include "transport/advanced/gwt_apt.hpp"

namespace qv {

class GwtUztType : public GwtAptType {
 public:
  int* idxbudinfl = nullptr;
  int* idxbudrinf = nullptr;
  int* idxbuduzet = nullptr;
  int* idxbudritm = nullptr;
  Array1<double> concinfl;
  Array1<double> concuzet;

  // The positions of the four terms, registered with the base.
  void npkg_allocate_scalars() override;
  // CONCINFL and CONCUZET (PERIOD keywords INFILTRATION and UZET), then the
  // base's arrays.
  void apt_allocate_arrays() override;
  // The UZF package of the flow package name, then uzt_identify_terms.
  void pak_find_flow_package() override;
  // REJ-INF-TO-MVR: the rest of what a UZF cell gives the mover is seepage from its aquifer cell.
  int pak_to_mover_term() const override { return *idxbudritm; }
  // The listing of the flow budget's terms, their indices and IDXBUDSSM. A flow budget without
  // INFILTRATION is an error naming the package; the run stops.
  void uzt_identify_terms();
  // The terms in their order: INFILTRATION, REJ-INF, UZET, REJ-INF-TO-MVR (budget text
  // INF-REJ-TO-MVR).
  void pak_term(int k, int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) override;

  // The term operations of entry ientry (rate = hcof * XNEWPAK(cell) - rhs); the optional
  // outputs are set only when given.
  void uzt_infl_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval);
  void uzt_rinf_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval);
  void uzt_uzet_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval);
  void uzt_ritm_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval);

 private:
  // Entry ientry of flow term idx: the cell (range-checked against NCV) and the flow.
  void uzt_entry(int idx, int ientry, int& n1, int& n2, double& q) const;
};

void uzt_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi);

}  // namespace qv
