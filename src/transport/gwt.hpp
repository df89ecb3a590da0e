#pragma once
// GwtModelType: the groundwater-transport model (GWT6). It solves for one solute concentration
// per cell of its grid (M/L**3), as one block of rows of the numerical solution that holds it.
// It carries no flow equation: every water flow reaches it through its flow-model interface,
// linked to a flow model of the same run by a GWF6-GWT6 exchange. Its rows are linear in the
// concentrations: it adds no Newton terms and no convergence test of its own.
//
// Owns: its grid, its mass budget ("MASS", "M"), its single-instance packages (initial
// concentrations, flow-model interface, mobile storage and transfer, advection, dispersion, source-sink
// mixing, output control;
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
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/numerical_model.hpp"
#include "output/budget.hpp"

namespace qv {

class BndType;
class GwtModelType;
class GwtIcType;
class GwtFmiType;
class GwtMstType;
class GwtAdvType;
class GwtDspType;
class GwtSsmType;
class GwtOcType;
class NameFileType;

// What the factory gives a creator.
struct GwtPackageSpec {
  std::string ftype;    // the package type, "CNC6"
  int ipakid = 0;       // stress packages: position among the model's stress packages
  int ipaknum = 0;      // stress packages: number within the type (the default name's number)
  int inunit = 0;       // input unit, 0 when the name file does not list the type
  int iout = 0;         // the model's listing unit
  std::string pakname;  // name from the name file, blank for the default name
};

// A creator makes one package of its type for the model: a grid sets model.dis_owner, a
// single-instance package its field, a stress package goes through gwt_append_package.
using GwtPackageCreator = std::function<void(GwtModelType& model, const GwtPackageSpec& spec)>;

struct GwtPackageEntry {
  bool stress = false;       // a stress package (package list), else a grid or single instance
  GwtPackageCreator create;  // empty while the type is not built
};
using GwtPackageFactory = std::map<std::string, GwtPackageEntry>;

// The creator of a stress package that needs nothing of the model but its name: (package out,
// package id, package number, input unit, listing unit, model name, package name).
using GwtStressCreator = void (*)(std::unique_ptr<BndType>& packobj, int ipakid, int ibcnum, int inunit, int iout,
                                  std::string_view name_model, std::string_view pakname);
GwtPackageEntry gwt_stress_entry(GwtStressCreator create);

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
  std::unique_ptr<GwtOcType> oc;
  BudgetType budget;
  std::unique_ptr<DisBaseType> dis_owner;          // the grid; the model base's dis points at it
  std::vector<std::unique_ptr<BndType>> packages;  // owners of the package list's items
  Array1<int> ia;                                  // views of the grid's connection rows
  Array1<int> ja;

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
  // gwt_allocate_scalars: the base's scalars, then the nine units (0).
  void model_allocate_scalars(std::string_view modelname) override;

  // Solution phases.
  void nummodel_ac(SparseMatrix& sparse) override;
  void nummodel_mc(const Array1<int>& iasln, const Array1<int>& jasln) override;
  void nummodel_ad() override;
  void nummodel_cf(int kiter) override;
  void nummodel_fc(int kiter, const Array1<double>& amatsln, int njasln, int inwtflag) override;
  void nummodel_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak,
                   double& dpak) override;
  void nummodel_cq(int icnvg_in, int isuppress_output) override;
  void nummodel_bd(int icnvg_in, int isuppress_output) override;
  // 1 when the model has advection (its rows are then asymmetric).
  int nummodel_get_iasym() override;

  // Creates one stress package and appends it to the package list.
  virtual void gwt_package_create(std::string_view filtyp, int ipakid, int ipaknum, std::string_view pakname,
                                  int inunit, int iout_model);
  // The required-package and duplicate checks of the name file's units.
  virtual void gwt_ftype_check(NameFileType& namefile_obj, int indis);
  // Output steps.
  virtual void gwt_ot_flow(int icbcfl, int ibudfl, int icbcun);
  virtual void gwt_ot_flowja(int nja_in, const Array1<double>& flowja_in, int icbcfl, int icbcun);
  virtual void gwt_ot_dv(int idvsave, int idvprint, int& ipflag);
  virtual void gwt_ot_bdsummary(int ibudfl, int& ipflag);
  virtual void gwt_bd_obs();

  // A stress package's creator hands its package over here.
  void gwt_append_package(std::unique_ptr<BndType> package);

  // Creation steps of gwt_cr after the model joined the model list.
  void gwt_create(const std::string& filename_in, int id_in, const std::string& modelname);

 private:
  void read_options(const std::vector<std::string>& opts);
  // Runs the factory's creator of a grid or single-instance package; a type listed in the name
  // file without a creator is an input error naming the name file.
  void create_builtin(std::string_view ftype, int inunit);
  void create_stress_packages(NameFileType& nf);
  [[noreturn]] void not_available(std::string_view ftype);
};

}  // namespace qv
