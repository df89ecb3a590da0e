#pragma once
// UzfType (UZF6): vertical flow through the unsaturated zone above the water table. Each UZF
// cell lies over one model cell, takes the infiltration and potential ET of its PERIOD rows,
// carries the water down as kinematic waves (UzfCellGroupType) and hands its model cell one
// boundary entry: the recharge that reached the water table (L3/T, into the aquifer) less the
// groundwater seepage to land surface and the groundwater ET (HCOF L2/T, RHS L3/T, Newton
// derivatives). Rejected infiltration and seepage may go to the water mover, which may also
// deliver water to a UZF cell's surface.
//
// Owns (memory manager, under the package's memory path): its scalars (IWCONTOUT, IBUDGETOUT,
// IPAKCSV, NBDTXT, NTRAIL, NSETS, NWAV, NODES, the option flags, IMAXCELLCNT, IUZF2UZF,
// ICONVCHK, ISSFLAG, ISSFLAGOLD, CBCAUXITEMS, TOTFLUXTOT), the per-cell rates and period
// values, IA/JA (UZF cells by model cell), UAUXVAR, WCNEW/WCOLD, QAUXCBC; the memory-managed
// cell group of all cells and a plain one-cell work group; the budget object and the
// package-convergence table. Borrows the grid's TOP, BOT, AREA and the model's ISS.
//
// Phases (BndType slots): define (options, dimensions, PACKAGEDATA, budget object), ar, rp,
// ad, cf, fc, fn, cc, cq, bd, the observation phase (the one solution of a step that advances
// the waves), model and package flows, water content, budget summary, da.
//
// Files: gwf_uzf.cpp (core), gwf_uzf_input.cpp, gwf_uzf_period.cpp, gwf_uzf_solve.cpp,
// gwf_uzf_budget.cpp, gwf_uzf_obs.cpp; the kinematic waves in uzf_cell_group.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/advanced/gwf_adv_package.hpp"
#include "flow/advanced/uzf_cell_group.hpp"
#include "utilities/table.hpp"

namespace qv {

class UzfType : public AdvancedPackageType {
 public:
  // Scalars.
  int* iwcontout = nullptr;      // IWCONTOUT: unit of the water-content file, 0 none
  int* ipakcsv = nullptr;        // IPAKCSV: unit of the package-convergence file, 0 none
  int* nbdtxt = nullptr;         // NBDTXT: model-budget texts
  int* ntrail = nullptr;         // NTRAIL: trailing waves per wave set
  int* nsets = nullptr;          // NSETS: wave sets
  int* nwav = nullptr;           // NWAV: waves per UZF cell
  int* nodes = nullptr;          // NODES: UZF cells
  int* ietflag = nullptr;        // IETFLAG: unsaturated-zone ET (0 none, 1 water content, 2 air entry)
  int* igwetflag = nullptr;      // IGWETFLAG: groundwater ET (0 none, 1 linear, 2 square)
  int* iseepflag = nullptr;      // ISEEPFLAG: groundwater seepage to land surface
  int* imaxcellcnt = nullptr;    // IMAXCELLCNT: most UZF cells over one model cell
  int* iuzf2uzf = nullptr;       // IUZF2UZF: 1 when a cell drains into another UZF cell
  int* iconvchk = nullptr;       // ICONVCHK
  int* issflag = nullptr;        // ISSFLAG: the current period is steady
  int* issflagold = nullptr;     // ISSFLAGOLD: ISSFLAG of the previous period
  double* totfluxtot = nullptr;  // TOTFLUXTOT: recharge depth of the cell last solved

  // Per UZF cell (NODES).
  Array1<int> igwfnode;                                       // IGWFNODE: reduced model cell below
  Array1<double> appliedinf;                                  // APPLIEDINF: SINF x UZF area (L3/T)
  Array1<double> rejinf;                                      // REJINF: rejected infiltration (L3/T)
  Array1<double> rejinf0;                                     // REJINF0: of the previous outer iteration
  Array1<double> rejinftomvr;                                 // REJINFTOMVR: part of REJINF taken by the mover
  Array1<double> infiltration;                                // INFILTRATION: infiltration into the cell (L3/T)
  Array1<double> gwet;                                        // GWET: groundwater ET (L3/T)
  Array1<double> uzet;                                        // UZET: unsaturated-zone ET (L3/T)
  Array1<double> gwd;                                         // GWD: seepage to land surface (L3/T)
  Array1<double> gwd0;                                        // GWD0: of the previous outer iteration
  Array1<double> gwdtomvr;                                    // GWDTOMVR: part of GWD taken by the mover
  Array1<double> rch;                                         // RCH: recharge to the water table (L3/T)
  Array1<double> rch0;                                        // RCH0: of the previous outer iteration
  Array1<double> qsto;                                        // QSTO: gain of unsaturated storage (L3/T)
  Array1<double> deriv;                                       // DERIV: derivative of the cell's flow by head (L2/T)
  Array1<int> ia;                                             // IA (model cells + 1): UZF cells by model cell
  Array1<int> ja;                                             // JA (NODES)
  Array1<double> sinf, pet, exdp, extwc, ha, hroot, rootact;  // values of the current period
  Array1<double> wcnew;                                       // WCNEW: mean water content at the end of the step
  Array1<double> wcold;                                       // WCOLD: WCNEW of the previous step
  Array2<double> uauxvar;                                     // UAUXVAR (NAUX x NODES)
  std::vector<std::string> bdtxt;                             // the five model-budget texts (16 characters)
  // Per cell, 1 while its model cell is active (the cell is solved), else 0: the mover gives
  // nothing to a cell that is not solved.
  std::vector<int> mover_receiver_status;
  std::vector<std::string> cellboundname;  // boundary name of each cell (40 characters)

  UzfCellGroupType cellgroup;  // every cell, memory-managed
  UzfCellGroupType workgroup;  // one cell of scratch, plain storage
  std::unique_ptr<TableType> csvtable;

  // Creation and input.
  void npkg_allocate_scalars() override;  // the base's, then IMOVER 0
  PackageScalars npkg_scalars() override;
  void uzf_allocate_arrays();
  void bnd_options(const std::string& option, bool& found) override;
  std::vector<std::string> bnd_option_words() const override;
  void bnd_read_dimensions() override;
  void uzf_read_packagedata();
  void uzf_check_cell_area();
  void uzf_print_cell_data();
  // Stores an error for a negative infiltration rate, or, with ET, potential rate or extinction
  // depth of UZF cell i.
  void uzf_check_rates(int i);
  // Phases.
  void bnd_ar() override;
  void bnd_rp() override;
  void bnd_ad() override;
  void bnd_cf(bool reset_mover) override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia_model, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia_model, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak, double& dpak) override;
  void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) override;
  void bnd_bd(BudgetType& model_budget) override;
  void bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun) override;
  void bnd_ot_dv(int idvsave, int idvprint) override;
  void bnd_da() override;
  // Solves every UZF cell; a trial leaves the waves as they were.
  void uzf_solve(bool trial_solve);
  void uzf_setup_budobj();
  void uzf_fill_budobj();
  // Observations.
  void bnd_df_obs() override;
  void bnd_rp_obs() override;
  void bnd_bd_obs() override;
  // The step's value of observation o of the upper-case type t at cell n.
  double uzf_obs_value(const ObserveType& o, const std::string& t, int n);
  void uzf_process_obs_id(ObserveType& obsrv, DisBaseType* grid, int inunitobs, int iout_obs);

  // One row of the package's model budget: its text (a BDTXT entry), the rate of each UZF cell
  // (NODES values) and the sign that makes them flows into the aquifer.
  struct ModelBudgetRow {
    const std::string* text;
    const double* values;
    double sign;
  };
  // The model-budget rows in budget-file order: UZF-GWRCH, then with the options that make them
  // UZF-GWD, UZF-GWD TO-MVR and UZF-GWET. The texts are known after the options are read, the
  // rates after allocation.
  std::vector<ModelBudgetRow> uzf_model_budget_rows() const;

  // Seepage and rejected infiltration net of the mover, as the flow phase left them (the
  // budgets, the model-flow records and the observations report these).
  std::vector<double> gwd_net;
  std::vector<double> rejinf_net;

 private:
  // Number of cells whose drainage goes to another UZF cell.
  int count_vertical_connections() const;
  std::map<const ObserveType*, double> obs_depth_;
};

// Storage change of the unsaturated zone of one cell over a step (L3/T; 0 in a steady period).
double uzf_calc_unsat_storage_change(double celtop, double celbot, double uzfarea, double watabold, double watab,
                                     double wcold, double wcnew, double thtr, double delt, int issflag);

void uzf_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
