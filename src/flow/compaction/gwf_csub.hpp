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
// into the form the storage terms use.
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
// (PERIOD rows), csub_ad (steady-state rule, initial state, start-of-step copies), csub_da.
// The storage terms (csub_fc, csub_fn), convergence check, flows, budget and outputs come with
// the storage formulation; until then those operations contribute nothing.
#include <memory>
#include <string>
#include <string_view>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class BudgetType;
class DisBaseType;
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

  // Registers the base scalars and the package's scalars with their defaults.
  void npkg_allocate_scalars() override;

  // Flow-model phases.
  void csub_ar(DisBaseType& dis_in, const Array1<int>& ibound_in);
  void csub_rp();
  void csub_ad(int nodes, const Array1<double>& hnew);
  void csub_fc(int, const Array1<double>&, const Array1<double>&, int, const Array1<double>&, const Array1<int>&,
               const Array1<double>&) {}
  void csub_fn(int, const Array1<double>&, const Array1<double>&, int, const Array1<double>&, const Array1<int>&,
               const Array1<double>&) {}
  void csub_cc(int, int, int, int&, int, const Array1<double>&, const Array1<double>&, std::string&, int&, double&) {}
  void csub_cq(int, const Array1<double>&, const Array1<double>&, int, const Array1<double>&) {}
  void csub_bd(int, BudgetType&) {}
  void csub_save_model_flows(int, int) {}
  void csub_ot_dv(int, int) {}
  void csub_bd_obs() {}
  void csub_ot_obs() {}
  void csub_fp() {}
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

 private:
  void read_griddata();
  void read_output_file(const std::string& keyword);
  void write_settings_summary(bool lag);
  void write_interbed_table();
  void write_initial_state_tables();
  void read_period_block();
  double hbar(double h, double bot) const;
  std::string cellid_text(int n);
  // The cell and interbed porosity 1 has no void ratio where one is formed.
  bool forms_void_ratio() const;
  int nib() const;
};

// Creates the package ("CSUB", file type "CSUB") of a flow model: istounit and stoname are the
// storage package's input unit and package name, inunit the CSUB6 file's unit (0 when none).
void csub_cr(std::unique_ptr<GwfCsubType>& csub, std::string_view name_model, int istounit, std::string_view stoname,
             int inunit, int iout);

}  // namespace qv
