#pragma once
// GwtMvtType: the transport mover (MVT6, package name "MVT") of a transport model. For every
// water rate q (L3/T) the flow model's water mover moves from a provider to a receiver it moves
// the solute q * c (M/T), c the concentration at the provider: the feature's when an
// advanced-package transport package serves the provider, else the concentration of the cell
// of the provider's list entry. The mass goes into the receiving feature's QMFROMMVR, which the
// receiver's advanced-package transport package puts into its own rows; a receiver without
// such a package receives no solute. The package adds nothing to the matrix itself and nothing
// to the model budget.
//
// Owns (memory manager, "<model>/MVT"): the base scalars, MAXPACKAGES and IBUDGETOUT; as plain
// members the names of the flow mover's packages, the "TRANSPORT MOVER" budget summary and
// budget object (one "MVT-FLOW" term per term of the flow mover's budget) and the flow table.
// Borrows the grid and the flow-model interface (its mover budget, package budgets, IATP and
// the advanced-package links).
//
// Phases: mvt_cr, mvt_df (options), mvt_ar (flow table), mvt_rp (set-up in the first step),
// mvt_fc (the mass moved, every outer iteration), mvt_cc (a second outer iteration), mvt_bd
// (budget object), mvt_ot_saveflow, mvt_ot_printflow, mvt_ot_bdsummary, mvt_da.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/budget.hpp"
#include "output/budget_object.hpp"
#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/table.hpp"

namespace qv {

class DisBaseType;
class GwtFmiType;

class GwtMvtType : public NumericalPackageType {
 public:
  int* maxpackages = nullptr;  // MAXPACKAGES: packages of the flow mover; 0 until the first step
  int* ibudgetout = nullptr;   // IBUDGETOUT: unit of the BUDGET FILEOUT file, 0 when none
  GwtFmiType* fmi = nullptr;
  DisBaseType* dis = nullptr;
  BudgetType budget;                         // the "TRANSPORT MOVER" summary, one row per package
  std::unique_ptr<BudgetObjectType> budobj;  // one MVT-FLOW term per flow-mover term
  std::vector<std::string> paknames;         // MAXPACKAGES names, in their first order as providers
  std::unique_ptr<TableType> outputtab;      // only with PRINT_FLOWS

  // The base scalars, then MAXPACKAGES and IBUDGETOUT (0).
  PackageScalars npkg_scalars() override;

  void mvt_df(DisBaseType& dis_in);
  void npkg_df(const ModelStep& s) override;
  void mvt_ar();
  void npkg_ar(const ModelStep& s) override;
  void mvt_rp();
  void npkg_rp(const ModelStep& s) override;
  // The mass received by the advanced-package features from the current concentrations.
  void mvt_fc(const Array1<double>& cnew);
  void npkg_fc(const ModelStep& s) override;
  // With a flow mover no step converges in its first outer iteration.
  void mvt_cc(int kiter, int iend, int& icnvgmod, std::string& cpak, double& dpak);
  void npkg_cc(const ModelStep& s) override;
  // The budget object and the summary's rows of the step (every step).
  void mvt_bd(const Array1<double>& cnew);
  void npkg_bd(const ModelStep& s) override;
  void mvt_accumulate_budget();
  void mvt_ot_saveflow(int icbcfl, int ibudfl);
  void npkg_save(const ModelStep& s) override;
  void mvt_ot_printflow(int icbcfl, int ibudfl);
  void npkg_print(const ModelStep& s) override;
  // Prints the summary that mvt_bd filled.
  void mvt_ot_bdsummary();
  void npkg_summary(const ModelStep& s) override;
  void mvt_da();
  void mvt_read_options();
  void mvt_setup_budobj();
  void mvt_fill_budobj(const Array1<double>& cnew);
  void mvt_scan_flow();
  void mvt_setup_outputtab();
  void mvt_fill_outputtab();

 private:
  // The provider and receiver of a flow-mover term.
  struct TermLink {
    int ip = 0;  // position of the provider among the interface's flow packages
    int ir = 0;  // position of the receiver
  };
  TermLink mvt_term_link(const BudgetTermType& term);
  // The mass rate entry (id1, id2, q) of a term moves into its receiving feature: the moved
  // water -q at the provider's concentration, 0 when the receiver has no transport package.
  double mvt_entry_rate(const TermLink& link, int id1, int id2, double q, const Array1<double>& cnew);
  // Concentration of the water provider ip gives from its entry id1.
  double mvt_provider_conc(int ip, int id1, const Array1<double>& cnew);
  // The concentration of the water feature id1 of flow package ip gives the mover, c its own:
  // with aquifer water its package gives the mover from the feature's cell (UZF6 seepage,
  // UZF-GWD TO-MVR) the two mixed by their rates, that part at the cell's concentration, which
  // the source-sink mixing takes from the cell.
  double mvt_with_aquifer_water(int ip, int id1, double c, const Array1<double>& cnew) const;
  // A provider whose entries are feature numbers (lakes, multi-aquifer wells) needs its
  // transport package: its ids are no list entries, so no cell gives their concentration.
  void mvt_check_provider(int ip);
  // An id from the flow mover outside what it indexes ends the run naming the mover's file.
  void mvt_check_id(std::string_view what, int id, int count, int ipak);
  [[noreturn]] void mvt_fail(const std::string& message);
};

void mvt_cr(std::unique_ptr<GwtMvtType>& mvt, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi);

}  // namespace qv
