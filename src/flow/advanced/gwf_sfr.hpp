#pragma once
// SfrType (SFR6): a network of stream reaches routed inside the package. Every reach is a
// rectangular channel (WIDTH x LENGTH, L) on a streambed (STRTOP, BTHICK, HK); its depth is
// solved by Manning's equation for the water it receives (upstream reaches, INFLOW, RAIN and
// EVAP per unit area, RUNOFF, the mover, L3/T) less its loss through the streambed to one aquifer
// cell. The aquifer sees one coefficient pair per reach, HCOF (L2/T) and RHS (L3/T): the loss
// into the cell is HCOF * h - RHS, either head-dependent (cond * (h - stage)) or, once the head
// is below the streambed bottom or the loss is limited by the sources, a fixed rate.
//
// Owns (memory manager, under the package's path): the scalars IPRHED, ISTAGEOUT, IBUDGETOUT,
// IPAKCSV, IDIVERSIONS, MAXSFRPICARD, MAXSFRIT, BDITEMS, CBCAUXITEMS, UNITCONV, DMAXCHG, DEPS,
// NCONN, ICHECK, ICONVCHK, IDENSE, IANYNONE; the per-reach arrays (SFRNAME, IBOUNDPAK, IGWFNODE,
// IGWFTOPNODE, geometry, period values, state), the compressed reach rows IA, JA, IDIR, IDIV,
// QCONN, the diversion arrays IADIV, DIVREACH, DIVFLOW, DIVQ, and QAUXCBC, DENSETERMS, DBUFF.
// Not registered: the diversion priority words and the package-convergence table. Borrows the
// model's ISS and, through the base, IBOUND, X and the NPF cell types.
//
// Phases: define (options, dimensions, PACKAGEDATA, CONNECTIONDATA, DIVERSIONS), ar, rp (PERIOD
// blocks and the upstream-fraction check), ad, cf (each reach's cell), fc (Picard sweeps of
// the reach solution, then the matrix), fn (numerical derivative of each reach's loss), cc (stage
// and inflow changes), da. sfr_activate_density is called by the buoyancy package.
//
// Files: gwf_sfr.cpp (core), gwf_sfr_input.cpp, gwf_sfr_period.cpp, gwf_sfr_solve.cpp,
// gwf_sfr_budget.cpp, gwf_sfr_obs.cpp.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flow/advanced/gwf_adv_package.hpp"
#include "flow/buy_density_terms.hpp"

namespace qv {

class SfrType : public AdvancedPackageType, public BuyDensityTermsUser {
 public:
  // Package scalars.
  int* iprhed = nullptr;        // IPRHED: 1 with PRINT_STAGE
  int* istageout = nullptr;     // ISTAGEOUT: unit of the binary stage file, 0 none
  int* ipakcsv = nullptr;       // IPAKCSV: unit of the package-convergence file, 0 none
  int* idiversions = nullptr;   // IDIVERSIONS: 1 once a reach has diversions
  int* maxsfrpicard = nullptr;  // MAXSFRPICARD: Picard sweeps per fill
  int* maxsfrit = nullptr;      // MAXSFRIT: iterations of one reach solution
  int* bditems = nullptr;       // BDITEMS
  double* unitconv = nullptr;   // UNITCONV: constant of Manning's equation
  double* dmaxchg = nullptr;    // DMAXCHG: depth closure, L
  double* deps = nullptr;       // DEPS: 0.999 * DMAXCHG
  int* nconn = nullptr;         // NCONN: sum of NCONNREACH as read
  int* icheck = nullptr;        // ICHECK: 0 skips the streambed-bottom check
  int* iconvchk = nullptr;      // ICONVCHK: 0 skips the final convergence check
  int* idense = nullptr;        // IDENSE: 1 once density terms are on
  int* ianynone = nullptr;      // IANYNONE: reaches read without an active cell

  // Per reach (NREACHES).
  Array1<std::string> sfrname;  // SFRNAME (40 characters)
  Array1<int> iboundpak;        // IBOUNDPAK: 1 active, 0 inactive, -1 simple
  Array1<int> igwfnode;         // IGWFNODE: cell of the current outer iteration, <= 0 none
  Array1<int> igwftopnode;      // IGWFTOPNODE: cell given in PACKAGEDATA
  Array1<double> length;        // LENGTH
  Array1<double> width;         // WIDTH
  Array1<double> strtop;        // STRTOP: streambed top
  Array1<double> bthick;        // BTHICK: streambed thickness
  Array1<double> hk;            // HK: streambed conductivity
  Array1<double> slope;         // SLOPE
  Array1<int> nconnreach;       // NCONNREACH
  Array1<double> ustrf;         // USTRF: upstream fraction
  Array1<double> ftotnd;        // FTOTND: sum of USTRF of the ordinary downstream reaches
  Array1<int> ndiv;             // NDIV
  Array1<double> usflow;        // USFLOW: inflow from upstream reaches
  Array1<double> dsflow;        // DSFLOW: outflow before diversions and mover
  Array1<double> depth;         // DEPTH
  Array1<double> stage;         // STAGE
  Array1<double> gwflow;        // GWFLOW: loss to the aquifer
  Array1<double> simevap;       // SIMEVAP
  Array1<double> simrunoff;     // SIMRUNOFF
  Array1<double> stage0;        // STAGE0: stage at the start of the fill
  Array1<double> usflow0;       // USFLOW0: upstream inflow at the start of the fill
  Array1<double> rough;         // ROUGH: Manning's roughness
  Array1<double> rain;          // RAIN: per unit area, L/T
  Array1<double> evap;          // EVAP: per unit area, L/T
  Array1<double> inflow;        // INFLOW
  Array1<double> runoff;        // RUNOFF
  Array1<double> sstage;        // SSTAGE: stage of a simple reach
  Array2<double> rauxvar;       // RAUXVAR (NAUX x NREACHES)
  Array1<double> qoutflow;      // QOUTFLOW
  Array1<double> qextoutflow;   // QEXTOUTFLOW
  Array1<double> dbuff;         // DBUFF: stage records (NREACHES with STAGE FILEOUT)
  // Reach connections.
  Array1<int> ia;        // IA (NREACHES + 1)
  Array1<int> ja;        // JA: first entry of a row is the reach itself
  Array1<int> idir;      // IDIR: +1 upstream, -1 downstream, 0 own entry
  Array1<int> idiv;      // IDIV: diversion feeding the connected reach, 0 none
  Array1<double> qconn;  // QCONN: flow sent along a downstream position
  // Diversions.
  Array1<int> iadiv;                            // IADIV (NREACHES + 1)
  Array1<int> divreach;                         // DIVREACH: target reach
  std::vector<std::string> diversion_priority;  // "UPTO", "THRESHOLD", "FRACTION" or "EXCESS"
  Array1<double> divflow;                       // DIVFLOW: rate or fraction of the period
  Array1<double> divq;                          // DIVQ: flow diverted
  // Budget and density.
  Array2<double> denseterms;  // DENSETERMS (3 x NREACHES once activated)

  std::unique_ptr<TableType> stage_table;
  std::unique_ptr<TableType> convergence_table;

  // Creation and allocation.
  PackageScalars npkg_scalars() override;
  void sfr_allocate_arrays();
  // Define-phase input.
  void bnd_options(const std::string& option, bool& found) override;
  std::vector<std::string> bnd_option_words() const override;
  void bnd_read_dimensions() override;
  void sfr_read_packagedata();
  void sfr_read_connectiondata();
  void sfr_read_diversions();
  void sfr_setup_budobj();
  void sfr_setup_stage_table();
  // Allocate and read, with the static checks.
  void bnd_ar() override;
  void sfr_check_reaches();
  // Refuses a loop of downstream connections.
  void sfr_check_loops();
  void sfr_check_connections();
  void sfr_check_diversions();
  // Stress periods and time steps.
  void bnd_rp() override;
  void sfr_set_stressperiod(int n, int& check_fractions);
  void sfr_check_ustrf();
  void bnd_ad() override;
  void bnd_cf(bool reset_mover) override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia_model, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia_model, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak, double& dpak) override;
  void bnd_da() override;
  void sfr_activate_density();
  // The buoyancy package's view of the stream's density terms.
  void buy_density_activate() override { sfr_activate_density(); }
  Array2<double>& buy_density_terms() override { return denseterms; }
  // Flows, budget object and output.
  void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) override;
  void sfr_fill_budobj();
  void bnd_ot_package_flows(int icbcfl, int ibudfl) override;
  void bnd_ot_dv(int idvsave, int idvprint) override;
  // Observations.
  void bnd_df_obs() override;
  void bnd_rp_obs() override;
  void bnd_bd_obs() override;
  // The step's value of an observation of the upper-case type at reach n.
  double sfr_obs_value(const std::string& type, int n);

  // The reach solution and routing.
  void sfr_solve_reach(int n, double h, double& hcof_out, double& rhs_out, bool update = true);
  void sfr_route_downstream(int n, double& qd, double qgwf);
  void sfr_calc_diversion(int n, int i, double& qd, double& qdiv);
  // Per-reach flow terms.
  void sfr_calc_manning_flow(int n, double d, double& qman) const;
  void sfr_calc_manning_depth(int n, double q, double& d) const;
  void sfr_calc_streambed_cond(int n, double& cond) const;
  void sfr_calc_gwf_exchange(int n, double d, double h, double& qgwf, double* gwfhcof = nullptr,
                             double* gwfrhs = nullptr) const;
  void sfr_calc_density_exchange(int n, double stage_in, double h, double cond, double tp, double& qgwf,
                                 double& gwfhcof, double& gwfrhs) const;
  void sfr_calc_sources(int n, double d, double& qsrc) const;
  void sfr_calc_downstream_flow(int n, double d, double h, double& qgwf, double& qd) const;
  // Geometry of the rectangular channel.
  double sfr_calc_area(int n, double d) const;
  double sfr_calc_perimeter(int n) const;
  double sfr_calc_surface_area(int n) const;
  double sfr_calc_wetted_top_width(int n, double d) const;
  double sfr_calc_wetted_surface_area(int n, double d) const;

 private:
  // The steps of the reach solution. The upstream inflow: what the upstream reaches routed to n.
  double sfr_upstream_inflow(int n) const;
  // The mid-reach flow (half the distributed gains and losses) with qc the sum of the sources,
  // after the negative-sum cut; stores the evaporation and runoff taken.
  double sfr_mid_reach_flow(int n, double qu, double& qc);
  // The starting depth: the Manning depth of qmp, or a simple reach's specified stage.
  double sfr_start_depth(int n, double qmp);
  // The depth at which the Manning flow carries qmp less half the loss to the aquifer (head h):
  // true with depth df and loss on convergence; otherwise df is the last trial depth and loss is
  // left as it was.
  bool sfr_search_depth(int n, double h, double d0, double qmp, double qsrc, double& df, double& loss) const;
  // The coefficient pair handed to the cell for loss at depth df: fixed below the streambed or
  // where the sources limit the loss, else the head-dependent exchange.
  void sfr_reach_coefficients(int n, double df, double h, double loss, double qsrc, double& hcof_out,
                              double& rhs_out) const;
  // Water the mover delivered to reach n in this outer iteration (0 without the mover).
  double mover_inflow(int n) const;
  // Water the mover took from reach n (0 without the mover).
  double mover_outflow(int n) const;
  // Range check of the FRACTION diversion at position j: stores the error when outside 0..1.
  void check_fraction_value(int j);
  // Warning of a reach solution that ran out of iterations, once per reach and step.
  void warn_not_converged(int n);
  std::vector<long long> warned_step_;  // per reach: the step last warned about
};

// The ID reader of the stream observations: a reach number, or a boundary name (NodeNumber -9).
void sfr_process_obs_id(ObserveType& obsrv, DisBaseType* dis, int inunitobs, int iout);

void sfr_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
