#pragma once
// GwtMstType: the mobile storage and transfer package (MST6, package name "MST") of a transport
// model. It adds to each active cell's row, in mass per time (M/T): the change of dissolved
// mass stored in the cell's water (porosity * saturation * volume * C), first- or zero-order
// decay of the dissolved phase, the change of sorbed mass (linear, Freundlich or Langmuir
// isotherm, bulk density * volume * S(C)) and the decay of the sorbed phase. After the solve it
// keeps each term's rate per cell, adds it to the cell's diagonal of FLOWJA and reports the
// rows " STORAGE-AQUEOUS", "   DECAY-AQUEOUS", "  STORAGE-SORBED" and "    DECAY-SORBED" of the
// model's mass budget (and, when asked, records of its budget file).
//
// Owns (memory manager, "<model>/MST"): the base scalars, IDCY and ISRB, and POROSITY, PRSITY2,
// RATESTO, DECAY, DECAY_SORBED, RATEDCY, DECAYLAST, DECAYSLAST, BULK_DENSITY, DISTCOEF, SP2,
// RATESRB, RATEDCYS (NODES, or 1 while their option is off). Borrows the model's grid and
// IBOUND and the flow-model interface (saturation and storage flows).
//
// Phases: mst_cr, mst_ar (options, arrays, griddata and its checks), mst_fc (every outer
// iteration), mst_cq and mst_bd (each step), mst_ot_flow (output), mst_da.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "simulation/griddata.hpp"
#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class BudgetType;
class GwtFmiType;

// The sorption term of one cell: isrb the isotherm, fm the mobile fraction, rhob the bulk
// density, vcell the cell volume, tled 1/delt, the new and old concentrations and saturations,
// distcoef and sp2 the isotherm's parameters. Each result is given when asked for.
void mst_srb_term(int isrb, double fm, double rhob, double vcell, double tled, double cnew, double cold, double swnew,
                  double swold, double distcoef, double sp2, double* rate, double* hcof, double* rhs);
// The zero-order decay rate to apply, limited so that a step does not decay more than there is.
double mst_zero_order_decay_limit(double rate_user, double rate_last, int kiter, double cold, double cnew, double delt);
// Isotherms and their derivatives; 0 when the concentration is not above 0.
double mst_freundlich_conc(double conc, double kf, double a);
double mst_freundlich_deriv(double conc, double kf, double a);
double mst_langmuir_conc(double conc, double kl, double sbar);
double mst_langmuir_deriv(double conc, double kl, double sbar);

class GwtMstType : public NumericalPackageType {
 public:
  Array1<double> porosity;      // POROSITY: mobile porosity
  Array1<double> prsity2;       // PRSITY2: sum of the immobile porosities
  Array1<double> ratesto;       // RATESTO: aqueous storage rate
  int* idcy = nullptr;          // IDCY: 0 no decay, 1 first order, 2 zero order
  Array1<double> decay;         // DECAY: aqueous decay coefficient
  Array1<double> decay_sorbed;  // DECAY_SORBED: sorbed decay coefficient
  Array1<double> ratedcy;       // RATEDCY: aqueous decay rate
  Array1<double> decaylast;     // DECAYLAST: zero-order aqueous rate of the last filling
  Array1<double> decayslast;    // DECAYSLAST: zero-order sorbed rate of the last filling
  int* isrb = nullptr;          // ISRB: 0 no sorption, 1 linear, 2 Freundlich, 3 Langmuir
  Array1<double> bulk_density;  // BULK_DENSITY
  Array1<double> distcoef;      // DISTCOEF: Kd, Freundlich or Langmuir constant
  Array1<double> sp2;           // SP2: Freundlich exponent or Langmuir capacity
  Array1<double> ratesrb;       // RATESRB: sorption rate
  Array1<double> ratedcys;      // RATEDCYS: sorbed decay rate
  Array1<int> ibound;           // the model's IBOUND (borrowed)
  GwtFmiType* fmi = nullptr;    // the model's flow-model interface

  // Registers the base scalars, then ISRB and IDCY (0).
  PackageScalars npkg_scalars() override;

  void mst_ar(DisBaseType& dis_in, const Array1<int>& ibound_in);
  void npkg_ar(const ModelStep& s) override;
  void mst_fc(int nodes, const Array1<double>& cold, int nja, int njasln, const Array1<double>& amatsln,
              const Array1<int>& idxglo, const Array1<double>& cnew, const Array1<double>& rhs, int kiter);
  void npkg_fc(const ModelStep& s) override;
  void mst_fc_sto(const Array1<double>& cold, const Array1<double>& amatsln, const Array1<int>& idxglo,
                  const Array1<double>& rhs);
  void mst_fc_dcy(const Array1<double>& cold, const Array1<double>& amatsln, const Array1<int>& idxglo,
                  const Array1<double>& cnew, const Array1<double>& rhs, int kiter);
  void mst_fc_srb(const Array1<double>& cold, const Array1<double>& amatsln, const Array1<int>& idxglo,
                  const Array1<double>& cnew, const Array1<double>& rhs);
  void mst_fc_dcy_srb(const Array1<double>& cold, const Array1<double>& amatsln, const Array1<int>& idxglo,
                      const Array1<double>& cnew, const Array1<double>& rhs, int kiter);
  void mst_cq(int nodes, const Array1<double>& cnew, const Array1<double>& cold, const Array1<double>& flowja);
  void npkg_cq(const ModelStep& s) override;
  void mst_cq_sto(const Array1<double>& cnew, const Array1<double>& cold, const Array1<double>& flowja);
  void mst_cq_dcy(const Array1<double>& cnew, const Array1<double>& cold, const Array1<double>& flowja);
  void mst_cq_srb(const Array1<double>& cnew, const Array1<double>& cold, const Array1<double>& flowja);
  void mst_cq_dcy_srb(const Array1<double>& cnew, const Array1<double>& cold, const Array1<double>& flowja);
  void mst_bd(int isuppress_output, BudgetType& model_budget);
  void npkg_bd(const ModelStep& s) override;
  void mst_ot_flow(int icbcfl, int icbcun);
  void npkg_save(const ModelStep& s) override;
  void mst_da();
  // Adds an immobile domain's porosity to PRSITY2 of every cell that is not inactive.
  void mst_add_immobile_porosity(const Array1<double>& tvar);
  // theta / (theta + theta2); 0 for a cell without porosity.
  double mst_get_mobile_fraction(int n) const;
  double mst_get_immobile_fraction(int n, double rnum) const;
  void mst_allocate_arrays(int nodes);
  void mst_read_options();
  void mst_read_data();

 private:
  double cell_volume(int n) const;
  // The coefficient h and value r of each term of cell n (kiter 0: the flow calculation's form
  // of the zero-order limits, which keeps DECAYLAST and DECAYSLAST).
  void dcy_term(int n, const Array1<double>& cold, const Array1<double>& cnew, int kiter, double& h, double& r);
  void srb_term(int n, const Array1<double>& cold, const Array1<double>& cnew, double& h, double& r) const;
  void dcy_srb_term(int n, const Array1<double>& cold, const Array1<double>& cnew, int kiter, double& h, double& r);
};

void mst_cr(std::unique_ptr<GwtMstType>& mst, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi);

}  // namespace qv
