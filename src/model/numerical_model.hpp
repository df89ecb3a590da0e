#pragma once
// NumericalModelType: the base of models that own a contiguous block of rows of a numerical
// solution's matrix (the flow model, the transport model). It adds to BaseModelType the phase
// operations the solution calls on its models in every outer iteration, the sizes of the
// model's equations, its own arrays and its views of the solution's vectors, the list of its
// boundary packages and its grid. Nearly every phase does nothing here; a concrete model
// overrides those it needs, so the solution calls every phase on every model.
//
// Owns (memory manager, under the model's memory path): NEQ, NJA, ICNVG, MOFFSET and the arrays
// XOLD (NEQ), FLOWJA and IDXGLO (NJA); the package list (its nodes, not the packages). Owns as
// objects: the grid (dis_owner; dis points at it), the budget and the stress packages
// (packages). Borrows: X, RHS and IBOUND, registered under the model's path as views of the
// solution's X, RHS and IACTIVE over rows MOFFSET+1..MOFFSET+NEQ.
//
// Creation: every model type is created from its name file by nummodel_create, from a
// ModelDefinition (texts, the package-unit table, the single-instance packages with their unit
// scalars, the required and the single-instance checks) and its package factory (package type
// -> creator). It reads the name file, opens the listing and the package files, reads the
// options, checks the units, then creates the grid, the single-instance packages in the
// definition's order and the stress packages in the order of the package-unit table.
//
// Phases: the solution calls nummodel_set_idsoln and nummodel_set_moffset while it adds up its
// rows, the three pointer setters once it has allocated its vectors, nummodel_ac and
// nummodel_mc while it builds its pattern, then per step nummodel_ad and per outer iteration
// nummodel_cf, nummodel_fc, nummodel_ptc, nummodel_fn, nummodel_cc, nummodel_nur, and after
// the iterations nummodel_cq and nummodel_bd.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/budget.hpp"
#include "simulation/base_model.hpp"
#include "simulation/model_step.hpp"
#include "utilities/list.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class BndType;
class DisBaseType;
class NameFileType;
class SparseMatrix;

// The rows of a model's package-unit table.
inline constexpr int NIUNIT = 100;

// What the factory gives a creator.
struct PackageSpec {
  std::string ftype;    // the package type, "WEL6"
  int ipakid = 0;       // stress packages: position among the model's stress packages
  int ipaknum = 0;      // stress packages: number within the type (the default name's number)
  int inunit = 0;       // input unit, 0 when the name file does not list the type
  int iout = 0;         // the model's listing unit
  std::string pakname;  // name from the name file, blank for the default name
};

// One package type of a model type's factory. Model is the model type whose fields the creator
// sets: a grid sets dis_owner, a single-instance package its own field, a stress package goes
// through nummodel_append_package (stress_entry makes such an entry).
template <class Model>
struct PackageEntry {
  bool stress = false;  // a stress package (package list), else a grid or a single-instance package
  std::function<void(Model& model, const PackageSpec& spec)> create;  // empty while the type is not built
};
template <class Model>
using PackageFactory = std::map<std::string, PackageEntry<Model>>;

// A factory as fill lists it, for a model type's table made once on first use.
template <class Model>
PackageFactory<Model> package_factory_filled(void (*fill)(PackageFactory<Model>&)) {
  PackageFactory<Model> f;
  fill(f);
  return f;
}

// The creator of a stress package that needs nothing of the model but its name: (package out,
// package id, package number, input unit, listing unit, model name, package name).
using StressCreator = void (*)(std::unique_ptr<BndType>& packobj, int ipakid, int ibcnum, int inunit, int iout,
                               std::string_view name_model, std::string_view pakname);

// The factory entry of a stress package made by such a creator (instantiated where BndType is complete).
template <class Model>
PackageEntry<Model> stress_entry(StressCreator create) {
  return PackageEntry<Model>{true, [create](Model& model, const PackageSpec& spec) {
                               std::unique_ptr<BndType> p;
                               create(p, spec.ipakid, spec.ipaknum, spec.inunit, spec.iout, model.name, spec.pakname);
                               if (p) model.nummodel_append_package(std::move(p));
                             }};
}

// The NIUNIT type codes of a package-unit table (5 characters) from its (row, type) pairs; the
// other rows are blank. Row numbers fix the order in which stress packages are created.
std::vector<std::string> package_type_codes(std::initializer_list<std::pair<int, const char*>> rows);

// What a model type tells the creation path about its name file, besides its factory.
struct ModelDefinition {
  struct Unit {
    const char* ftype;  // "NPF6"
    int* unit;          // the model's registered unit of the type (INNPF), 0 when not listed
  };
  struct Required {
    const char* ftype;    // a grid type ("DIS6") stands for the grid of any type
    const char* message;  // stored when the name file does not list the type
  };
  std::string_view macronym;                   // "GWF"
  std::string_view banner;                     // heading of the model's listing
  std::span<const std::string> package_types;  // codes of the package-unit table (NIUNIT rows)
  std::vector<Unit> units;                     // the single-instance packages, in creation order
  std::vector<Required> required;              // in the order of their messages
  std::vector<const char*> single;             // types a name file lists once at most, in the order checked
  std::string_view read_error;                 // before the name file's path when a check fails
  // An unknown option: the first text, the name file's path, the second text, the option's line.
  std::string_view unknown_option;
  std::string_view unknown_option_tail;
};

class NumericalModelType : public BaseModelType {
 public:
  NumericalModelType();
  ~NumericalModelType() override;

  std::string filename;        // path of the model's name file (300 characters)
  int* neq = nullptr;          // NEQ: rows of the model (grid nodes plus package equations)
  int* nja = nullptr;          // NJA: entries of the model's rows
  int* icnvg = nullptr;        // ICNVG: convergence flag
  int* moffset = nullptr;      // MOFFSET: the model's rows are MOFFSET+1..MOFFSET+NEQ
  Array1<double> x;            // X: view of the solution vector
  Array1<double> rhs;          // RHS: view of the solution's right-hand side
  Array1<int> idxglo;          // IDXGLO (NJA): position of each model entry in the solution matrix
  Array1<double> xold;         // XOLD (NEQ): X at the end of the previous time step
  Array1<double> flowja;       // FLOWJA (NJA): intercell flows
  Array1<int> ibound;          // IBOUND: view of the solution's active flags
  ListType bndlist;            // the model's boundary packages (BndType), in creation order
  DisBaseType* dis = nullptr;  // the model's grid
  BudgetType budget;
  std::unique_ptr<DisBaseType> dis_owner;          // the grid
  std::vector<std::unique_ptr<BndType>> packages;  // owners of the package list's items
  Array1<int> ia;                                  // views of the grid's connection rows
  Array1<int> ja;
  // The built-in packages, one row each (two for a package whose place differs between phases),
  // in the order the model's phases run them; set by the model type once they are all created.
  std::vector<BuiltinRow> builtin_rows;

  // The step a phase hands the built-in packages: the model's arrays, grid and budget, the
  // outer iteration kiter; the rest for the phase to set.
  ModelStep nummodel_step(int kiter = 0);
  // The step of the convergence check, which the packages report into.
  ModelStep nummodel_cc_step(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak,
                             double& dpak);
  // Runs one phase of the built-in packages over builtin_rows (builtin_run).
  void nummodel_builtin(std::uint32_t bit, BuiltinPhaseCall call, const ModelStep& step,
                        const char* phase_text = nullptr) const {
    builtin_run(builtin_rows, bit, call, step, phase_text);
  }

  // Releases the grid, the budget, the stress packages, the model type's own scalars, the fields
  // above, then the base's.
  void model_da() override;
  // The base's scalars, then NEQ, NJA, ICNVG, MOFFSET (all 0).
  void model_allocate_scalars(std::string_view modelname) override;

  // Adds the model's entries to the solution's sparse pattern.
  virtual void nummodel_ac(SparseMatrix& sparse);
  // Maps the model's entries to their positions in the solution matrix.
  virtual void nummodel_mc(const Array1<int>& iasln, const Array1<int>& jasln);
  // Advances the model to a new time step.
  virtual void nummodel_ad();
  // Calculates the coefficients of an outer iteration.
  virtual void nummodel_cf(int kiter);
  // Fills the model's terms into the solution matrix and right-hand side.
  virtual void nummodel_fc(int kiter, const Array1<double>& amatsln, int njasln, int inwtflag);
  // Spares the solution clearing what the model's next fill overwrites anyway. Asked just
  // before the solution clears the matrix, and only when nothing is filled into the model's
  // rows before the model's own fill: true when that fill writes AMAT positions first ..
  // first + count - 1 and RHS rows rfirst .. rfirst + rcount - 1 in full before anything adds
  // to them. The solution may then leave them as they are, and the fill takes its rows as
  // cleared. as_filled: since the model's last fill the solution changed its entries only by
  // making inactive rows identity rows, which it does again after the next fill. The base
  // model gives none.
  virtual bool nummodel_fill_overwrites(int& first, int& count, int& rfirst, int& rcount, bool as_filled);
  // iptc := 0, the model does not ask for pseudo-transient continuation.
  virtual void nummodel_ptcchk(int& iptc);
  // Pseudo-transient continuation: the model's contribution to the factor ptcf.
  virtual void nummodel_ptc(int kiter, int neqsln, int njasln, const Array1<int>& iasln, const Array1<int>& jasln,
                            const Array1<double>& xsln, const Array1<double>& rhssln, const Array1<double>& amatsln,
                            int& iptc, double& ptcf);
  // Fills the Newton terms.
  virtual void nummodel_fn(int kiter, const Array1<double>& amatsln, int njasln, int inwtflag);
  // Convergence check of the model's packages; cpak is the package text of 34 characters.
  virtual void nummodel_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak,
                           double& dpak);
  // Newton under-relaxation; x, xtemp and dx are the model's sections of the solution's vectors.
  virtual void nummodel_nur(int neqmod, const Array1<double>& xmod, const Array1<double>& xtemp,
                            const Array1<double>& dx, int& inewtonur, double& dxmax, int& locmax);
  // Computes the flows.
  virtual void nummodel_cq(int icnvg_in, int isuppress_output);
  // Computes the budget.
  virtual void nummodel_bd(int icnvg_in, int isuppress_output);
  // Adds an entry (rates in and out) to the model's budget; used by exchanges.
  virtual void nummodel_bdentry(double ratin, double ratout, std::string_view budtxt, std::string_view rowlabel);
  // XOLD (NEQ), FLOWJA (NJA, zeroed) and IDXGLO (NJA).
  virtual void nummodel_allocate_arrays();
  // Says, once the model's arrays are allocated and read, which of its own and its grid's a
  // time step never writes (the grid, its connections, the positions IDXGLO) and which every
  // attempt forms in full (FLOWJA, the model's rows of the right-hand side), so that the copy
  // of a step's start that a retry needs leaves them out (StepRole).
  void nummodel_mark_step_roles();
  // The model's row offset, its solution and its views of the solution's vectors.
  virtual void nummodel_set_moffset(int offset);
  virtual void nummodel_set_idsoln(int id_soln);
  virtual void nummodel_set_xptr(const Array1<double>& xsln, std::string_view sln_var, std::string_view sln_path);
  virtual void nummodel_set_rhsptr(const Array1<double>& rhssln, std::string_view sln_var, std::string_view sln_path);
  virtual void nummodel_set_iboundptr(const Array1<int>& iboundsln, std::string_view sln_var,
                                      std::string_view sln_path);
  // first := MOFFSET+1, last := MOFFSET+NEQ.
  virtual void nummodel_get_mrange(int& mstart, int& mend);
  // "<ID>_<acronym>-<cell>" for model row n: the grid's cell id for a grid node,
  // "(<file type>_<package number>-<equation>)" for a package equation, "***ERROR***" beyond
  // them, nothing for n < 1.
  virtual void nummodel_get_node_string(int n, std::string& str);
  // The user node of a grid row; minus the position beyond the grid's nodes otherwise.
  virtual void nummodel_get_nodenumber(int n, int& nodeu);
  // 1 when the model's rows are asymmetric.
  virtual int nummodel_get_iasym();

  // Creates the model from its name file once it has joined the model list (nummodel_add):
  // filename, name (16 characters), acronym and id, then the listing, the package files, the
  // options, the unit checks, the grid, the single-instance and the stress packages through the
  // factory. A type listed in the name file without a creator is an input error naming the name
  // file; a single-instance type without a creator and not listed is skipped.
  template <class Model>
  void nummodel_create(const std::string& filename_in, int id_in, const std::string& modelname,
                       const ModelDefinition& def, const PackageFactory<Model>& factory);
  // A name-file option of the model's own (key upper-cased, words as written); false when the
  // model has none of that name. PRINT_INPUT, PRINT_FLOWS and SAVE_FLOWS are every model's.
  virtual bool nummodel_namefile_option(const std::string& key, const std::vector<std::string>& words);
  // The keys nummodel_namefile_option takes, listed after an option no model takes.
  virtual std::vector<std::string> nummodel_namefile_option_words() const;
  // Takes a new stress package into the package list; the model owns it.
  virtual void nummodel_append_package(std::unique_ptr<BndType> package);

 protected:
  // The define phase's rows: NEQ, NJA and the views IA, JA from the grid, the model's arrays,
  // then the equations each stress package adds after the cells.
  void nummodel_df_rows();
  // The stress packages' share of a new time step: each advances, then checks its data when the
  // run asks for checks.
  void nummodel_packages_ad();
  // The stress packages' observations of the step: each stores its values, then writes them.
  void nummodel_packages_bd_obs();
  // The stress packages' flows of the step: saved to the model's budget file (every package's
  // flows to the model, then its own), and printed in the same order.
  void nummodel_save_package_flows(int icbcfl, int icbcun);
  void nummodel_print_package_flows(int icbcfl, int ibudfl);
  // The budget tables of a step whose budget is printed (ibudfl != 0, then ipflag := 1): every
  // stress package's, the mover's (mover_bdsummary), then the model's.
  void nummodel_ot_bdsummary(int ibudfl, int& ipflag, const std::function<void()>& mover_bdsummary);
  // The end of a time step's output: the time summary after a budget table (ipflag 1), then
  // the line of a step that did not converge.
  void nummodel_ot_end(int ipflag);
  // Registers the model type's own integer scalars (its package units and flags) under the
  // model's path, each 0, in the order given; model_da releases them.
  void nummodel_add_scalars(std::initializer_list<std::pair<int**, const char*>> scalars);

 private:
  std::vector<int**> own_scalars_;  // those of nummodel_add_scalars
  // A package type's factory entry with its creator bound to this model.
  struct BoundEntry {
    bool found = false;  // the factory lists the type
    bool stress = false;
    std::function<void(const PackageSpec& spec)> create;  // empty while the type is not built
  };
  using EntryLookup = std::function<BoundEntry(const std::string& ftype)>;
  void create_from_namefile(const std::string& filename_in, int id_in, const std::string& modelname,
                            const ModelDefinition& def, const EntryLookup& entry);
  void read_namefile_options(const std::vector<std::string>& opts, const ModelDefinition& def);
  // The required packages, then the single-instance types listed more than once.
  void check_namefile_units(NameFileType& nf, const ModelDefinition& def, int indis);
  // A grid or single-instance package: an absent type is skipped, a type listed without a
  // creator is an input error naming the name file.
  void create_single_package(const EntryLookup& entry, const std::string& ftype, int inunit);
  // A stress package: checked, created and counted into the package list.
  void create_stress_package(const EntryLookup& entry, const PackageSpec& spec);
  [[noreturn]] void not_available(const std::string& ftype);

  // The view is registered under the model's path (and released by model_da).
  template <class T>
  void set_view(Array1<T>& view, const Array1<T>& sln, std::string_view name, std::string_view sln_var,
                std::string_view sln_path);
  template <class T>
  void release_view(Array1<T>& view, std::string_view name);
};

template <class Model>
void NumericalModelType::nummodel_create(const std::string& filename_in, int id_in, const std::string& modelname,
                                         const ModelDefinition& def, const PackageFactory<Model>& factory) {
  Model& model = static_cast<Model&>(*this);
  create_from_namefile(filename_in, id_in, modelname, def, [&model, &factory](const std::string& ftype) {
    BoundEntry e;
    const auto it = factory.find(ftype);
    if (it == factory.end()) return e;
    e.found = true;
    e.stress = it->second.stress;
    if (it->second.create) e.create = [&model, &c = it->second.create](const PackageSpec& s) { c(model, s); };
    return e;
  });
}

// Gives a new model its memory path and scalars and appends it to the simulation's model list,
// which owns it.
void nummodel_add(std::unique_ptr<NumericalModelType> model, std::string_view modelname);
// The same for a new model of type Model, which it returns for its creation.
template <class Model>
Model& nummodel_add(std::string_view modelname) {
  auto model = std::make_unique<Model>();
  Model& m = *model;
  nummodel_add(std::move(model), modelname);
  return m;
}

}  // namespace qv
