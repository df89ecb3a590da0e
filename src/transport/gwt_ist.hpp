#pragma once
// GwtIstType (IST6): an immobile pore domain of every cell of a transport model (dual-domain
// transport). The immobile water has its own porosity THETAIM, concentration (M/L**3), linear
// sorption and first- or zero-order decay, and no flow; it exchanges solute with the mobile
// water of its cell at the first-order rate ZETAIM * saturation * V * (cim - c) (M/T, positive
// into the mobile domain). The immobile mass balance of a step involves only the cell's own
// mobile concentration, so the package eliminates cim and adds one diagonal coefficient and one
// right-hand-side value to the mobile row; after the solve it recovers cim.
//
// Owns (memory manager, the package's path): IDCY, ISRB, KITER and CIM, CIMNEW, CIMOLD, ZETAIM,
// THETAIM, BULK_DENSITY, DISTCOEF, DECAY, DECAYLAST, DECAYSLAST, DECAY_SORBED, STRG; the
// immobile budget table and the output item "CIM". Borrows the model's grid and IBOUND, the
// flow-model interface (saturation) and the mobile package (porosities, PRSITY2 to which it adds
// THETAIM, the zero-order limit). No list, no PERIOD input.
//
// Phases replaced: options, dimensions (none), allocate and read, period input (none), advance
// (keep or restore the immobile concentrations), fill, flows, budget row, budget-file records,
// immobile concentrations output, immobile budget table, release.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "boundary/bnd.hpp"
#include "output/budget.hpp"
#include "output/output_control_data.hpp"

namespace qv {

class GwtFmiType;
class GwtMstType;

// The nine dual-domain terms of one cell and their sum F = d1 + d3 + d5 + d6 + d9.
struct IstTerms {
  std::array<double, 10> d{};  // d[1] .. d[9]
  double f = 0.0;
};
IstTerms ist_dual_domain_terms(double thetaim, double vcell, double delt, double swnew, double vcf, double rhob,
                               double kd, double lambda1, double lambda2, double gamma1, double gamma2, double zetaim);
// h = d9^2 / F - d9 and r = -d9 ((d2 + d4) cim_old - d7 - d8) / F; both 0 when F is 0.
void ist_hcof_rhs(const IstTerms& t, double cimold, double& hcof, double& rhs);
// ((d2 + d4) cim_old - d7 - d8 + d9 c) / F; cim_old when F is 0 (nothing acts on the domain).
double ist_immobile_conc(const IstTerms& t, double cimold, double conc);
// Adds one cell's five immobile budget terms (rows: in, out) for the new concentration.
void ist_add_budget_terms(std::array<std::array<double, 2>, 5>& budterm, const IstTerms& t, double cimnew,
                          double cimold, double conc, int idcy);

class GwtIstType : public BndType {
 public:
  GwtFmiType* fmi = nullptr;
  GwtMstType* mst = nullptr;
  int* idcy = nullptr;   // IDCY: 0 none, 1 first order, 2 zero order
  int* isrb = nullptr;   // ISRB: 0 none, 1 linear
  int* kiter = nullptr;  // KITER: fillings since the advance of the step
  Array1<double> cim, cimnew, cimold, zetaim, thetaim, bulk_density, distcoef, decay, decaylast, decayslast,
      decay_sorbed, strg;
  std::array<std::array<double, 2>, 5> budterm{};  // in, out of the five immobile budget terms
  BudgetType immobile_budget;
  std::unique_ptr<OutputControlDataType> ocd;  // "CIM"

  void npkg_allocate_scalars() override;
  PackageScalars npkg_scalars() override;
  void bnd_read_options() override;
  void bnd_read_dimensions() override {}
  void bnd_ar() override;
  void bnd_rp() override {}
  void bnd_ad() override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) override;
  // The model budget's row and the immobile budget table's rows of the step (every step).
  void bnd_bd(BudgetType& model_budget) override;
  void ist_accumulate_budget();
  void bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun) override;
  void bnd_ot_package_flows(int, int) override {}
  void bnd_ot_dv(int idvsave, int idvprint) override;
  // Prints the immobile budget table that bnd_bd filled.
  void bnd_ot_bdsummary(int kstp, int kper, int iout_model) override;
  void bnd_da() override;
  void ist_allocate_arrays();
  void ist_read_data();

 private:
  bool cim_format_given_ = false;
  // The terms of active cell n; kiter_in 0 reads the stored zero-order rates, above 0 renews them.
  IstTerms cell_terms(int n, int kiter_in);
};

void ist_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname, GwtFmiType* fmi, GwtMstType* mst);

}  // namespace qv
