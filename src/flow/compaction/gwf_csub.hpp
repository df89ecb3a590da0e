#pragma once
// GwfCsubType: the compaction-and-subsidence package (CSUB6) of a flow model. It describes the
// deformable skeleton of every cell: coarse-grained material (elastic specific storage or
// recompression index CG_SKE_CR, porosity CG_THETA, thickness), no-delay interbeds whose pore
// pressure follows the cell head, and delay interbeds whose heads are carried on a column of
// NDELAYCELLS delay cells. Stresses are lengths of water: the geostatic stress CG_GS of a cell
// is the weight of sediment and water above its bottom (plus the overlying stress SIG0 of the
// PERIOD rows, carried down the columns), the effective stress CG_ES the geostatic stress less
// the pressure head at the cell bottom. At the first transient advance the package turns the
// preconsolidation input into stresses, starts the delay beds and converts the coefficients
// into the form the storage terms use. In every outer iteration of a transient step each cell
// row receives the water released by its skeleton, volumes per time (L**3/T): coarse-grained
// Ske * A * b * (sigma' - sigma'0) / dt, the same for every no-delay interbed with its elastic or
// (past its preconsolidation stress) inelastic coefficient, the exchange with its delay beds
// (solved inside the fill), and water compressibility GAMMAW * BETA * A * b * theta * dh / dt.
//
// Owns (memory manager, under "<model>/CSUB"): the base scalars and the package scalars with
// their defaults; the cell arrays (SGM, SGS, CG_*, CELL_*), the interbed arrays (NODELIST,
// IDELAY, PCS, THICK*, THETA*, CI, RCI, ...), the delay-bed arrays (DB*, only with delay
// interbeds), the stress rows (NODELISTSIG0, SIG0), its time-series manager and listing tables.
// Without UPDATE_MATERIAL_PROPERTIES the current and start-of-step thicknesses and porosities
// share the storage of the initial arrays. Borrows the model's ISS and IBOUND, the storage
// package's ICONVERT and SS (by name, which requires SS = 0 everywhere), and the grid.
//
// Phases: csub_cr (create), csub_ar (options, dimensions, GRIDDATA, PACKAGEDATA), csub_rp
// (PERIOD rows), csub_ad (steady-state rule, initial state, start-of-step copies, or the restart
// of a repeated step), csub_fc and csub_fn (each outer iteration), csub_cc, csub_cq (rates, compactions, material
// updates), csub_bd and csub_save_model_flows (budget rows and records), csub_ot_dv.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class BudgetType;
class DisBaseType;
class ObsType;
class ObserveType;
class TableType;
class TimeSeriesManagerType;

class GwfCsubType : public NumericalPackageType {
 public:
  GwfCsubType();
  ~GwfCsubType() override;

  std::string* listlabel = nullptr;  // LISTLABEL (500)
  std::string* stoname = nullptr;    // STONAME (33): memory path of the storage package
  Array1<std::string> boundname;     // BOUNDNAME (40, NINTERBEDS), only with BOUNDNAMES
  Array1<std::string> auxname;       // AUXNAME (16, NAUX)
  bool* lhead_based = nullptr;       // LHEAD_BASED: head-based formulation
  int* istounit = nullptr;           // ISTOUNIT
  int* inobspkg = nullptr;           // INOBSPKG
  int* ninterbeds = nullptr;         // NINTERBEDS
  int* maxsig0 = nullptr;            // MAXSIG0
  int* nbound = nullptr;             // NBOUND: stress rows of the period
  int* iscloc = nullptr;             // ISCLOC (unused)
  int* iauxmultcol = nullptr;        // IAUXMULTCOL (unused)
  int* ndelaycells = nullptr;        // NDELAYCELLS (19)
  int* ndelaybeds = nullptr;         // NDELAYBEDS
  int* initialized = nullptr;        // INITIALIZED: initial state set
  int* ieslag = nullptr;             // IESLAG: effective stress of the previous step
  int* ipch = nullptr;               // IPCH: preconsolidation input as heads
  int* iupdatestress = nullptr;      // IUPDATESTRESS: recompute CG_GS (1)
  int* ispecified_pcs = nullptr;     // ISPECIFIED_PCS: absolute preconsolidation input
  int* ispecified_dbh = nullptr;     // ISPECIFIED_DBH: absolute delay-bed heads
  int* inamedbound = nullptr;        // INAMEDBOUND
  int* iconvchk = nullptr;           // ICONVCHK (1)
  int* naux = nullptr;               // NAUX
  int* istoragec = nullptr;          // ISTORAGEC: 1 specific storages, 0 indices
  int* istrainib = nullptr;          // ISTRAINIB
  int* istrainsk = nullptr;          // ISTRAINSK
  int* ioutcomp = nullptr;           // IOUTCOMP
  int* ioutcompi = nullptr;          // IOUTCOMPI
  int* ioutcompe = nullptr;          // IOUTCOMPE
  int* ioutcompib = nullptr;         // IOUTCOMPIB
  int* ioutcomps = nullptr;          // IOUTCOMPS
  int* ioutzdisp = nullptr;          // IOUTZDISP
  int* ipakcsv = nullptr;            // IPAKCSV
  int* iupdatematprop = nullptr;     // IUPDATEMATPROP
  double* epsilon = nullptr;         // EPSILON (unused)
  double* cc_crit = nullptr;         // CC_CRIT (unused)
  double* gammaw = nullptr;          // GAMMAW: unit weight of water
  double* beta = nullptr;            // BETA: compressibility of water
  double* brg = nullptr;             // BRG = GAMMAW * BETA
  double* satomega = nullptr;        // SATOMEGA: smoothing width (1e-6 with Newton)
  int* icellf = nullptr;             // ICELLF: interbed thickness as a cell fraction
  int* gwfiss0 = nullptr;            // GWFISS0: ISS at the previous advance

  int* iss = nullptr;    // the model's ISS (borrowed)
  Array1<int> ibound;    // the model's IBOUND (borrowed)
  Array1<int> stoiconv;  // the storage package's ICONVERT (borrowed)
  Array1<double> stoss;  // the storage package's SS (borrowed)

  // Cells (NODES).
  Array1<double> buff, buffusr;
  Array1<double> sgm, sgs, cg_ske_cr, cg_gs, cg_es, cg_es0, cg_pcs, cg_comp, cg_tcomp, cg_stor, cg_ske, cg_sk;
  Array1<double> cg_thickini, cg_thetaini, cg_thick, cg_thick0, cg_theta, cg_theta0, cell_wcstor, cell_thick;
  // Interbeds (max(NINTERBEDS, 1)).
  Array2<double> auxvar;  // (max(NAUX, 1), NIB)
  Array1<int> unodelist, nodelist, idelay, ielastic, iconvert;
  Array1<double> pcs, rnb, kv, h0, ci, rci, comp, tcomp, tcompi, tcompe, storagee, storagei, ske, sk;
  Array1<double> thickini, thetaini, thick, thick0, theta, theta0;
  // Delay beds (NDELAYCELLS, NDELAYBEDS), only with delay interbeds.
  Array1<int> idb_nconv_count;
  Array2<int> idbconvert;
  Array1<double> dbdhmax, dbflowtop, dbflowbot;
  Array2<double> dbz, dbrelz, dbh, dbh0, dbgeo, dbes, dbes0, dbpcs, dbdzini, dbthetaini, dbcomp, dbtcomp;
  Array2<double> dbdz, dbdz0, dbtheta, dbtheta0;
  Array1<double> dbal, dbad, dbau, dbrhs, dbdh, dbaw;
  // Stress rows (max(MAXSIG0, 1)).
  Array1<int> nodelistsig0;
  Array1<double> sig0;

  std::unique_ptr<TimeSeriesManagerType> tsmanager;
  std::unique_ptr<TableType> inputtab;
  std::unique_ptr<TableType> outputtab;
  std::unique_ptr<ObsType> obs;

  // Registers the base scalars and the package's scalars with their defaults.
  void npkg_allocate_scalars() override;

  // Flow-model phases.
  void csub_ar(DisBaseType& dis_in, const Array1<int>& ibound_in);
  void npkg_ar(const ModelStep& s) override;
  void csub_rp();
  void npkg_rp(const ModelStep& s) override;
  void csub_ad(int nodes, const Array1<double>& hnew);
  void npkg_ad(const ModelStep& s) override;
  // Stresses, then (transient periods) coarse-grained, interbed and water-compressibility
  // storage of every cell into the diagonal and right-hand side of its row.
  void csub_fc(int kiter, const Array1<double>& hold, const Array1<double>& hnew, int njasln,
               const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs);
  void npkg_fc(const ModelStep& s) override;
  void csub_fn(int kiter, const Array1<double>& hold, const Array1<double>& hnew, int njasln,
               const Array1<double>& amat, const Array1<int>& idxglo, const Array1<double>& rhs);
  void npkg_fn(const ModelStep& s) override;
  // The worst delay-bed head change or storage mismatch as the package's convergence measure.
  void csub_cc(int innertot, int kiter, int iend, int& icnvgmod, int nodes, const Array1<double>& hnew,
               const Array1<double>& hold, std::string& cpak, int& ipak, double& dpak);
  void npkg_cc(const ModelStep& s) override;
  // Rates and compactions of the step (accumulated unless isuppress_output), into FLOWJA.
  void csub_cq(int nodes, const Array1<double>& hnew, const Array1<double>& hold, int isuppress_output,
               const Array1<double>& flowja);
  void npkg_cq(const ModelStep& s) override;
  // Rows " CSUB-CGELASTIC ", ("   CSUB-ELASTIC ", " CSUB-INELASTIC " with interbeds), " CSUB-WATERCOMP ".
  void csub_bd(int isuppress_output, BudgetType& model_budget);
  void npkg_bd(const ModelStep& s) override;
  void csub_save_model_flows(int icbcfl, int icbcun);
  void npkg_save(const ModelStep& s) override;
  // In head-save steps the compaction and displacement arrays to their files; in every step the
  // delay-bed head-check count.
  void csub_ot_dv(int idvsave, int idvprint);
  void npkg_dv(const ModelStep& s) override;
  // Stops the run on small or negative effective stresses of a transient step; the model calls
  // it after the step's head output and budget table, so that they are written by then.
  void csub_ot_chk_stress();
  void npkg_check(const ModelStep& s) override;
  // Observations: the 35 types, their IDs, their lists (first period) and the values of a step.
  void csub_df_obs();
  static void csub_process_obs_id(ObserveType& obsrv, DisBaseType* dis_in, int inunitobs, int iout_in);
  void csub_rp_obs();
  void csub_bd_obs();
  void csub_ot_obs();
  void npkg_obs(const ModelStep& s) override;
  // Interbed and coarse-grained strain summaries (listing tables and CSV files) and the
  // delay-bed head warning.
  void csub_fp();
  void npkg_fp(const ModelStep& s) override;
  void csub_da();

  // Input.
  void csub_read_options();
  void csub_read_dimensions();
  void csub_define_listlabel();
  void csub_allocate_arrays();
  void csub_read_packagedata();

  // Stresses and initial state.
  void csub_cg_calc_stress(int nodes, const Array1<double>& hnew);
  void csub_cg_chk_stress();
  void csub_set_initial_state(int nodes, const Array1<double>& hnew);
  double csub_calc_adjes(int n, double es0, double z0, double z) const;
  void csub_delay_init_zcell(int ib);
  void csub_delay_calc_stress(int ib, double hcell);
  static double csub_calc_void_ratio(double theta);
  static double csub_calc_znode(double z1, double z2, double zbar);

  // Storage terms; (hcof, rhs) go to the diagonal and the right-hand side, hcof * h - rhs is the
  // rate released into the cell.
  static double csub_calc_theta(double e);
  void csub_calc_sat(int n, double h, double hold, double& sn, double& so) const;
  double csub_calc_sat_derivative(int n, double h) const;
  double csub_calc_sfacts(int n, double bot, double znode, double theta_in, double es, double es0) const;
  static void csub_calc_theta_from_dz(double c, double& thick_io, double& theta_io);
  double csub_calc_interbed_thickness(int ib) const;
  double csub_cg_calc_sske(int n, double h) const;
  void csub_cg_fc(int n, double tled, double area, double h, double hold, double& hcof, double& rhs);
  void csub_cg_fn(int n, double tled, double area, double h, double& hcof, double& rhs) const;
  double csub_cg_calc_comp(int n, double h, double hold);
  void csub_cg_update(int n);
  void csub_nodelay_coefs(int ib, double h, double hold, double tled, double& rho1, double& rho2, double& rhs);
  void csub_nodelay_compaction(int ib, double h, double hold, double& c, double& rho1, double& rho2);
  void csub_nodelay_update(int ib);
  void csub_interbed_fc(int ib, int n, double area, double h, double hold, double& hcof, double& rhs);

  // The water held in the coarse-grained storage of a cell or in a no-delay interbed: its
  // thickness and porosity now and at the start of the step.
  struct WaterColumn {
    double thick, theta, thick0, theta0;
  };
  WaterColumn csub_cg_water(int n) const { return {cg_thick(n), cg_theta(n), cg_thick0(n), cg_theta0(n)}; }
  WaterColumn csub_nodelay_water(int ib) const { return {thick(ib), theta(ib), thick0(ib), theta0(ib)}; }
  // The water-compressibility terms of cell n for the water w.
  void csub_wcomp_fc(int n, double tled, double area, double h, double hold, const WaterColumn& w, double& hcof,
                     double& rhs) const;
  void csub_wcomp_fn(int n, double tled, double area, double h, double hold, const WaterColumn& w, double& hcof,
                     double& rhs) const;

  // Delay interbeds.
  void csub_delay_calc_sat(int node, int k, int n, double h, double h0_in, double& sn, double& so) const;
  double csub_delay_calc_sat_derivative(int node, int k, int n, double h) const;
  void csub_delay_calc_ssksske(int ib, int n, double hcell, double& ssk, double& sske);
  void csub_delay_assemble(int ib, double hcell);
  void csub_delay_assemble_picard(int ib, int n, double hcell, double& aii, double& au, double& al, double& r);
  void csub_delay_assemble_newton(int ib, int n, double hcell, double& aii, double& au, double& al, double& r);
  // Solves the delay heads for the cell head (at most 100 iterations; more, or heads that are
  // not finite, store an error naming the interbed); with update, DBDHMAX takes the largest
  // change of this solve.
  void csub_delay_solve(int ib, double hcell, bool update = true);
  void csub_delay_exchange(int ib, double& c, double& r) const;
  double csub_delay_boundary_flow(int ib, int n, double hcell) const;
  void csub_delay_storage_change(int ib, double hcell, double& stoe, double& stoi);
  double csub_delay_wcomp_change(int ib) const;
  void csub_delay_calc_comp(int ib, double hcell, double hcellold, double& c, double& compi_out, double& compe_out);
  void csub_delay_update(int ib);
  void csub_delay_check_heads(int ib);

 private:
  void read_griddata();
  void read_output_file(const std::string& keyword);
  void write_settings_summary(bool lag);
  void write_interbed_table();
  void write_initial_state_tables();
  void write_buff(int unit, std::string_view text);
  // The value of list entry `entry` (1 is the cell of a cell-and-interbeds type), index j.
  double csub_obs_value(std::string_view type, int entry, int j) const;
  void write_interbed_strain();
  void write_coarse_strain();
  int index_columns() const;
  void define_cell_columns();
  void add_cell_columns(int n);
  void read_period_block();
  double hbar(double h, double bot) const;
  std::string cellid_text(int n);
  // The cell and interbed porosity 1 has no void ratio where one is formed.
  bool forms_void_ratio() const;
  int nib() const;
  void delay_conduction(int ib, int n, double hcell, double& aii, double& au, double& al, double& r) const;
  // A repeated time step starts again from the state its first attempt started from.
  void save_step_start();
  void restore_step_start();
  // The effective-stress formulation's storage factor is 1 / ((1 + e) s) with s the effective
  // stress at the centre of the saturated part of the cell: notes the first cell of this
  // attempt whose s is not positive at the head h, and warns when the step then fails.
  void note_storage_stress(int n, double h);
  void warn_storage_stress_overshoot();

  bool pakcsv_started = false;
  int overshoot_cell = 0;         // first cell of this attempt with a storage stress <= 0
  bool overshoot_warned = false;  // the warning is stored once a run
  struct StepStart {
    std::vector<double> cg_tcomp, pcs, tcomp, tcompi, tcompe, dbpcs, dbtcomp;
  } step_start;
};

// Creates the package ("CSUB", file type "CSUB") of a flow model: istounit and stoname are the
// storage package's input unit and package name, inunit the CSUB6 file's unit (0 when none).
void csub_cr(std::unique_ptr<GwfCsubType>& csub, std::string_view name_model, int istounit, std::string_view stoname,
             int inunit, int iout);

}  // namespace qv
