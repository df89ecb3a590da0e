#pragma once
// GwtSsmType: the source-sink mixing package (SSM6, package name "SSM") of a transport model.
// It carries solute with the water of the flow model's boundary packages: water entering a
// cell brings the concentration of an auxiliary variable of its flow package (AUX, or 0 when the
// package is not named in SOURCES); water leaving a cell takes the cell's concentration
// (implicit), or for AUXMIXED the lower of the cell's and the auxiliary concentration. Flow
// packages served by an advanced-package transport package (IATP nonzero) are skipped, but not
// their further model-budget terms (UZF seepage and groundwater ET under UZT), which are rows
// of their own named by their texts.
//
// Owns (memory manager, "<model>/SSM"): the base scalars, NBOUND and IAUXPAK (one per flow
// package: 0 not named, k AUX column k, -k AUXMIXED column k), the flow-rate table; not
// registered, the matrix positions of the diagonals of the step's entries.
// Borrows: the grid, the model's IBOUND and X, the flow-model interface (read in place at every
// call, since the exchange links the flow packages after this package's allocate-and-read).
#include <memory>
#include <string_view>
#include <vector>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/table.hpp"

namespace qv {

class BudgetType;
class GwtFmiType;

class GwtSsmType : public NumericalPackageType {
 public:
  int* nbound = nullptr;  // NBOUND: entries of the flow packages taken into account this step
  Array1<int> iauxpak;    // IAUXPAK (NFLOWPACK)
  std::unique_ptr<TableType> outputtab;
  Array1<int> ibound;   // the model's IBOUND (borrowed)
  Array1<double> cnew;  // the model's X (borrowed)
  GwtFmiType* fmi = nullptr;

  // Registers the base scalars, then NBOUND = 0.
  PackageScalars npkg_scalars() override;

  void ssm_df();
  void npkg_df(const ModelStep& s) override;
  void ssm_ar(DisBaseType& dis_in, const Array1<int>& ibound_in, const Array1<double>& cnew_in);
  void npkg_ar(const ModelStep& s) override;
  void ssm_ad();
  void npkg_ad(const ModelStep& s) override;
  void ssm_fc(const Array1<double>& amatsln, const Array1<int>& idxglo, const Array1<double>& rhs);
  // The solution positions of the diagonals ssm_fc adds to, once the step's first fill formed
  // them (false before).
  bool ssm_fc_diagonals(const std::vector<int>*& positions) const {
    positions = &diag_;
    return diag_ready_;
  }
  void npkg_fc(const ModelStep& s) override;
  void ssm_cq(const Array1<double>& flowja);
  void npkg_cq(const ModelStep& s) override;
  void ssm_bd(int isuppress_output, BudgetType& model_budget);
  void npkg_bd(const ModelStep& s) override;
  void ssm_ot_flow(int icbcfl, int ibudfl, int icbcun);
  void npkg_save(const ModelStep& s) override;
  void npkg_print(const ModelStep& s) override;
  void ssm_da();
  // The term of entry i of flow package ip; any result pointer may be null.
  void ssm_term(int ip, int i, double* rrate, double* rhsval, double* hcofval) const;
  void ssm_allocate_arrays();
  void ssm_read_options();
  void ssm_read_sources();
  void ssm_setup_outputtab();

 private:
  int entry_count(int ip) const;
  int entry_node(int ip, int i) const;
  // Calls f(ip, i, n) for every entry i with a cell n of every flow package ip that no
  // transport package serves (IATP 0), in package order.
  template <class F>
  void for_each_cell_entry(F f) const;
  // The solution position of the cell's diagonal for every entry with a cell, in the order of
  // for_each_cell_entry. The entries are those of the step: formed at the step's first fill.
  std::vector<int> diag_;
  bool diag_ready_ = false;
};

void ssm_cr(std::unique_ptr<GwtSsmType>& ssm, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi);

}  // namespace qv
