#pragma once
// MawType (MAW6): multi-aquifer wells, each with a head of its own solved with the aquifer (one
// extra row of the model per well, after the cells), joined to the cells its screen crosses by
// connections (one bound per connection, well by well). Connection j of well n carries
// Q = C * sat * (h_cell - h_well) (L3/T, positive from the cell into the well), with the
// saturated conductance C given (SPECIFIED) or computed once from the cell's transmissivity and
// the well radius (THIEM, SKIN, CUMULATIVE, MEAN).
//
// Owns (memory manager, under the package's memory path): the well scalars (IPRHED, IHEADOUT,
// IBUDGETOUT, CBCAUXITEMS, IFLOWINGWELLS, IMAWISS, IMAWISSOPT, NMAWWELLS, CHECK_ATTR,
// ISHUTOFFCNT, IEFFRADOPT, IOUTREDFLOWCSV, SATOMEGA, THETA, KAPPA, IDENSE, CORRECT_FLOW), the
// per-well input and state arrays, the per-connection geometry (IMAP, GWFNODES, SRADIUS, HK,
// SATCOND, SIMCOND, TOPSCRN, BOTSCRN, QLEAK), QAUXCBC and DENSETERMS. Borrows the model's ISS,
// the wells' slice of the model's IBOUND and solution vector (registered as HEAD) and, while
// the initial attributes are computed, the NPF package's K11, K22, IK22 and SAT.
//
// Phases: creation (maw_cr), define (the base reads OPTIONS through bnd_options, then
// bnd_read_dimensions reads DIMENSIONS, PACKAGEDATA and CONNECTIONDATA), bnd_set_pointers (the
// wells' slices), allocate-and-read (bnd_ar: arrays, initial attributes, conductances),
// bnd_rp per stress period, bnd_ac / bnd_mc (the wells' rows), bnd_ad per step, bnd_cf /
// bnd_fc / bnd_fn per outer iteration, bnd_nur. maw_activate_density is called by the buoyancy package.
//
// Files: gwf_maw.cpp (core), gwf_maw_input.cpp, gwf_maw_period.cpp, gwf_maw_solve.cpp,
// gwf_maw_budget.cpp, gwf_maw_obs.cpp.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "flow/advanced/gwf_adv_package.hpp"
#include "flow/buy_density_terms.hpp"

namespace qv {

class MawType : public AdvancedPackageType, public BuyDensityTermsUser {
 public:
  // Scalars.
  bool* correct_flow = nullptr;   // CORRECT_FLOW: FLOW_CORRECTION
  int* iprhed = nullptr;          // IPRHED: PRINT_HEAD
  int* iheadout = nullptr;        // IHEADOUT: unit of the binary head file
  int* iflowingwells = nullptr;   // IFLOWINGWELLS: 1 simulated, -1 data without the option
  int* imawiss = nullptr;         // IMAWISS: 1 while well storage is not simulated
  int* imawissopt = nullptr;      // IMAWISSOPT: NO_WELL_STORAGE
  int* nmawwells = nullptr;       // NMAWWELLS
  int* check_attr = nullptr;      // CHECK_ATTR
  int* ishutoffcnt = nullptr;     // ISHUTOFFCNT
  int* ieffradopt = nullptr;      // IEFFRADOPT
  int* ioutredflowcsv = nullptr;  // IOUTREDFLOWCSV: unit of the rate-reduction file
  double* satomega = nullptr;     // SATOMEGA
  double* theta = nullptr;        // THETA: SHUTDOWN_THETA
  double* kappa = nullptr;        // KAPPA: SHUTDOWN_KAPPA
  int* idense = nullptr;          // IDENSE

  // Per well (NMAWWELLS; IACONN NMAWWELLS + 1).
  std::vector<std::string> status;    // "ACTIVE", "INACTIVE" or "CONSTANT", 0-based
  std::vector<std::string> cmawname;  // 40 characters, 0-based
  Array1<int> ngwfnodes, ieqn, ishutoff, ifwdischarge, iaconn;
  Array1<double> strt, radius, area, pumpelev, bot, ratesim, reduction_length, fwelev, fwconds, fwrlen, fwcondsim, xsto,
      xoldsto, shutoffmin, shutoffmax, shutofflevel, shutoffweight, shutoffdq, shutoffqold, rate, well_head, dbuff, qfw,
      qout, qsto, qconst, xoldpak;
  Array2<double> mauxvar;  // MAUXVAR (max(NAUX, 1) x NMAWWELLS)

  // Per connection (MAXBOUND).
  Array1<int> imap, gwfnodes;
  Array1<double> sradius, hk, satcond, simcond, topscrn, botscrn, qleak;

  Array2<double> denseterms;  // DENSETERMS (3 x MAXBOUND once active)

  // Output objects.
  std::unique_ptr<TableType> head_table;

  // Matrix positions (bnd_mc): the well's row, and per connection the well row's diagonal and
  // cell column, the cell row's diagonal and well column.
  Array1<int> idxlocnode, idxdglo, idxoffdglo, idxsymdglo, idxsymoffdglo;

  // The wells' slices of the model's IBOUND and solution vector.
  Array1<int> well_ibound;
  Array1<double> head;

  // Pointers into the flow model.
  Array1<double> k11, k22, sat;
  int* ik22 = nullptr;

  // ---- phases replaced ----
  PackageScalars npkg_scalars() override;
  void bnd_ar() override;
  void bnd_rp() override;
  void bnd_da() override;
  void bnd_read_dimensions() override;
  void bnd_read_initial_attr() override;
  void bnd_options(const std::string& option, bool& found) override;
  std::vector<std::string> bnd_option_words() const override;
  void bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                        const Array1<double>& xold_model, const Array1<double>& flowja_model) override;
  void bnd_define_listlabel() override;
  void bnd_ac(int moffset, SparseMatrix& sparse) override;
  void bnd_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln) override;
  void bnd_ad() override;
  void bnd_cf(bool reset_mover) override;
  void bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
              const Array1<double>& amatsln) override;
  void bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) override;
  void bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun) override;
  void bnd_ot_dv(int idvsave, int idvprint) override;
  // The observation step also writes the rate-reduction file's rows.
  void bnd_df_obs() override;
  void bnd_rp_obs() override;
  void bnd_bd_obs() override;
  // The step's value of an observation of the upper-case type at well or connection jj.
  double maw_obs_value(const std::string& type, int jj);
  static void maw_process_obs_id(ObserveType& obsrv, DisBaseType* dis_in, int inunitobs, int iout_in);
  void bnd_nur(int neqpak, const Array1<double>& x, const Array1<double>& xtemp, const Array1<double>& dx,
               int& inewtonur, double& dxmax, int& locmax) override;

  // ---- own operations ----
  void maw_allocate_well_arrays();
  void maw_allocate_arrays();
  void maw_read_wells();
  void maw_read_well_connections();
  void maw_check_attributes();
  void maw_set_stressperiod(int n, int& ibotcnt);
  void maw_check_duplicate_value(int n, std::string_view keyword, std::string_view message);
  void maw_calc_satcond(int n, int j, int node);
  double maw_calc_conn_saturation(int n, int j, int node) const;
  // The terms of connection j of well n at the current heads; with term2 the Newton form.
  void maw_calc_conn_exchange(int n, int j, int& icflow, double& cmaw, double& cterm, double& term, double& flow,
                              double* term2 = nullptr) const;
  void maw_calc_density_exchange(int jpos, double hmaw, double hgwf, double cond, double bmaw, double& flow,
                                 double& hcofterm, double& rhsterm) const;
  // The acting rate of well n at well head hmaw (advances the head-limit damping state).
  double maw_calc_rate_reduction(int n, double hmaw);
  // Net inflow to well n with its head at the head limit.
  double maw_calc_available_flow(int n);
  void maw_update_well_terms();
  void maw_setup_budobj();
  void maw_fill_budobj();
  void maw_setup_head_table();
  void maw_write_redflow_csv();
  void maw_activate_density();
  void buy_density_activate() override { maw_activate_density(); }
  Array2<double>& buy_density_terms() override { return denseterms; }
  int maw_get_conn_index(int n, int j) const { return iaconn(n) + j - 1; }
  int maw_get_conn_node(int n, int j) const { return gwfnodes(maw_get_conn_index(n, j)); }

 private:
  void maw_open_redflow_csv(const std::string& fname);
  void maw_print_static_tables();
  void maw_print_period_tables();
  bool warned_flowing_ = false;
  bool head_limit_warned_ = false;
};

void maw_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname);

}  // namespace qv
