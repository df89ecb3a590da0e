#pragma once
// GwfStoType: the storage package (STO6) of a flow model. It adds the transient terms of every
// active cell, volumes per time (L**3/T): water released from or taken into elastic storage,
// rho1 = SS * AREA * (TOP - BOT) / DELT (SS * AREA / DELT with STORAGECOEFFICIENT), over the
// saturated part of the cell, and in convertible cells water released from or taken into
// specific yield, rho2 = SY * AREA / DELT, as the water table moves through the cell. It also
// decides period by period whether the model is steady (ISS = 1) or transient (ISS = 0): it is
// the only writer of the model's ISS after creation.
//
// Owns (memory manager, under "<model>/STO"): the base scalars and ISTOR_COEF, ICONF_SS,
// IORIG_SS, IUSESY, SATOMEGA; the arrays ICONVERT, SS, SY, STRGSS, STRGSY (one per cell).
// Borrows the model's ISS (by name) and IBOUND, and the grid.
//
// Phases: sto_cr (create), sto_ar (allocate and read), sto_rp (each period that reads new
// input), sto_ad (nothing), sto_fc and sto_fn (each outer iteration of a transient period),
// sto_cq (flows), sto_bd (budget rows STO-SS, STO-SY), sto_save_model_flows, sto_da.
#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class BudgetType;

class GwfStoType : public NumericalPackageType {
 public:
  int* istor_coef = nullptr;   // ISTOR_COEF: SS holds a storage coefficient
  int* iconf_ss = nullptr;     // ICONF_SS: specific storage only while fully saturated
  int* iorig_ss = nullptr;     // IORIG_SS: storage proportional to saturation times head
  int* iss = nullptr;          // ISS: the model's steady-state flag (borrowed)
  int* iusesy = nullptr;       // IUSESY: some cell is convertible
  Array1<int> iconvert;        // ICONVERT: 0 confined, else convertible
  Array1<double> ss;           // SS: specific storage or storage coefficient
  Array1<double> sy;           // SY: specific yield
  Array1<double> strgss;       // STRGSS: specific-storage rate (positive: released into the cell)
  Array1<double> strgsy;       // STRGSY: specific-yield rate
  Array1<int> ibound;          // the model's IBOUND (borrowed)
  double* satomega = nullptr;  // SATOMEGA: 0, or 1e-6 with Newton

  // Registers the base scalars, then ISTOR_COEF, ICONF_SS, IORIG_SS, IUSESY and SATOMEGA (0).
  PackageScalars npkg_scalars() override;

  void sto_ar(DisBaseType& dis_in, const Array1<int>& ibound_in);
  void npkg_ar(const ModelStep& s) override;
  void sto_rp();
  void npkg_rp(const ModelStep& s) override;
  void sto_ad() {}
  void npkg_ad(const ModelStep& s) override;
  // hold and hnew: heads at the end of the previous step and of the current iterate.
  void sto_fc(int kiter, const Array1<double>& hold, const Array1<double>& hnew, int njasln, const Array1<double>& amat,
              const Array1<int>& idxglo, const Array1<double>& rhs);
  void npkg_fc(const ModelStep& s) override;
  void sto_fn(int kiter, const Array1<double>& hold, const Array1<double>& hnew, int njasln, const Array1<double>& amat,
              const Array1<int>& idxglo, const Array1<double>& rhs);
  void npkg_fn(const ModelStep& s) override;
  void sto_cq(const Array1<double>& flowja, const Array1<double>& hnew, const Array1<double>& hold);
  void npkg_cq(const ModelStep& s) override;
  void sto_bd(int isuppress_output, BudgetType& model_budget);
  void npkg_bd(const ModelStep& s) override;
  void sto_save_model_flows(int icbcfl, int icbcun);
  void npkg_save(const ModelStep& s) override;
  void sto_da();
  void sto_allocate_arrays(int nodes);
  void sto_read_options();
  void sto_read_data();

 private:
  // Common quantities of one active cell for a step.
  struct Cell;
  Cell cell(int n, const Array1<double>& hold, const Array1<double>& hnew, double omega) const;
  double delt_checked() const;
};

// ss * area * (top - bot), or ss * area when istor_coef is non-zero.
double sto_ss_capacity(int istor_coef, double top, double bot, double area, double ss);
double sto_sy_capacity(double area, double sy);

// Creates the package ("STO", file type "STO") on the given input and listing units.
void sto_cr(std::unique_ptr<GwfStoType>& sto, std::string_view name_model, int inunit, int iout);

}  // namespace qv
