#pragma once
// UzfCellGroupType: the per-cell state and calculations of the unsaturated zone of the UZF6
// package. Each cell carries infiltration from its top (CELTOP) down to the water table as
// kinematic waves, sharp fronts of water content theta carrying the Brooks-Corey flux
// q = VKS * ((theta - THTR) / (THTS - THTR))**EPS (L/T). Per time step a cell takes an
// infiltration rate (L/T) and the head of its model cell and gives: the accepted and rejected
// infiltration (L/T), groundwater seepage to land surface (L3/T), the recharge that reaches
// the water table (TOTFLUX, a depth), the water passed to the cell below (L/T), the change of
// unsaturated storage and the evapotranspiration taken from the unsaturated zone (ETACT, a
// depth) and from groundwater (GWET, L3/T).
//
// Owns every array below, one entry per cell (the four wave arrays NWAV x cells): registered
// with the memory manager under their member names and the given path when a memory path is
// given, plain storage unknown to any registry otherwise. Borrows nothing; reads DELT and
// ITMUNI of the time discretization.
//
// Used only by the UZF package: it creates a memory-managed group of all its cells and a plain
// one-cell work group, feeds them with the setters, solves each cell with uzc_solve (trial
// solutions leave the waves as they were; the one non-trial solution of a step keeps them and
// moves them to the new water table) and releases them with uzc_da.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/memory/array_views.hpp"

namespace qv {

// Flux below which a change of the surface flux is not a new wave, in model length per model
// time: 1e-9 * 3.2808398544653277 per day, scaled to the time unit (ITMUNI 1 seconds,
// 2 minutes, 3 hours, 5 years; any other code counts as days).
double uzc_flux_tolerance(int itmuni);

// Speed of the front between a wave a and a wave b (L/T), at least 1e-30.
double uzc_calc_celerity(double theta_a, double theta_b, double flux_a, double flux_b, double thts, double thtr,
                         double eps, double vks);

class UzfCellGroupType {
 public:
  // A plain group's views refer into its own storage: it moves, it is not copied.
  UzfCellGroupType() = default;
  UzfCellGroupType(const UzfCellGroupType&) = delete;
  UzfCellGroupType& operator=(const UzfCellGroupType&) = delete;
  UzfCellGroupType(UzfCellGroupType&&) = default;
  UzfCellGroupType& operator=(UzfCellGroupType&&) = default;

  int memory_managed = 0;       // 1 when the arrays are registered with the memory manager
  Array1<double> thtr;          // THTR: residual water content
  Array1<double> thts;          // THTS: saturated water content
  Array1<double> thti;          // THTI: initial water content
  Array1<double> eps;           // EPS: Brooks-Corey exponent
  Array1<double> extwc;         // EXTWC: extinction water content of unsaturated-zone ET
  Array1<double> ha;            // HA: air-entry pressure head (L)
  Array1<double> hroot;         // HROOT: root pressure head (L)
  Array1<double> rootact;       // ROOTACT: root activity
  Array1<double> etact;         // ETACT: unsaturated-zone ET of the step (L)
  Array2<double> uzspst;        // UZSPST (wave, cell): speed of each front (L/T)
  Array2<double> uzthst;        // UZTHST (wave, cell): water content above each front
  Array2<double> uzflst;        // UZFLST (wave, cell): flux carried by each wave (L/T)
  Array2<double> uzdpst;        // UZDPST (wave, cell): depth of each front below CELTOP (L)
  Array1<int> nwavst;           // NWAVST: waves in use
  Array1<double> totflux;       // TOTFLUX: water that reached the water table in the step (L)
  Array1<int> nwav;             // NWAV: wave capacity of the cell
  Array1<int> ntrail;           // NTRAIL: trailing waves per wave set
  Array1<double> sinf;          // SINF: specified infiltration rate (L/T)
  Array1<double> finf;          // FINF: infiltration rate applied to the cell (L/T)
  Array1<double> pet;           // PET: potential ET rate available to the cell (L/T)
  Array1<double> petmax;        // PETMAX: potential ET rate of the land cell of the column (L/T)
  Array1<double> extdp;         // EXTDP: ET extinction depth below land surface (L)
  Array1<double> extdpuz;       // EXTDPUZ: part of the extinction depth inside the cell (L)
  Array1<double> finf_rej;      // FINF_REJ: rejected infiltration rate (L/T)
  Array1<double> gwet;          // GWET: groundwater ET rate (L3/T)
  Array1<double> uzfarea;       // UZFAREA: area of the UZF cell (L2)
  Array1<double> cellarea;      // CELLAREA: plan area of the model cell (L2)
  Array1<double> celtop;        // CELTOP: top of the UZF cell (L)
  Array1<double> celbot;        // CELBOT: bottom of the model cell (L)
  Array1<double> landtop;       // LANDTOP: land-surface elevation of the column (L)
  Array1<double> watab;         // WATAB: water table of the current solution (L)
  Array1<double> watabold;      // WATABOLD: water table at the end of the previous step (L)
  Array1<double> vks;           // VKS: vertical saturated conductivity (L/T)
  Array1<double> surfdep;       // SURFDEP: surface depression depth (L)
  Array1<double> surflux;       // SURFLUX: infiltration entering the top of the cell (L/T)
  Array1<double> surfluxbelow;  // SURFLUXBELOW: rate passed to the cell below (L/T)
  Array1<double> surfseep;      // SURFSEEP: groundwater seepage to land surface (L3/T)
  Array1<double> gwpet;         // GWPET: potential ET rate left for groundwater (L/T)
  Array1<int> landflag;         // LANDFLAG: 1 at land surface, 0 below another UZF cell
  Array1<int> ivertcon;         // IVERTCON: UZF cell directly below, 0 when none

  // Creation and release. With a memory path every array is registered under it.
  void uzc_init(int ncells, int nwav_in, std::optional<std::string_view> memory_path);
  void uzc_da();

  // Per-cell set-up.
  void uzc_set_data(int icell, double area, double top, double bottom, double surfdep_in, double vks_in, double thtr_in,
                    double thts_in, double thti_in, double eps_in, int ntrail_in, int landflag_in, int ivertcon_in);
  void uzc_set_watab(int icell, double head);
  double uzc_set_area_mult(int icell, double multiplier);
  void uzc_set_finf(int icell, double finf_in);
  void uzc_set_pet_extdp(int icell, int ivc, double pet_in, double extdp_in);
  void uzc_set_extwc(int icell, int ivc, double extwc_in);
  void uzc_set_root_params(int icell, int ivc, double ha_in, double hroot_in, double rootact_in);
  void uzc_zero_surfseep(int icell);

  // Copies of wave entries between (or within) groups; see the definitions for the order.
  void uzc_copy_wave_range(const UzfCellGroupType& source, int icell, int source_cell, int shift, int first, int last,
                           int step);
  // Entries 1 to n in order.
  void uzc_copy_waves(const UzfCellGroupType& source, int icell, int source_cell, int shift, int n) {
    uzc_copy_wave_range(source, icell, source_cell, shift, 1, n, 1);
  }

  // Kinematic-wave routing.
  void uzc_init_waves(int icell);
  void uzc_route_waves(double& recharge_depth, double delt, int ietflag, int icell, int& ierr);
  void uzc_kinematic_wave_step(double thickness_new, double thickness_old, double delt, int ietflag, int icell,
                               int& ierr);
  void uzc_make_trailing_waves(int icell, int& ierr);
  void uzc_route_fronts(double& time, int& single_wave, int trailed, double& bottom_theta, double& bottom_flux,
                        double flux_change, double flux_tol, double delt, int icell);
  void uzc_update_waves_watab(int icell, double delt, int issflag, int no_unsat);

  // The cell solution. The four trailing outputs are written only when given (non-null).
  void uzc_solve(UzfCellGroupType& work, int ivc, int icell, double& recharge_depth, int ietflag, int issflag,
                 int iseepflag, double head, double mover_inflow, int& ierr, bool trial, double* qterm,
                 double* hcofterm, double* deriv, double* watcont);
  void uzc_reject_infiltration(int icell, double& deriv, double head, double& qterm, double& hcofterm,
                               double& surflux_out);
  void uzc_groundwater_seepage(int icell, double& deriv, double& factor, double head, double& qterm, double& hcofterm,
                               double& seep);
  void uzc_pass_flow_below(int icell, int ivc, double head, double& rate, double& hcofterm, double& deriv, double delt);
  double uzc_calc_unsat_storage(int icell, double& depth) const;
  void uzc_calc_watab_rise_storage(int icell, double& recharge_depth) const;
  double uzc_get_water_content_at_depth(int icell, double depth) const;
  double uzc_get_avg_water_content(int icell) const;

  // Evapotranspiration.
  void uzc_unsat_et(int icell, double delt, int ietflag, int& ierr);
  double uzc_calc_capillary_head(int icell, double theta) const;
  double uzc_calc_root_et_rate(int icell, double factor, double flux, double head) const;
  double uzc_calc_gwpet(int icell);
  void uzc_gwet(int igwetflag, int icell, double head, double& rhs, double& hcof, double& deriv);
  void uzc_pass_pet_below(int icell, int ivc);

 private:
  // Calls f(name, array) for every array in the order of registration.
  template <class F>
  void for_each_array(F&& f);
  // Brooks-Corey flux of water content theta in a cell.
  double bc_flux(int icell, double theta) const;
  // The water content at a depth of the cell's profile as the waves define it.
  double profile_water_content(int icell, double depth) const;

  std::string memory_path_;
  // Plain storage of a group without a memory path.
  std::vector<double> plain_dbl_;
  std::vector<int> plain_int_;
  // Work arrays of uzc_route_fronts, kept between calls.
  std::vector<double> meet_;
  std::vector<int> mark_;
};

}  // namespace qv
