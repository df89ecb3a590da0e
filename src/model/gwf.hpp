#pragma once
// GwfModelType: the groundwater-flow model (GWF6). It solves for the head of every cell of its
// grid: its rows hold the terms of its built-in packages (node-property flow, storage,
// buoyancy, compaction, barriers, ghost nodes, the water mover) and of its stress packages
// (boundary and advanced packages, with the extra equations of the latter after the cells).
//
// Owns: its grid, the built-in parts (created whether or not the name file lists them; a phase
// calls a part only when its input unit is above 0), its budget, its stress packages (kept in
// the package list in the order of the package-type table, within a type in name-file order),
// the registered scalars INIC, INOC, INNPF, INBUY, INSTO, INCSUB, INMVR, INHFB, INGNC, INOBS,
// ISS, INEWTONUR under the model's memory path. Borrows the solution's vectors (model base).
//
// Packages are made by the model's package factory: one table from package type to creator.
// The model calls its built-in parts through gwf_package_calls.hpp and its stress packages
// through the virtual phases of BndType, so a package is added by giving it a creator (and,
// for a built-in part, the definitions of its calls), never by changing the phases.
//
// Phases: creation (gwf_cr), define, add and map connections, allocate and read, read and
// prepare, advance, calculate and fill coefficients, pseudo-transient continuation,
// convergence check, Newton under-relaxation, flows, budget, output, final processing,
// deallocation.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/gwf_package_calls.hpp"
#include "model/numerical_model.hpp"
#include "model/owned_part.hpp"
#include "output/budget.hpp"

namespace qv {

class GwfModelType;
class NameFileType;

// What the factory gives a creator.
struct GwfPackageSpec {
  std::string ftype;    // the package type, "WEL6"
  int ipakid = 0;       // stress packages: position among the model's stress packages
  int ipaknum = 0;      // stress packages: number within the type (the default name's number)
  int inunit = 0;       // input unit, 0 when the name file does not list the type
  int iout = 0;         // the model's listing unit
  std::string pakname;  // name from the name file, blank for the default name
};

// A creator makes one package of its type for the model: a grid sets model.dis_owner, a
// built-in part adopts itself into its field, a stress package goes through gwf_append_package.
using GwfPackageCreator = std::function<void(GwfModelType& model, const GwfPackageSpec& spec)>;

struct GwfPackageEntry {
  bool stress = false;       // a stress package (package list), else a grid or a built-in part
  GwfPackageCreator create;  // empty while the type is not built
};
using GwfPackageFactory = std::map<std::string, GwfPackageEntry>;

// The creator of a stress package: (package out, package id, package number, input unit,
// listing unit, model name, package name).
using GwfStressCreator = void (*)(std::unique_ptr<BndType>& packobj, int ipakid, int ibcnum, int inunit, int iout,
                                  std::string_view name_model, std::string_view pakname);
GwfPackageEntry gwf_stress_entry(GwfStressCreator create);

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

  // Built-in parts.
  Owned<GwfIcType> ic;
  Owned<GwfNpfType> npf;
  Owned<Xt3dType> xt3d;
  Owned<GwfBuyType> buy;
  Owned<GwfStoType> sto;
  Owned<GwfCsubType> csub;
  Owned<GwfOcType> oc;
  Owned<GhostNodeType> gnc;
  Owned<GwfHfbType> hfb;
  Owned<GwfMvrType> mvr;
  Owned<GwfObsType> obs;
  BudgetType budget;
  std::unique_ptr<DisBaseType> dis_owner;          // the grid; the model base's dis points at it
  std::vector<std::unique_ptr<BndType>> packages;  // owners of the package list's items
  Array1<int> ia;                                  // views of the grid's connection rows
  Array1<int> ja;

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

  // Run-driver phases.
  void model_df() override;
  void model_ar() override;
  void model_rp() override;
  void model_ot() override;
  void model_fp() override;
  void model_da() override;
  // gwf_allocate_scalars.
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

  // Slot 35: creates one stress package and appends it to the package list.
  virtual void gwf_package_create(std::string_view filtyp, int ipakid, int ipaknum, std::string_view pakname,
                                  int inunit, int iout_model);
  // Slot 36: the required-package and duplicate checks of the name file's units.
  virtual void gwf_ftype_check(NameFileType& namefile_obj, int indis);
  // Slots 37-40: output steps.
  virtual void gwf_bd_obs();
  virtual void gwf_ot_flow(int icbcfl, int ibudfl, int icbcun);
  virtual void gwf_ot_dv(int idvsave, int idvprint, int& ipflag);
  virtual void gwf_ot_bdsummary(int ibudfl, int& ipflag);

  // A stress package's creator hands its package over here.
  void gwf_append_package(std::unique_ptr<BndType> package);

  // Creation steps of gwf_cr after the model joined the model list (also run by tests).
  void gwf_create(const std::string& filename_in, int id_in, const std::string& modelname);

 private:
  int nodes() const;
  // The grid, the built-in parts and the stress packages, through the factory.
  void create_parts(NameFileType& nf, int indis);
  void create_stress_packages(NameFileType& nf);
  // Runs the factory's creator of a grid or built-in part; an absent type is skipped, a type
  // listed in the name file without a creator is an input error naming the name file.
  void create_builtin(std::string_view ftype, int inunit);
  [[noreturn]] void not_available(std::string_view ftype);
  void read_options(const std::vector<std::string>& opts);
  // The node-property-flow scalar or array of that name, through the memory manager.
  int npf_int(std::string_view name) const;
};

}  // namespace qv
