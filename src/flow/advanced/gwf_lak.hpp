#pragma once
// LakType (LAK6): lakes, control volumes of surface water with a stage of their own, joined to
// aquifer cells by lake connections (one bound per connection, in global connection order).
// Each connection j of lake n exchanges Q = C(stage, h) * (max(h, BELEV) - max(stage, BELEV))
// (L3/T, positive from the aquifer into the lake) with its cell; the cell receives it as
// HCOF = -C, RHS = -C * max(stage, BELEV) while its head is at or above BELEV, and as an explicit
// RHS = Q below it. A connection is VERTICAL (through the plan area of the cell under the lake),
// HORIZONTAL (through a cell face), or EMBEDDEDH / EMBEDDEDV (a lake inside a cell, whose
// exchange area comes from the lake's stage-volume-area table).
//
// Owns (memory manager, under the package's memory path): the lake scalars (IPRHED, ISTAGEOUT,
// IBUDGETOUT, IPAKCSV, NLAKES, NOUTLETS, NTABLES, CONVLENGTH, CONVTIME, OUTDMAX, IGWHCOPT,
// ICONVCHK, ICONVRESIDCHK, SURFDEP, DELH, PDMAX, CHECK_ATTR, BDITEMS, CBCAUXITEMS, IDENSE), the
// per-lake input, work and state arrays, the per-connection geometry (IMAP, CELLID, ICTYPE,
// BEDLEAK, BELEV, TELEV, CONNLENGTH, CONNWIDTH, SAREA, WAREA, SATCOND, ...), the packed tables
// (IALAKTAB, TABSTAGE, TABVOLUME, TABSAREA, TABWAREA), the outlets (LAKEIN, LAKEOUT, IOUTTYPE,
// OUTRATE, OUTINVERT, OUTWIDTH, OUTROUGH, OUTSLOPE, SIMOUTRATE), QAUXCBC, DBUFF, QLEAK, QSTO and
// DENSETERMS. Borrows the model's ISS and, while the initial attributes are computed, the NPF
// package's K11, K33, SAT and IK33.
//
// Each lake's stage is solved from its water balance (storage, rainfall, evaporation, runoff,
// inflow, withdrawal, outlets, the mover and the aquifer) in every outer iteration, with the
// heads held fixed; the lake budget object reports the balance terms of every lake.
//
// Phases: creation (lak_cr), define (the base reads OPTIONS through bnd_options, then
// bnd_read_dimensions reads DIMENSIONS, PACKAGEDATA, CONNECTIONDATA, TABLES and OUTLETS and sets
// up the budget object and stage table), allocate-and-read (bnd_ar: arrays, initial attributes,
// mover buffers), bnd_rp / bnd_rp_obs per period, bnd_ad per step, bnd_cf / bnd_fc (the stage
// solution) / bnd_fn and bnd_cc per outer iteration, bnd_cq (flows, budget object), bnd_bd_obs,
// bnd_ot_model_flows / bnd_ot_package_flows / bnd_ot_dv / bnd_ot_bdsummary, release (bnd_da).
// lak_activate_density is called by the buoyancy package.
//
// Files: gwf_lak.cpp (core), gwf_lak_input.cpp, gwf_lak_period.cpp, gwf_lak_solve.cpp,
// gwf_lak_budget.cpp, gwf_lak_obs.cpp, and gwf_lak_geometry.cpp for the stage-volume-area
// relations and the connection conductances the others share.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flow/advanced/gwf_adv_package.hpp"
#include "flow/buy_density_terms.hpp"

namespace qv {

// The table of one lake while the TABLES block is read (0-based columns of NROW entries).
struct LakeStageTableType {
  std::vector<double> tabstage;
  std::vector<double> tabvolume;
  std::vector<double> tabsarea;
  std::vector<double> tabwarea;  // only for a lake whose first connection is embedded
};

class LakType : public AdvancedPackageType, public BuyDensityTermsUser {
 public:
  // Scalars.
  int* iprhed = nullptr;         // IPRHED: print the stage table
  int* istageout = nullptr;      // ISTAGEOUT: unit of the binary stage file
  int* ipakcsv = nullptr;        // IPAKCSV: unit of the package-convergence file
  int* nlakes = nullptr;         // NLAKES
  int* noutlets = nullptr;       // NOUTLETS
  int* ntables = nullptr;        // NTABLES
  double* convlength = nullptr;  // CONVLENGTH: length conversion of the outlet equations
  double* convtime = nullptr;    // CONVTIME: time conversion of the outlet equations
  double* outdmax = nullptr;     // OUTDMAX: outlet-depth cap, 0 none
  int* igwhcopt = nullptr;       // IGWHCOPT
  int* iconvchk = nullptr;       // ICONVCHK
  int* iconvresidchk = nullptr;  // ICONVRESIDCHK
  double* surfdep = nullptr;     // SURFDEP: added to a cell top for a VERTICAL connection's top
  double* delh = nullptr;        // DELH: stage increment of the numerical derivatives
  double* pdmax = nullptr;       // PDMAX
  int* check_attr = nullptr;     // CHECK_ATTR
  int* bditems = nullptr;        // BDITEMS
  int* idense = nullptr;         // IDENSE: 1 when the density terms are active

  // Per lake (NLAKES, IDXLAKECONN NLAKES + 1).
  Array1<int> nlakeconn;                   // NLAKECONN
  Array1<int> idxlakeconn;                 // IDXLAKECONN: first global connection of each lake
  Array1<int> ntabrow;                     // NTABROW: rows of the lake's table, 0 none
  Array1<double> strt;                     // STRT
  Array1<double> laketop;                  // LAKETOP
  Array1<double> lakebot;                  // LAKEBOT
  Array1<double> sareamax;                 // SAREAMAX
  std::vector<std::string> lakeboundname;  // 40 characters, 0-based
  std::vector<std::string> lakestatus;     // "ACTIVE", "INACTIVE" or "CONSTANT", 0-based
  Array1<double> stage, rainfall, evaporation, runoff, inflow, withdrawal;
  Array2<double> lauxvar;  // LAUXVAR (NAUX x NLAKES)
  Array1<double> avail, lkgwsink;
  Array1<int> ncncvr;
  Array1<double> surfin, surfout, surfout1, precip, precip1, evap, evap1, evapo, withr, withr1;
  Array1<double> flwin, flwiter, flwiter1, seep, seep1, seep0, stageiter, chterm;
  Array1<int> iboundpak;  // registered as IBOUND: 1 active, 0 inactive, -1 constant stage
  Array1<double> xnewpak, xoldpak;
  Array1<int> iseepc, idhc;
  Array1<double> en1, en2, r1, r2, dh0, s0, qgwf0;
  // Per lake, 0-based: its outlets' rates at the start of the outer iteration (set in bnd_cf).
  std::vector<double> qout_start;
  // Work storage of the settling of outlets after the stage solution's final pass, kept between
  // solves so that a solve allocates nothing: per lake (0-based) the inflow from outlets its
  // losses were limited with and what the aquifer added; per outlet the rate before a round and
  // its change in the round; the outlets by the lake they drain and by the lake they feed
  // (offsets by lake, from 1, and outlet numbers), made once.
  struct SettleWork {
    std::vector<double> inflow_used, aquifer_net, before, change;
    std::vector<int> from_start, from_list, into_start, into_list;
  } settle;

  // Per connection (MAXBOUND).
  Array1<int> imap, cellid, nodesontop, ictype;
  Array1<double> bedleak, belev, telev, connlength, connwidth, sarea, warea, satcond, simcond, simlakgw;

  // Tables (only with NTABLES > 0).
  Array1<int> ialaktab;
  Array1<double> tabstage, tabvolume, tabsarea, tabwarea;

  // Outlets (only with an OUTLETS block and NOUTLETS > 0).
  Array1<int> lakein, lakeout, iouttype;
  Array1<double> outrate, outinvert, outwidth, outrough, outslope, simoutrate;

  // Package work arrays.
  Array1<double> dbuff, qleak, qsto;
  Array2<double> denseterms;  // DENSETERMS (3 x MAXBOUND once active)

  // Output objects.
  std::unique_ptr<TableType> stagetab;
  std::unique_ptr<TableType> pakcsvtab;

  // Pointers into the flow model.
  Array1<double> k11, k33, sat;
  int* ik33 = nullptr;

  // ---- phases replaced ----
  PackageScalars npkg_scalars() override;
  void bnd_ar() override;
  void bnd_da() override;
  void bnd_read_dimensions() override;
  void bnd_read_initial_attr() override;
  void bnd_options(const std::string& option, bool& found) override;
  std::vector<std::string> bnd_option_words() const override;
  void bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                        const Array1<double>& xold_model, const Array1<double>& flowja_model) override;
  void bnd_rp() override;
  void bnd_ad() override;
  void bnd_cf(bool reset_mover) override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak, double& dpak) override;
  void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) override;
  void bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun) override;
  void bnd_ot_dv(int idvsave, int idvprint) override;
  void bnd_df_obs() override;
  void bnd_bd_obs() override;
  void bnd_rp_obs() override;

  // ---- own operations ----
  void lak_allocate_arrays();
  void lak_read_lakes();
  void lak_read_lake_connections();
  void lak_read_outlets();
  void lak_read_tables();
  void lak_read_table_file(int n, const std::string& filename, LakeStageTableType& laketable);
  void lak_allocate_table_arrays(const std::vector<LakeStageTableType>& tables);
  // 0 when number is a valid lake (outlet false) or outlet (outlet true), else 1 after an error.
  int lak_check_period_ids(int number, bool outlet);
  void lak_set_stressperiod(int number);
  // Stores the error of a negative rate of a lake (the rate's word and its article).
  void lak_store_negative_rate(int number, const char* name, const char* article, double value);
  // Stores an error when a Manning or weir outlet has a negative width.
  void lak_check_outlet_width(int k);
  // Stores an error when a SPECIFIED outlet has a positive rate.
  void lak_check_outlet_rate(int k);
  void lak_check_duplicate_value(int number, std::string_view keyword, std::string_view message = {});
  void lak_fill_bound_hcof_rhs();
  void lak_fill_bound_values();
  // Marks the cells of vertical connections that the lake covers (IBOUND_UNDER_LAKE), so that
  // the areal packages skip them, and frees the others.
  void lak_mark_covered_cells();

  double lak_calc_surface_area(int ilak, double stage_in) const;
  double lak_calc_wetted_area(int ilak, double stage_in, std::optional<double> head = std::nullopt) const;
  double lak_calc_conn_wetted_area(int ilak, int iconn, double stage_in, double head) const;
  double lak_calc_volume(int ilak, double stage_in) const;
  double lak_calc_total_conductance(int ilak, double stage_in) const;
  double lak_calc_cond_head(int iconn, double stage_in, double head) const;
  double lak_calc_conn_conductance(int ilak, int iconn, double stage_in, double head) const;
  double lak_calc_exchange(int ilak, double stage_in) const;
  double lak_calc_conn_exchange(int ilak, int iconn, double stage_in, double head, double* cell_hcof = nullptr,
                                double* cell_rhs = nullptr) const;
  // mode 1 collects inflows in source; mode 2 cuts an outflow above source to it (cut 1).
  double lak_estimate_conn_exchange(int mode, int ilak, int iconn, double stage_in, double head, double& source,
                                    int& cut, double* cell_hcof = nullptr, double* cell_rhs = nullptr) const;
  double lak_calc_storage_change(int ilak, double stage_in, double stage0, double delt) const;
  double lak_calc_rainfall(int ilak, double stage_in) const;
  double lak_calc_runoff(int ilak) const;
  double lak_calc_inflow(int ilak) const;
  double lak_calc_mover_inflow(int ilak) const;
  double lak_calc_withdrawal(int ilak, double& avail_in) const;
  double lak_calc_evaporation(int ilak, double stage_in, double& avail_in) const;
  double lak_calc_outlet_inflow(int ilak) const;
  // Also stores SIMOUTRATE of the lake's outlets.
  double lak_calc_outlet_outflow(int ilak, double stage_in, double& avail_in);
  // The discharge of the lake's outlets as lak_calc_outlet_outflow gives it, SIMOUTRATE left
  // as it is.
  double lak_outlet_discharge(int ilak, double stage_in, double& avail_in) const;
  // The walk of both over the lake's outlets in outlet order, each taking what the ones before
  // left; each outlet's rate also goes to `rates` when given.
  double lak_outlet_walk(int ilak, double stage_in, double& avail_in, const Array1<double>* rates) const;
  // The water a lake holds and receives in the step, before rainfall and the aquifer (a steady
  // lake holds nothing to lose): FLWIN, formed alike by the stage solution and the settling.
  double lak_step_inflow(int n) const;
  // The water a steady lake's losses share: its inflows less what its lakebed takes (seep_n).
  double lak_steady_supply(int n, double seep_n) const;
  // The rate of outlet k (negative out of its lake) at the stage, with avail_in the water its
  // lake still has; 0 for an outlet into an inactive lake.
  double lak_outlet_rate(int k, double stage_in, double avail_in) const;
  double lak_get_outlet_inflow(int ilak) const;
  double lak_get_internal_outlet(int ilak) const;
  double lak_get_external_outlet(int ilak) const;
  double lak_get_internal_mover(int ilak) const;
  double lak_get_external_mover(int ilak) const;
  double lak_get_outlet_mover(int ilak) const;
  void lak_accumulate_chterm(int ilak, double rrate, double& chratin, double& chratout);
  double lak_vol2stage(int ilak, double vol) const;
  // With update false the stages stay; the terms are evaluated at them.
  void lak_solve(bool update = true);
  // After the final pass of lak_solve: shares again the water of every lake whose inflow from
  // outlets differs from the one its losses were limited with (settle.inflow_used), until no
  // outlet moves.
  void lak_settle_outlets();
  // The water available to the lake in the step at the stage (heads raised by headp).
  double lak_calc_available(int ilak, double stage_in, double& ra, double& ro, double& qinf, double& ex,
                            double headp = 0.0) const;
  double lak_calc_residual(int ilak, double stage_in, double headp = 0.0);
  // Whether the lake, at its bottom, loses in the step all the water it holds and receives
  // (flow_in: its start volume over the step, runoff, inflow, mover and outlet inflows), with
  // every loss limited to the water left as the stage solution limits it.
  bool lak_empties(int ilak, double flow_in) const;
  void lak_setup_budobj();
  void lak_fill_budobj();
  void lak_setup_stage_table();
  static double lak_interpolate(int n, const double* x, const double* y, double z);
  void lak_activate_density();
  // The buoyancy package's view of the lake's density terms.
  void buy_density_activate() override { lak_activate_density(); }
  Array2<double>& buy_density_terms() override { return denseterms; }
  void lak_calc_density_exchange(int iconn, double stage_in, double head, double cond, double botl, double& flow,
                                 double& gwfhcof, double& gwfrhs) const;

  // Rows f..l of lake n's table (l < f when it has none).
  int tab_first(int n) const { return ntabrow(n) > 0 ? ialaktab(n) : 1; }
  int tab_last(int n) const { return ntabrow(n) > 0 ? ialaktab(n + 1) - 1 : 0; }

 private:
  // Writes the connection-conductance table and the stage-volume tables (PRINT_INPUT).
  void lak_print_initial_attr(const std::vector<double>& clb, const std::vector<double>& caq);
  // Sum over the lake's outlets of SIMOUTRATE (or QTOMVR with mover): to lakes (which > 0),
  // out of the package (which < 0) or all (0).
  double lak_outlet_sum(int ilak, int which, bool mover) const;
  // Observation ID reader.
  static void lak_process_obs_id(ObserveType& obsrv, DisBaseType* dis_in, int inunitobs, int iout_in);
  // The step's value of an observation of the upper-case type at lake, outlet or connection jj.
  double lak_obs_value(const std::string& type, int jj);
};

void lak_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
