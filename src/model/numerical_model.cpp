/*
 * Builds a numerical model from its name file and carries the state and default phases that
 * concrete models share. create_from_namefile reads the file, makes the grid, then the single
 * packages, then the stress packages, through creators looked up by type. nummodel_df_rows later
 * sizes the model from its grid, and the set_*ptr methods lay x, rhs and ibound over the
 * solution's arrays at moffset, which must be set before them. Packages are owned by packages and
 * looked up through bndlist, and model_da releases everything registered under memoryPath.
 */
#include "model/numerical_model.hpp"

#include <array>

#include "boundary/bnd.hpp"
#include "discretization/dis_base.hpp"
#include "model/name_file.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/run_limits.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"
#include "utilities/version.hpp"

namespace qv {

namespace {

// The grid types, in the order a name file is searched for its grid.
constexpr std::array<const char*, 3> kGridTypes = {"DIS6", "DISU6", "DISV6"};

// Tells check_namefile_units that a required type is met by the grid's unit and not by an entry of
// def.units. The match is exact, so a blank-padded code would not be recognised.
bool is_grid_type(std::string_view ftype) {
  for (const char* t : kGridTypes)
    if (ftype == t) return true;
  return false;
}

}  // namespace

// Defined here, where bnd.hpp makes BndType complete, because destroying the owning pointers in
// packages needs the full type.
NumericalModelType::NumericalModelType() = default;
NumericalModelType::~NumericalModelType() = default;

// memoryPath must be set before this call, as nummodel_add does, since the scalars are registered
// under it. It also empties filename and bndlist, so it has to run before create_from_namefile
// fills them.
void NumericalModelType::model_allocate_scalars(std::string_view modelname) {
  BaseModelType::model_allocate_scalars(modelname);
  mem_allocate(neq, "NEQ", memoryPath);
  mem_allocate(nja, "NJA", memoryPath);
  mem_allocate(icnvg, "ICNVG", memoryPath);
  mem_allocate(moffset, "MOFFSET", memoryPath);
  filename = std::string();
  bndlist.list_clear();
  *neq = 0;
  *nja = 0;
  *icnvg = 0;
  *moffset = 0;
}

// Looks the record up first and deallocates only what is found, then empties the view so that it
// no longer points into the solution's array.
template <class T>
void NumericalModelType::release_view(Array1<T>& view, std::string_view name) {
  // A model that never joined a solution has no views to release.
  MemoryType* mt = nullptr;
  bool found = false;
  mem_get_record(name, memoryPath, mt, found, false);
  if (found) mem_deallocate(view, name, memoryPath);
  view = Array1<T>{};
}

// Bundles the model's current state for one call. The null tests let it run before allocation,
// with 0 for the counts not yet known. The step points at the model's grid and budget, so it must
// not outlive the model.
ModelStep NumericalModelType::nummodel_step(int kiter) {
  ModelStep s;
  s.kiter = kiter;
  s.moffset = moffset ? *moffset : 0;
  s.nodes = dis && dis->nodes ? *dis->nodes : 0;
  s.nja = nja ? *nja : 0;
  s.x = x;
  s.xold = xold;
  s.ibound = ibound;
  s.idxglo = idxglo;
  s.ia = ia;
  s.rhs = rhs;
  s.flowja = flowja;
  s.dis = dis;
  s.budget = &budget;
  return s;
}

ModelStep NumericalModelType::nummodel_cc_step(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak,
                                               int& ipak, double& dpak) {
  ModelStep s = nummodel_step(kiter);
  s.innertot = innertot;
  s.iend = iend;
  // These are the addresses of the caller's variables: what a package writes through the step
  // reaches the caller directly, and the step is valid only while those variables live.
  s.icnvgmod = &icnvgmod;
  s.cpak = &cpak;
  s.ipak = &ipak;
  s.dpak = &dpak;
  return s;
}

// Packages release their memory before the arrays and scalars of the model go. The package objects
// themselves stay in packages until the model is destroyed.
void NumericalModelType::model_da() {
  if (dis) dis->dis_da();
  budget.budget_da();
  for (auto& p : packages) p->bnd_da();
  // Frees the scalars a derived model registered through nummodel_add_scalars, which therefore
  // must not free them again itself.
  for (int** p : own_scalars_) mem_deallocate(*p);
  own_scalars_.clear();
  mem_deallocate(neq);
  mem_deallocate(nja);
  mem_deallocate(icnvg);
  mem_deallocate(moffset);
  filename.clear();
  mem_deallocate(xold);
  mem_deallocate(flowja);
  mem_deallocate(idxglo);
  bndlist.list_clear();
  release_view(x, "X");
  release_view(rhs, "RHS");
  release_view(ibound, "IBOUND");
  BaseModelType::model_da();
}

// Takes the addresses of the derived model's pointer members, allocates each under memoryPath and
// sets it to 0. The addresses are kept for model_da, so the members must stay where they are until
// then.
void NumericalModelType::nummodel_add_scalars(std::initializer_list<std::pair<int**, const char*>> scalars) {
  for (const auto& [p, name] : scalars) {
    mem_allocate(*p, name, memoryPath);
    **p = 0;
    own_scalars_.push_back(p);
  }
}

void NumericalModelType::nummodel_ac(SparseMatrix&) {}
void NumericalModelType::nummodel_mc(const Array1<int>&, const Array1<int>&) {}
void NumericalModelType::nummodel_ad() {}
void NumericalModelType::nummodel_cf(int) {}
void NumericalModelType::nummodel_fc(int, const Array1<double>&, int, int) {}
bool NumericalModelType::nummodel_fill_overwrites(int&, int&, int&, int&, bool) {
  return false;
}

// Unlike the other empty phases, this one writes its argument: the caller's iptc becomes 0
// whatever it held.
void NumericalModelType::nummodel_ptcchk(int& iptc) {
  iptc = 0;
}
void NumericalModelType::nummodel_ptc(int, int, int, const Array1<int>&, const Array1<int>&, const Array1<double>&,
                                      const Array1<double>&, const Array1<double>&, int&, double&) {}
void NumericalModelType::nummodel_fn(int, const Array1<double>&, int, int) {}
void NumericalModelType::nummodel_cc(int, int, int, int&, std::string&, int&, double&) {}
void NumericalModelType::nummodel_nur(int, const Array1<double>&, const Array1<double>&, const Array1<double>&, int&,
                                      double&, int&) {}
void NumericalModelType::nummodel_cq(int, int) {}
void NumericalModelType::nummodel_bd(int, int) {}
void NumericalModelType::nummodel_bdentry(double, double, std::string_view, std::string_view) {}

// Has to run before the solution's views are set, because set_view takes its length from neq. The
// arrays and the packages' bnd_df also depend on neq, so the counts come first.
void NumericalModelType::nummodel_df_rows() {
  *neq = *dis->nodes;
  *nja = *dis->nja;
  // ia and ja come from the grid's connections, and model_da leaves their release to the grid.
  ia = dis->con->ia;
  ja = dis->con->ja;
  nummodel_allocate_arrays();
  for (auto& p : packages) {
    ActivityScope in_package(nullptr, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    p->bnd_df(*neq, dis);
  }
}

void NumericalModelType::nummodel_packages_ad() {
  for (auto& p : packages) {
    ActivityScope in_package(nullptr, nullptr, nullptr, p->packName.c_str(), p->input_unit());
    p->bnd_ad();
    // The check follows the package's advance, so it sees the values of the new time step.
    if (simctl().sim_check > 0) p->bnd_ck();
  }
}

void NumericalModelType::nummodel_packages_bd_obs() {
  for (auto& p : packages) {
    p->bnd_bd_obs();
    p->bnd_ot_obs();
  }
}

// Two passes keep the model flows of all packages ahead of the package flows. The print flag is 0
// here, while nummodel_print_package_flows makes the same calls with the print flag set and unit
// 0.
void NumericalModelType::nummodel_save_package_flows(int icbcfl, int icbcun) {
  for (auto& p : packages) p->bnd_ot_model_flows(icbcfl, 0, icbcun);
  for (auto& p : packages) p->bnd_ot_package_flows(icbcfl, 0);
}

void NumericalModelType::nummodel_print_package_flows(int icbcfl, int ibudfl) {
  for (auto& p : packages) p->bnd_ot_model_flows(icbcfl, ibudfl, 0);
  for (auto& p : packages) p->bnd_ot_package_flows(0, ibudfl);
}

// With ibudfl 0 nothing is written and ipflag keeps its value. Otherwise ipflag becomes 1, which
// makes nummodel_ot_end write the time summary too. mover_bdsummary is called without a test, so a
// model with no mover must pass a function that does nothing, as an empty std::function would
// throw.
void NumericalModelType::nummodel_ot_bdsummary(int ibudfl, int& ipflag, const std::function<void()>& mover_bdsummary) {
  if (ibudfl == 0) return;
  ipflag = 1;
  const int kstp = *tdis().KSTP, kper = *tdis().KPER;
  for (auto& p : packages) p->bnd_ot_bdsummary(kstp, kper, *iout);
  mover_bdsummary();
  budget.budget_ot(kstp, kper, *iout);
}

void NumericalModelType::nummodel_ot_end(int ipflag) {
  if (ipflag == 1) tdis_ot(*iout);
  if (*icnvg == 0) {
    const auto& t = tdis();
    unit_write(*iout, " ");
    unit_write(*iout, "         ****FAILED TO MEET SOLVER CONVERGENCE CRITERIA IN TIME STEP " + itoa(*t.KSTP) +
                          " OF STRESS PERIOD " + itoa(*t.KPER) + "****");
  }
}

// Needs neq and nja already set. xold has one value per model row; flowja and idxglo have one per
// entry of the grid's connection arrays.
void NumericalModelType::nummodel_allocate_arrays() {
  mem_allocate(xold, *neq, "XOLD", memoryPath);
  mem_allocate(flowja, *nja, "FLOWJA", memoryPath);
  // Every time step writes all of both.
  mem_populate(xold);
  mem_populate(flowja);
  mem_allocate(idxglo, *nja, "IDXGLO", memoryPath);
}

void NumericalModelType::nummodel_mark_step_roles() {
  if (dis) {
    mem_set_step_role(dis->mem_path, StepRole::fixed);
    if (dis->con) mem_set_step_role(dis->con->mem_path, StepRole::fixed);
  }
  // Named one by one, because other variables under the same path, such as XOLD, change from step
  // to step.
  mem_set_step_role(memoryPath, StepRole::fixed, {"IDXGLO"});
  mem_set_step_role(memoryPath, StepRole::formed, {"FLOWJA", "RHS"});
}

void NumericalModelType::nummodel_set_moffset(int offset) {
  *moffset = offset;
}

void NumericalModelType::nummodel_set_idsoln(int id_soln) {
  *idsoln = id_soln;
}

// Lays a model array over its part of the solution's array without copying, then registers it with
// the name and path of the array it aliases. The offset is read once, here: changing moffset later
// does not move a view.
template <class T>
void NumericalModelType::set_view(Array1<T>& view, const Array1<T>& sln, std::string_view name,
                                  std::string_view sln_var, std::string_view sln_path) {
  view.reset(sln.data() + *moffset, *neq);
  mem_register(view, name, memoryPath, sln_var, sln_path);
}

void NumericalModelType::nummodel_set_xptr(const Array1<double>& xsln, std::string_view sln_var,
                                           std::string_view sln_path) {
  set_view(x, xsln, "X", sln_var, sln_path);
}

void NumericalModelType::nummodel_set_rhsptr(const Array1<double>& rhssln, std::string_view sln_var,
                                             std::string_view sln_path) {
  set_view(rhs, rhssln, "RHS", sln_var, sln_path);
}

void NumericalModelType::nummodel_set_iboundptr(const Array1<int>& iboundsln, std::string_view sln_var,
                                                std::string_view sln_path) {
  set_view(ibound, iboundsln, "IBOUND", sln_var, sln_path);
}

// Gives the model's first and last solution rows, counted from 1: offset 100 with 50 rows gives
// 101 to 150. With no rows, mend is mstart - 1, an empty range.
void NumericalModelType::nummodel_get_mrange(int& mstart, int& mend) {
  mstart = *moffset + 1;
  mend = *moffset + *neq;
}

// Rows 1 to nodes are cells; the rows after them belong to packages that add equations, in bndlist
// order. With 100 nodes and packages adding 0, 5 and 3 rows, row 107 has e = 7: the first package
// is skipped, the second covers 1 to 5, and the third, covering 6 to 8, is named. A row past the
// last package shows ***ERROR***, and a row below 1 leaves the cell text empty.
void NumericalModelType::nummodel_get_node_string(int n, std::string& str) {
  std::string cell;
  const int nodes = dis ? *dis->nodes : 0;
  if (n >= 1 && n <= nodes) {
    dis->noder_to_string(n, cell);
  } else if (n > nodes) {
    cell = "***ERROR***";
    const int e = n - nodes;
    int start = 1;
    for (int i = 1; i <= bndlist.list_count(); ++i) {
      BndType* pkg = bnd_get_from_list(bndlist, i);
      if (!pkg || *pkg->npakeq == 0) continue;
      if (e >= start && e <= start + *pkg->npakeq - 1) {
        cell = "(" + rtrim(pkg->filtyp) + "_" + itoa(*pkg->ibcnum) + "-" + itoa(e - *pkg->ioffset) + ")";
        break;
      }
      start += *pkg->npakeq;
    }
  }
  str = itoa(*id) + "_" + fixed_len(macronym, 3) + "-" + rtrim(ltrim(cell));
}

// Package rows come back negative: with 100 nodes, row 103 gives -3. Without a grid nodes is 0, so
// a positive row takes the first branch and the null dis is never used.
void NumericalModelType::nummodel_get_nodenumber(int n, int& nodeu) {
  const int nodes = dis ? *dis->nodes : 0;
  if (n > nodes) {
    nodeu = nodes - n;
  } else {
    nodeu = n >= 1 ? dis->get_nodeuser(n) : 0;  // row 0 or below is no cell
  }
}

int NumericalModelType::nummodel_get_iasym() {
  return 0;
}

// ---- creation from the name file -----------------------------------------------------------

std::vector<std::string> package_type_codes(std::initializer_list<std::pair<int, const char*>> rows) {
  // Rows count from 1 to NIUNIT, so row 3 fills codes[2]. Rows that are not given stay blank and
  // match no package type.
  std::vector<std::string> codes(NIUNIT, std::string(5, ' '));
  for (const auto& [row, code] : rows) codes[static_cast<std::size_t>(row - 1)] = fixed_len(code, 5);
  return codes;
}

// The path comes first because the scalars register under it. Ownership then passes to the model
// list, so a caller that still needs the model must keep a plain pointer beforehand.
void nummodel_add(std::unique_ptr<NumericalModelType> model, std::string_view modelname) {
  model->memoryPath = create_mem_path(modelname);
  model->model_allocate_scalars(modelname);
  model_list().list_add(std::move(model));
}

void NumericalModelType::create_from_namefile(const std::string& filename_in, int id_in, const std::string& modelname,
                                              const ModelDefinition& def, const EntryLookup& entry) {
  filename = trim(filename_in);
  name = fixed_len(modelname, 16);
  macronym = std::string(def.macronym);
  *id = id_in;

  // The name file's reader lives for the creation only.
  NameFileType nf;
  // Read with unit 0, so nothing is echoed: the listing file is not open yet. Opening it also
  // takes the LIST line out of nf.opts, which would otherwise be rejected as an unknown option
  // below.
  nf.namefile_read(filename, 0);
  nf.namefile_init_iunit(NIUNIT, def.package_types);
  nf.namefile_open_listfile(*iout);
  banner_write(*iout, def.banner);
  nf.namefile_open_files(*iout);
  read_namefile_options(nf.opts, def);

  // The grid: the first of the grid types listed (a type not consulted stays in the table).
  int indis = 0;
  std::string distype;
  for (const char* t : kGridTypes) {
    distype = t;
    // Taking the unit out of the table keeps the grid from being met again among the stress
    // packages. With only DISU6 listed, DIS6 gives 0, DISU6 gives its unit and the search ends.
    nf.namefile_get_unitnumber(t, indis, 1);
    if (indis > 0) break;
  }
  // A type that is not listed gets unit 0. One listed twice gives its last unit and leaves the
  // other in the table, where the checks look for it.
  for (const auto& u : def.units) nf.namefile_get_unitnumber(u.ftype, *u.unit, 1);
  check_namefile_units(nf, def, indis);

  // The grid goes first, so that dis is set before the creators of the other packages run.
  create_single_package(entry, distype, indis);
  dis = dis_owner.get();
  budget_cr(budget, "model " + trim(name));
  for (const auto& u : def.units) create_single_package(entry, u.ftype, *u.unit);

  // The stress packages: what is left in the table, row by row, in name-file order within a row.
  int ipakid = 1;
  // ipakid runs on over all rows while ipaknum restarts in each: two files in one row and one in
  // the next get ipakid 1, 2, 3 and ipaknum 1, 2, 1.
  for (int irow = 1; irow <= NIUNIT; ++irow) {
    int ipaknum = 1;
    const int nval = nf.namefile_get_nval_for_row(irow);
    for (int j = 1; j <= nval; ++j) {
      PackageSpec spec{rtrim(def.package_types[static_cast<std::size_t>(irow - 1)]),
                       ipakid,
                       ipaknum,
                       nf.namefile_get_unitnumber_rowcol(irow, j),
                       *iout,
                       ""};
      nf.namefile_get_pakname(irow, j, spec.pakname);
      create_stress_package(entry, spec);
      ++ipakid;
      ++ipaknum;
    }
  }
}

void NumericalModelType::read_namefile_options(const std::vector<std::string>& opts, const ModelDefinition& def) {
  if (opts.empty()) return;
  unit_write(*iout, " NAMEFILE OPTIONS:");
  // Each entry pairs a keyword with the variable it sets and the value stored, so SAVE_FLOWS sets
  // ipakcb to -1.
  const FlagOption flags[] = {
      {"PRINT_INPUT", iprpak, 1, "    STRESS PACKAGE INPUT WILL BE PRINTED FOR ALL MODEL STRESS PACKAGES"},
      {"PRINT_FLOWS", iprflow, 1, "    PACKAGE FLOWS WILL BE PRINTED FOR ALL MODEL PACKAGES"},
      {"SAVE_FLOWS", ipakcb, -1, "    FLOWS WILL BE SAVED TO BUDGET FILE SPECIFIED IN OUTPUT CONTROL"}};
  for (const auto& line : opts) {
    const auto w = namefile_words(line);
    const std::string key = w.empty() ? std::string() : upper(w[0]);
    // The shared flags are tried first, and the model's own hook sees just the words they do not
    // match. A line neither accepts stops the run with a list of the valid keywords.
    if (!BlockParserType::parser_flag_keyword(key, flags, *iout) && !nummodel_namefile_option(key, w)) {
      sim_store_error(std::string(def.unknown_option) + trim(filename) + std::string(def.unknown_option_tail) +
                      trim(line));
      std::vector<std::string> words = keywords_of(flags);
      for (std::string& word : nummodel_namefile_option_words()) words.push_back(std::move(word));
      sim_store_error(keywords_note("OPTIONS", words), true);
    }
  }
}

// Errors are stored without stopping, so one run reports all absent required types and all
// duplicates together; the last store ends the run.
void NumericalModelType::check_namefile_units(NameFileType& nf, const ModelDefinition& def, int indis) {
  for (const auto& r : def.required) {
    int unit = 0;
    if (is_grid_type(r.ftype)) {
      unit = indis;
    } else {
      for (const auto& u : def.units)
        if (std::string_view(u.ftype) == r.ftype) unit = *u.unit;
    }
    if (unit == 0) sim_store_error(r.message);
  }
  if (sim_count_errors() > 0) sim_store_error(" ERROR. REQUIRED PACKAGE(S) NOT SPECIFIED.");
  // The units of the single-instance types were taken out of the table: one left is a second file.
  for (const char* t : def.single) {
    int iu = 0;
    // Removal is off here: this is a look at what is left, not a claim on it.
    nf.namefile_get_unitnumber(t, iu, 0);
    if (iu > 0) {
      sim_store_error(" DUPLICATE ENTRIES FOR FTYPE " + std::string(t) + " NOT ALLOWED FOR " + macronym + " MODEL.");
    }
  }
  if (sim_count_errors() > 0) sim_store_error(std::string(def.read_error) + trim(filename), true);
}

void NumericalModelType::not_available(const std::string& ftype) {
  sim_store_error("Package type not available in this version of the program: " + ftype);
  sim_store_error_filename(filename, true);
  util_stop_with_code(2);  // not reached: the terminating store ends the run
}

// A type without a creator is ignored unless the name file lists it, which stops the run. A type
// with a creator gets it called even with unit 0, so the creator itself has to deal with a package
// that has no input file.
void NumericalModelType::create_single_package(const EntryLookup& entry, const std::string& ftype, int inunit) {
  const BoundEntry e = entry(ftype);
  if (!e.create) {
    if (inunit > 0) not_available(ftype);
    return;
  }
  e.create(PackageSpec{ftype, 0, 0, inunit, *iout, ""});
}

void NumericalModelType::create_stress_package(const EntryLookup& entry, const PackageSpec& spec) {
  const BoundEntry e = entry(spec.ftype);
  // Only stress packages come here; another type left in the table is a second file of a
  // single-instance type that the checks do not cover.
  if (!e.found || !e.stress) {
    sim_store_error(" Invalid package type: " + spec.ftype, true);
    return;
  }
  if (!e.create) not_available(spec.ftype);
  // Two packages of one name would share one memory path: the later one is refused, naming the
  // name file, whether its name was given or is the default name of its type and number.
  const auto refuse_taken = [&](const std::string& pakname, int count) {
    // The count is the number of packages before the new one, so a package is never compared with
    // itself.
    for (int i = 1; i <= count; ++i) {
      const BndType* p = bnd_get_from_list(bndlist, i);
      if (p && rtrim(p->packName) == pakname) {
        sim_store_error("Cannot create package.  Package name  already exists: " + pakname);
        sim_store_error_filename(filename, true);
      }
    }
  };
  // A given name is checked before the package registers anything under its memory path.
  const int before = bndlist.list_count();
  if (!is_blank(spec.pakname)) refuse_taken(rtrim(spec.pakname), before);
  e.create(spec);
  // Exactly one new package must be in the list, because its position, before + 1, is how it is
  // found next.
  if (bndlist.list_count() != before + 1) {
    sim_store_error("Programming error: the creator of " + spec.ftype + " did not add one package.", true);
  }
  // A default name is known once the package has made it; the run stops before anything uses
  // the memory the two share.
  const BndType* created = bnd_get_from_list(bndlist, before + 1);
  if (created && is_blank(spec.pakname)) refuse_taken(rtrim(created->packName), before);
}

// False means the word is not an option of the model, which read_namefile_options turns into an
// error. A model that overrides this should also override nummodel_namefile_option_words, so that
// the error lists its words.
bool NumericalModelType::nummodel_namefile_option(const std::string&, const std::vector<std::string>&) {
  return false;
}

std::vector<std::string> NumericalModelType::nummodel_namefile_option_words() const {
  return {};
}

// The list gets the plain pointer before the move, since package is null afterwards. Filling both
// here keeps bndlist and packages in the same order.
void NumericalModelType::nummodel_append_package(std::unique_ptr<BndType> package) {
  bnd_add_to_list(bndlist, package.get());
  packages.push_back(std::move(package));
}

}  // namespace qv
