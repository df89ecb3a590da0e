#pragma once
// BndType: the base of the boundary packages of a model (constant heads, wells, drains, rivers,
// general heads, recharge, evapotranspiration, the package fed from outside) and of the advanced
// packages with a water balance of their own. The flow model keeps its stress packages in its
// package list as BndType and drives them only through the virtual phases below, in list order;
// a package is added to the model by a creator in the model's package factory alone.
//
// This header holds the phase interface the model calls and the scalars the model reads (the
// package number IBCNUM, the number of extra equations NPAKEQ and their offset IOFFSET); every
// phase does nothing here. The list data, the option and period readers and the rate, budget
// and output phases of the base come with the boundary packages, which fill in these slots.
//
// Owns (memory manager, under the package's memory path): the scalars of NumericalPackageType,
// IBCNUM, NPAKEQ, IOFFSET. Borrows the model's grid and, after bnd_set_pointers, the model's
// node count, IBOUND, X, XOLD and FLOWJA.
#include <string>

#include "model/numerical_package.hpp"
#include "utilities/list.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class BudgetType;
class SparseMatrix;

class BndType : public NumericalPackageType {
 public:
  int* ibcnum = nullptr;   // IBCNUM: package number within its type
  int* npakeq = nullptr;   // NPAKEQ: equations the package adds to the model's rows
  int* ioffset = nullptr;  // IOFFSET: rows of earlier packages' equations before this one's
  // The model's arrays, set by bnd_set_pointers.
  int* neq = nullptr;
  Array1<int> ibound;
  Array1<double> xnew;
  Array1<double> xold;
  Array1<double> flowja;

  // Slot 2: the base scalars, then IBCNUM, NPAKEQ, IOFFSET (all 0).
  void npkg_allocate_scalars() override;

  // Slot 6: define; a package with NPAKEQ > 0 records IOFFSET (neq minus the grid's node
  // count) and adds NPAKEQ to neq.
  virtual void bnd_df(int& neq_model, DisBaseType* grid);
  // Slots 7, 8: connections of the extra equations.
  virtual void bnd_ac(int moffset, SparseMatrix& sparse);
  virtual void bnd_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln);
  // Slots 9-12.
  virtual void bnd_ar();
  virtual void bnd_rp();
  virtual void bnd_ad();
  virtual void bnd_ck();
  // Slot 13: coefficients; the model passes reset_mover true in its outer iterations and false
  // when it recomputes them for the flows of the final heads.
  virtual void bnd_cf(bool reset_mover);
  // Slots 14, 15: adds the terms (and the Newton terms) to the solution's matrix and the
  // model's right-hand side.
  virtual void bnd_fc(const Array1<double>& rhs, const Array1<int>& ia, const Array1<int>& idxglo,
                      const Array1<double>& amatsln);
  virtual void bnd_fn(const Array1<double>& rhs, const Array1<int>& ia, const Array1<int>& idxglo,
                      const Array1<double>& amatsln);
  // Slot 16: Newton under-relaxation of the package's own equations (the arrays start at the
  // package's first equation).
  virtual void bnd_nur(int neqpak, const Array1<double>& x, const Array1<double>& xtemp, const Array1<double>& dx,
                       int& inewtonur, double& dxmax, int& locmax);
  // Slot 17: convergence check; may clear the model's flag and report its worst change.
  virtual void bnd_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak, double& dpak);
  // Slot 18: rates and their intercell flows.
  virtual void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model);
  // Slot 19: the package's rows of the model budget.
  virtual void bnd_bd(BudgetType& model_budget);
  // Slots 20-23: output.
  virtual void bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun);
  virtual void bnd_ot_package_flows(int icbcfl, int ibudfl);
  virtual void bnd_ot_dv(int idvsave, int idvprint);
  virtual void bnd_ot_bdsummary(int kstp, int kper, int iout_model);
  // Slot 24: releases the base's scalars.
  virtual void bnd_da();
  // Slot 33.
  virtual void bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                                const Array1<double>& xold_model, const Array1<double>& flowja_model);
  // Slots 38-40: observations.
  virtual void bnd_bd_obs();
  virtual void bnd_ot_obs();
  virtual void bnd_rp_obs();
};

// The package when it is a BndType (or extends it), else nullptr.
BndType* bnd_cast(NumericalPackageType* obj);
// A model's package list holds BndType pointers, in creation order.
void bnd_add_to_list(ListType& list, BndType* package);
BndType* bnd_get_from_list(ListType& list, int idx);

}  // namespace qv
