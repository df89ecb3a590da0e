#pragma once
// GwtModelType: the groundwater-transport model (GWT6). It solves for one solute concentration
// per cell of its grid (M/L**3), as one block of rows of the numerical solution that holds it.
// It carries no flow equation: every water flow reaches it through its flow-model interface,
// linked to a flow model of the same run by a GWF6-GWT6 exchange. Its rows are linear in the
// concentrations: it adds no Newton terms and no convergence test of its own (the transport
// mover forces a second outer iteration while the flow model moves water).
//
// Owns: its grid, its mass budget ("MASS", "M"), its single-instance packages (initial
// concentrations, flow-model interface, mobile storage and transfer, advection, dispersion, source-sink
// mixing, transport mover, output control, observations;
// created whether or not the name file lists them, and called only when their unit is above 0,
// the flow-model interface always), its stress packages (in the order of the package-type
// table, within a type in name-file order) and the registered unit scalars INIC, INFMI, INMVT,
// INMST, INADV, INDSP, INSSM, INOC, INOBS under the model's memory path. Borrows the solution's
// vectors (model base).
//
// Packages are made by the model's package factory: one table from package type to creator,
// listing every type once. A type without a creator is not built: a name file that lists it
// ends the run with an input error naming the name file.
//
// Phases: creation (gwt_cr), define, add and map connections, allocate and read, read and
// prepare, advance, calculate and fill coefficients, convergence check, flows, budget, output
// (observations, flows, concentrations, budget tables), deallocation.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/numerical_model.hpp"
#include "transport/gwt_kept_fill.hpp"

namespace qv {

class GwtModelType;
class GwtIcType;
class GwtFmiType;
class GwtMstType;
class GwtAdvType;
class GwtDspType;
class GwtSsmType;
class GwtMvtType;
class GwtOcType;
class GwtObsType;

using GwtPackageEntry = PackageEntry<GwtModelType>;
using GwtPackageFactory = PackageFactory<GwtModelType>;
GwtPackageEntry gwt_stress_entry(StressCreator create);

// The program's table (filled by gwt_package_factory_fill on first use); configuration, not
// run state.
GwtPackageFactory& gwt_package_factory();
// Lists every package type of the transport model once, in the order of the package-type table.
void gwt_package_factory_fill(GwtPackageFactory& f);

// The 100 package-type codes of the name file's unit table (5 characters, blank rows blank).
const std::vector<std::string>& gwt_package_types();

// Creates one transport model from its name file, appends it to the simulation's model list and
// leaves it with its grid and all its packages created.
void gwt_cr(const std::string& filename, int id, const std::string& modelname);

class GwtModelType : public NumericalModelType {
 public:
  GwtModelType();
  ~GwtModelType() override;

  std::unique_ptr<GwtIcType> ic;
  std::unique_ptr<GwtFmiType> fmi;
  std::unique_ptr<GwtMstType> mst;
  std::unique_ptr<GwtAdvType> adv;
  std::unique_ptr<GwtSsmType> ssm;
  std::unique_ptr<GwtDspType> dsp;
  std::unique_ptr<GwtMvtType> mvt;  // the transport mover (MVT6)
  std::unique_ptr<GwtOcType> oc;
  std::unique_ptr<GwtObsType> obs;  // the model's own observations (OBS6)

  int* inic = nullptr;   // INIC: unit of the IC6 file, 0 when absent
  int* infmi = nullptr;  // INFMI
  int* inmvt = nullptr;  // INMVT
  int* inmst = nullptr;  // INMST
  int* inadv = nullptr;  // INADV
  int* indsp = nullptr;  // INDSP
  int* inssm = nullptr;  // INSSM
  int* inoc = nullptr;   // INOC
  int* inobs = nullptr;  // INOBS

  // Run-driver phases.
  void model_df() override;
  void model_ar() override;
  void model_rp() override;
  void model_ot() override;
  void model_da() override;
  // The base's scalars, then the nine units (0).
  void model_allocate_scalars(std::string_view modelname) override;

  // Solution phases.
  void nummodel_ac(SparseMatrix& sparse) override;
  void nummodel_mc(const Array1<int>& iasln, const Array1<int>& jasln) override;
  void nummodel_ad() override;
  void nummodel_cf(int kiter) override;
  void nummodel_fc(int kiter, const Array1<double>& amatsln, int njasln, int inwtflag) override;
  // The kept fill's block and the model's rows of cells, once the step's rows are kept.
  bool nummodel_fill_overwrites(int& first, int& count, int& rfirst, int& rcount, bool as_filled) override;
  void nummodel_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak,
                   double& dpak) override;
  void nummodel_cq(int icnvg_in, int isuppress_output) override;
  void nummodel_bd(int icnvg_in, int isuppress_output) override;
  // 1 when the model has advection (its rows are then asymmetric).
  int nummodel_get_iasym() override;

  // A transport model has no cell types: its stress packages look for none.
  void nummodel_append_package(std::unique_ptr<BndType> package) override;

  // Output steps.
  void gwt_ot_flow(int icbcfl, int ibudfl, int icbcun);
  void gwt_ot_flowja(int nja_in, const Array1<double>& flowja_in, int icbcfl, int icbcun);
  // The unit the step's FLOWJA record goes to under the output control's flags (0: none).
  int gwt_flowja_unit(int icbcfl, int icbcun) const;
  void gwt_ot_dv(int idvsave, int idvprint, int& ipflag);
  void gwt_ot_bdsummary(int ibudfl, int& ipflag);
  void gwt_bd_obs();

  // Creation steps of gwt_cr after the model joined the model list.
  void gwt_create(const std::string& filename_in, int id_in, const std::string& modelname);

  // The table of built-in packages (builtin_rows), once they are all created.
  void gwt_set_builtin_rows();
  // Without an exchange and without a budget file the flows are zero: a warning names the
  // packages that carry solute with flows (ADV6, SSM6, the advanced packages), which then do
  // nothing.
  void gwt_warn_zero_flows();

 private:
  // The concentrations and IBOUND at the start of the current step, before the dry-cell rule:
  // a repeated step starts from them, so a cell dry at the start keeps its dry mark and a cell
  // the failed attempt made dry is active again.
  std::vector<double> x_start_;
  std::vector<int> ibound_start_;
  // The rows' step-constant part, formed in the step's first formulation (gwt_kept_fill.hpp).
  GwtKeptFill kept_fill_;
  // True from a promise of nummodel_fill_overwrites to the next fill, which then restores the
  // kept fill without looking whether its rows are blank: the solution left them uncleared.
  bool fill_promised_ = false;
  // True with a promise when the solution also left the model's entries as the last fill did
  // (but for identity rows it makes again): the next fill then puts back only the diagonals
  // that the terms after the kept part add to.
  bool fill_as_left_ = false;
  // Those diagonals' solution positions for the step, once known (late_known_).
  std::vector<int> late_diagonals_;
  bool late_known_ = false;
  // Whether every term after the kept part adds to the matrix at known diagonals only; forms
  // late_diagonals_ once per step.
  bool gwt_late_diagonals();
  // The rows whose face flows a step forms when only fixed-value packages read them.
  std::vector<int> face_flow_rows_;
  // True when the model has no term that makes that part change between outer iterations.
  bool gwt_fill_keepable() const;
};

}  // namespace qv
