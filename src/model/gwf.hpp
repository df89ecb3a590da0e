#pragma once
// GwfModelType: the groundwater-flow model (GWF6). It solves for the head of every cell of its
// grid: its rows hold the terms of its built-in packages (node-property flow, storage,
// buoyancy, compaction, barriers, ghost nodes, the water mover) and of its stress packages
// (boundary and advanced packages, with the extra equations of the latter after the cells).
//
// Owns: its grid, the built-in packages (created whether or not the name file lists them; a
// phase calls a package only when its input unit is above 0), its budget, its stress packages
// (kept in the package list in the order of the package-type table, within a type in name-file
// order), the registered scalars INIC, INOC, INNPF, INBUY, INSTO, INCSUB, INMVR, INHFB, INGNC,
// INOBS, ISS, INEWTONUR under the model's memory path. Borrows the solution's vectors (model
// base).
//
// Packages are made by the model's package factory: one table from package type to creator.
// The model calls its built-in packages' operations directly and its stress packages through
// the virtual phases of BndType: a stress package is added by giving it a creator; a built-in
// package by its field, its creator, its unit in the model's definition (gwf_create) and its
// calls in the phases.
//
// Phases: creation (gwf_cr), define, add and map connections, allocate and read, read and
// prepare, advance, calculate and fill coefficients, pseudo-transient continuation,
// convergence check, Newton under-relaxation, flows, budget, output, final processing,
// deallocation.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/numerical_model.hpp"

namespace qv {

class GwfModelType;
class GwfExchangeType;
struct ExchangeFace;
class GwfIcType;
class GwfNpfType;
class Xt3dType;
class GwfBuyType;
class GwfStoType;
class GwfCsubType;
class GwfOcType;
class GhostNodeType;
class GwfHfbType;
class GwfMvrType;
class GwfObsType;

using GwfPackageEntry = PackageEntry<GwfModelType>;
using GwfPackageFactory = PackageFactory<GwfModelType>;
GwfPackageEntry gwf_stress_entry(StressCreator create);

// The program's table (filled by gwf_package_factory_fill on first use); configuration, not
// run state: run_state_reset leaves it alone.
GwfPackageFactory& gwf_package_factory();
// Lists every package type of the flow model once, in the order of the package-type table.
void gwf_package_factory_fill(GwfPackageFactory& f);

// The 100 package-type codes of the name file's unit table (5 characters, blank rows blank).
const std::vector<std::string>& gwf_package_types();

// Creates one flow model from its name file, appends it to the simulation's model list and
// leaves it with its grid and all its packages created.
void gwf_cr(const std::string& filename, int id, const std::string& modelname);

class GwfModelType : public NumericalModelType {
 public:
  GwfModelType();
  ~GwfModelType() override;

  // Built-in packages (the full-tensor formulation comes with node-property flow).
  std::unique_ptr<GwfIcType> ic;
  std::unique_ptr<GwfNpfType> npf;
  std::unique_ptr<Xt3dType> xt3d;
  std::unique_ptr<GwfBuyType> buy;
  std::unique_ptr<GwfStoType> sto;
  std::unique_ptr<GwfCsubType> csub;
  std::unique_ptr<GwfOcType> oc;
  std::unique_ptr<GhostNodeType> gnc;
  std::unique_ptr<GwfHfbType> hfb;
  std::unique_ptr<GwfMvrType> mvr;
  std::unique_ptr<GwfObsType> obs;

  int* inic = nullptr;       // INIC: unit of the IC6 file, 0 when absent
  int* inoc = nullptr;       // INOC
  int* innpf = nullptr;      // INNPF
  int* inbuy = nullptr;      // INBUY
  int* insto = nullptr;      // INSTO
  int* incsub = nullptr;     // INCSUB
  int* inmvr = nullptr;      // INMVR
  int* inhfb = nullptr;      // INHFB
  int* ingnc = nullptr;      // INGNC
  int* inobs = nullptr;      // INOBS
  int* iss = nullptr;        // ISS: 1 steady state (set by storage)
  int* inewtonur = nullptr;  // INEWTONUR: Newton under-relaxation asked for

  // The exchanges that join the model to another flow model (each notes itself when it is
  // defined), and the flows across them into the model's held cells, sorted by cell: a
  // constant head supplies what crosses the exchange too (gwf_exchange_faces, in the flows).
  std::vector<GwfExchangeType*> exchanges;
  std::vector<ExchangeFace> exchange_faces;

  // Run-driver phases.
  void model_df() override;
  void model_ar() override;
  void model_rp() override;
  void model_ot() override;
  void model_fp() override;
  void model_da() override;
  // The base's scalars, then the package units, ISS (1) and INEWTONUR.
  void model_allocate_scalars(std::string_view modelname) override;

  // Solution phases.
  void nummodel_ac(SparseMatrix& sparse) override;
  void nummodel_mc(const Array1<int>& iasln, const Array1<int>& jasln) override;
  void nummodel_ad() override;
  void nummodel_cf(int kiter) override;
  // Fills the package terms, then the Newton terms.
  void nummodel_fc(int kiter, const Array1<double>& amatsln, int njasln, int inwtflag) override;
  void nummodel_ptcchk(int& iptc) override;
  void nummodel_ptc(int kiter, int neqsln, int njasln, const Array1<int>& iasln, const Array1<int>& jasln,
                    const Array1<double>& xsln, const Array1<double>& rhssln, const Array1<double>& amatsln, int& iptc,
                    double& ptcf) override;
  void nummodel_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak,
                   double& dpak) override;
  void nummodel_nur(int neqmod, const Array1<double>& xmod, const Array1<double>& xtemp, const Array1<double>& dx,
                    int& inewtonur_flag, double& dxmax, int& locmax) override;
  void nummodel_cq(int icnvg_in, int isuppress_output) override;
  void nummodel_bd(int icnvg_in, int isuppress_output) override;
  void nummodel_bdentry(double ratin, double ratout, std::string_view budtxt, std::string_view rowlabel) override;
  int nummodel_get_iasym() override;

  // NEWTON [UNDER_RELAXATION].
  bool nummodel_namefile_option(const std::string& key, const std::vector<std::string>& words) override;
  std::vector<std::string> nummodel_namefile_option_words() const override;

  // Output steps: observations, flows, dependent variables, budget tables.
  void gwf_bd_obs();
  void gwf_ot_flow(int icbcfl, int ibudfl, int icbcun);
  void gwf_ot_dv(int idvsave, int idvprint, int& ipflag);
  void gwf_ot_bdsummary(int ibudfl, int& ipflag);
  // The table of built-in packages (builtin_rows), once they are all created.
  void gwf_set_builtin_rows();
  // BUY's adjustment `adjust` of the stress package p, when the model has BUY.
  void gwf_buy_bnd(BndType& p, void (GwfBuyType::*adjust)(BndType&, const Array1<double>&));

  // Gathers exchange_faces from the exchanges' flows of the step, which the solution has the
  // exchanges calculate before the models' flows.
  void gwf_exchange_faces();

  // Creation steps of gwf_cr after the model joined the model list.
  void gwf_create(const std::string& filename_in, int id_in, const std::string& modelname);

 private:
  int nodes() const;
};

}  // namespace qv
