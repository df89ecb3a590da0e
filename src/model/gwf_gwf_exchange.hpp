#pragma once
// GwfExchangeType: the GWF6-GWF6 exchange between two flow models of one solution. It joins
// cells of model 1 and model 2 by connections read from its exchange file and contributes, for
// each connection i with cells n (model 1) and m (model 2), the flow (L**3/T)
//   q_i = COND(i) * (h_m - h_n)   into n (and -q_i into m)
// to both models' rows of the solution matrix, with the conductance formed by the flow
// packages' own averaging rules, plus the Newton terms and the ghost-node corrections of a GNC6
// file. Flows are signed from model 1's side: positive is water from model 2's cell into model
// 1's cell; everything written for model 2 carries the opposite sign.
//
// Owns (memory manager, under the exchange's path "GWF-GWF_<id>"): the base connection data
// (DisConnExchangeType), the scalars IPRPAK ... SATOMEGA and the arrays COND, CONDSAT, IDXGLO,
// IDXSYMGLO, SIMVALS (NEXG each); as plain members the boundary names, the exchange file name,
// its parser, the ghost-node correction, the water mover, the observation manager and the two
// flow tables.
// Borrows the two flow models: their grids, heads, IBOUND, right-hand sides, node-property-flow
// packages (cell types, conductivities, saturations), output control and budgets.
//
// Phases: gwf_gwf_cr (creation), exg_df (reads the file), numexg_ac / numexg_mc (pattern and
// matrix positions), exg_ar (checks, saturated conductances, observations), then per step exg_rp,
// numexg_ad, per outer iteration numexg_cf (rewetting) and numexg_fc (terms, Newton terms), after
// the iterations numexg_cq (before the models' flows, so that their constant heads take in the
// exchange's), numexg_cq_late (after them: the specific-discharge edges) and numexg_bd, then
// exg_ot and finally exg_da.
// The module is split by concern: gwf_gwf_exchange_input.cpp (creation and the exchange file:
// options, dimensions, exchange data, the GNC6, MVR6 and OBS6 set-up), gwf_gwf_exchange.cpp (the
// pattern, conductances, terms, flows, budget, output and release).
#include <memory>
#include <string>
#include <vector>

#include "model/dis_conn_exchange.hpp"
#include "utilities/block_parser.hpp"

namespace qv {

struct ExchangeFace;

class DisBaseType;
class GhostNodeType;
class GwfMvrType;
class GwfModelType;
class ObsType;
class ObserveType;
class TableType;

class GwfExchangeType : public DisConnExchangeType {
 public:
  GwfExchangeType();
  ~GwfExchangeType() override;

  std::string filename;    // path of the exchange file
  BlockParserType parser;  // reader of the exchange file
  GwfModelType* gwfmodel1 = nullptr;
  GwfModelType* gwfmodel2 = nullptr;
  int* iprpak = nullptr;       // IPRPAK: echo EXCHANGEDATA rows
  int* iprflow = nullptr;      // IPRFLOW: flow tables and the rate summary
  int* ipakcb = nullptr;       // IPAKCB: -1 saves flows to the models' budget files
  int* icellavg = nullptr;     // ICELLAVG: 0 harmonic, 1 logarithmic, 2 AMT-LMK
  int* ivarcv = nullptr;       // IVARCV
  int* idewatcv = nullptr;     // IDEWATCV
  int* inewton = nullptr;      // INEWTON
  int* ingnc = nullptr;        // INGNC: unit of the GNC6 file, 0 none
  int* inmvr = nullptr;        // INMVR: unit of the MVR6 file, 0 none
  int* inobs = nullptr;        // INOBS: unit of the OBS6 file, 0 none
  int* inamedbound = nullptr;  // INAMEDBOUND: BOUNDNAMES given
  double* satomega = nullptr;  // SATOMEGA: 1e-6 with NEWTON, else 0
  std::unique_ptr<GhostNodeType> gnc;
  std::unique_ptr<GwfMvrType> mvr;  // the water mover between packages of the two models
  std::unique_ptr<ObsType> obs;
  Array1<double> cond;                 // COND: conductance of the current outer iteration
  Array1<double> condsat;              // CONDSAT: saturated conductance
  Array1<int> idxglo;                  // IDXGLO: position of (row of n, column of m)
  Array1<int> idxsymglo;               // IDXSYMGLO: position of (row of m, column of n)
  Array1<double> simvals;              // SIMVALS: flow into the model-1 cell from the last flow step
  std::vector<std::string> boundname;  // NEXG names with BOUNDNAMES, else one; upper case
  std::unique_ptr<TableType> outputtab1;
  std::unique_ptr<TableType> outputtab2;

  // The phases: reading the file, checks and saturated conductances, the period's data,
  // output, release; whether a model is one of the two.
  void exg_df() override;
  void exg_ar() override;
  void exg_rp() override;
  void exg_ot() override;
  void exg_fp() override {}
  void exg_da() override;
  bool exg_connects_model(const BaseModelType& model) const override;
  // The solution's calls: pattern entries, matrix positions, advance, rewetting, terms, flows,
  // budget entries, and whether the terms make the matrix asymmetric.
  void numexg_ac(SparseMatrix& sparse) override;
  void numexg_mc(const Array1<int>& iasln, const Array1<int>& jasln) override;
  void numexg_ad() override;
  void numexg_cf(int kiter) override;
  void numexg_fc(int kiter, const Array1<int>& iasln, const Array1<double>& amatsln, const Array1<double>& rhssln,
                 int inwtflag) override;
  // SIMVALS of every connection, before the models' flows.
  void numexg_cq(int& icnvg, int isuppress_output, int isolnid) override;
  // The specific-discharge edges and FLOWJA's cell entries, after the models' flows.
  void numexg_cq_late(int& icnvg, int isuppress_output, int isolnid) override;
  void numexg_bd(int& icnvg, int isuppress_output, int isolnid) override;
  int numexg_get_iasym() override;
  // Registers the scalars (all 0) and AUXNAME; the arrays and flow tables once NEXG is read.
  void dcx_allocate_scalars() override;
  void dcx_allocate_arrays() override;

  // Newton terms of the horizontal connections whose upstream cell is convertible.
  void gwf_gwf_fn(int kiter, const Array1<int>& iasln, const Array1<double>& amatsln);
  // The blocks of the exchange file and the GNC6 and MVR6 files it names.
  void gwf_gwf_read_options(int iout);
  void gwf_gwf_read_dimensions(int iout);
  void gwf_gwf_read_data(int iout);
  void gwf_gwf_read_gnc();
  void gwf_gwf_read_mvr(int iout);
  // COND of every connection from the current heads.
  void gwf_gwf_calc_cond();
  // Rewets a dry cell of either side from the head across the connection.
  void gwf_gwf_rewet(int kiter);
  // Appends, for each connection whose cell in model m is held (IBOUND < 0), that cell and the
  // connection's flow into it (SIMVALS, negated for model 2).
  void gwf_gwf_held_faces(const GwfModelType& m, std::vector<ExchangeFace>& faces) const;
  // Flow of connection i into model 1's cell n from model 2's cell m, without the correction.
  double gwf_gwf_qcalc(int i, int n, int m);
  // The flow tables and budget-file records of both models, then the mover's records and the
  // observations' values.
  void gwf_gwf_bdsav();
  // Observations: the type, the connections they name each period, their values.
  void gwf_gwf_df_obs();
  void gwf_gwf_rp_obs();
  void gwf_gwf_bd_obs();

 private:
  // Stores the message and ends the run with the unit error of the exchange file.
  [[noreturn]] void fail(const std::string& msg);
  // The file name after FILEIN of a GNC6, MVR6 or OBS6 option (checked).
  std::string filein_name(const std::string& keyword, bool check_blank);
  // Conductivities of the two cells of connection i along its direction.
  void connection_k(int i, double& kn, double& km);
  // Flow of connection i with the ghost-node correction when there is one.
  double corrected_flow(int i);
  // Edges of the flow packages' specific-discharge calculation.
  void store_spdis_edges();
  bool arrays_ = false;  // the arrays are registered
};

// Creates exchange `id` between models m1 and m2 (positions in the simulation's model list) and
// appends it to the simulation's exchange list.
void gwf_gwf_cr(const std::string& filename, int id, int m1, int m2);

// Observation id of the exchange's "flow-ja-face" type: an exchange number or a boundary name.
void gwf_gwf_obs_id_reader(ObserveType& obsrv, DisBaseType* dis, int inunitobs, int iout);

}  // namespace qv
