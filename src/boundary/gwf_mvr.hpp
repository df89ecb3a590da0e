#pragma once
// GwfMvrType: the water mover (MVR6) of a flow model, or of a flow-to-flow exchange between the
// packages of its two models. It adds no term to the matrix and holds no cells: in each fill
// phase it takes, mover line by mover line, water that packages offered in the previous outer
// iteration (a well's pumping, a drain's or river's outflow, ...) out of their mover buffers
// and puts it into the buffers of the packages that receive it (rates in L3/T). While movers are
// in force, no time step of a model converges in its first outer iteration.
//
// Owns (memory manager, under "<model or exchange>/MVR"): the base scalars, IBUDGETOUT, MAXMVR,
// MAXPACKAGES, MAXCOMB, NMVR, IEXGMVR, IMODELNAMES and IENTRIES (MAXCOMB); as plain members the
// movers of the current period, the packages' paths and names, the mover's budget table, its
// budget object (one MOVER-FLOW term per ordered pair of listed packages) and its flow table.
// Borrows the grid (for the budget file) and, through records that only point, the listed
// packages' mover buffers (PackageMoverType), found by the packages' memory paths.
//
// Phases: mvr_cr, mvr_ar (all blocks but PERIOD), mvr_rp (a period's movers), mvr_ad, mvr_fc
// (moves the water), mvr_cc (forces the second outer iteration), mvr_bd (budget object), the
// output phases mvr_ot_save_flows / mvr_ot_print_flows / mvr_ot_bdsummary (a model) and
// mvr_bdsave / mvr_ot_bdsummary (an exchange), mvr_da.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/mvr.hpp"
#include "boundary/package_mover.hpp"
#include "output/budget.hpp"
#include "output/budget_object.hpp"
#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/table.hpp"

namespace qv {

class GwfMvrType : public NumericalPackageType {
 public:
  int* ibudgetout = nullptr;               // IBUDGETOUT: unit of the BUDGET FILEOUT file, 0 when none
  int* maxmvr = nullptr;                   // MAXMVR: most movers of one period; -1 until read
  int* maxpackages = nullptr;              // MAXPACKAGES: packages of the PACKAGES block; -1 until read
  int* maxcomb = nullptr;                  // MAXCOMB: MAXPACKAGES squared, the (provider, receiver) pairs
  int* nmvr = nullptr;                     // NMVR: movers of the current period
  int* iexgmvr = nullptr;                  // IEXGMVR: 1 for the mover of an exchange
  int* imodelnames = nullptr;              // IMODELNAMES: MODELNAMES given
  Array1<int> ientries;                    // IENTRIES (MAXCOMB): movers of pair (i, j) at (i - 1) * MAXPACKAGES + j
  std::vector<std::string> package_paths;  // element i - 1: memory path of listed package i
  std::vector<std::string> package_names;  // element i - 1: its package name (16 characters)
  std::vector<MvrType> movers;             // MAXMVR; the first NMVR are in force
  BudgetType budget;                       // one row per listed package
  std::unique_ptr<BudgetObjectType> budget_object;
  std::vector<PackageMoverType> package_movers;  // MAXPACKAGES records pointing at the buffers
  std::unique_ptr<TableType> flow_table;         // only with IPRFLOW

  // The base scalars, then the mover's own.
  PackageScalars npkg_scalars() override;

  void mvr_ar();
  void npkg_ar(const ModelStep& s) override;
  void mvr_rp();
  void npkg_rp(const ModelStep& s) override;
  void mvr_ad();
  void npkg_ad(const ModelStep& s) override;
  void mvr_fc();
  void npkg_fc(const ModelStep& s) override;
  void mvr_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak, double& dpak);
  void npkg_cc(const ModelStep& s) override;
  // The budget object and the budget table's rows of the step (every step).
  void mvr_bd();
  void npkg_bd(const ModelStep& s) override;
  void mvr_accumulate_budget();
  void mvr_bdsave(int icbcfl, int ibudfl, int isuppress_output);
  void mvr_ot_save_flows(int icbcfl, int ibudfl);
  void npkg_save(const ModelStep& s) override;
  void mvr_ot_print_flows(int icbcfl, int ibudfl);
  void npkg_print(const ModelStep& s) override;
  // Prints the budget table that mvr_bd filled.
  void mvr_ot_bdsummary();
  void npkg_summary(const ModelStep& s) override;
  void mvr_da();
  void mvr_read_options();
  void mvr_check_options();
  void mvr_read_dimensions();
  void mvr_read_packages();
  void mvr_check_packages();
  void mvr_link_package_movers();
  void mvr_allocate_arrays();
  void mvr_setup_budobj();
  void mvr_fill_budobj();
  void mvr_setup_outputtab();
  void mvr_fill_outputtab();

 private:
  // Finds the block and writes its heading; its absence ends the run with the message.
  void find_required_block(std::string_view name, const std::string& missing);
  // Position (0-based) of a path among the listed packages; -1 when absent.
  int package_index(const std::string& path) const;
};

// Creates the mover of a model (iexgmvr absent or 0) or of an exchange (iexgmvr 1) named
// name_parent. With inunit 0 only the names and scalars exist.
void mvr_cr(std::unique_ptr<GwfMvrType>& mvrobj, std::string_view name_parent, int inunit, int iout, DisBaseType* dis,
            std::optional<int> iexgmvr);

}  // namespace qv
