/*
 * Moves water between listed packages and keeps the books on it. Reading fixes the package list
 * first; each period block then fills the leading NMVR records of movers, whose pointers lead
 * straight into the packages' buffers. A fill phase runs those records and leaves in each one the
 * rate it moved, and the budget object, the budget table and the flow table are all built from
 * these kept rates. They therefore describe the latest fill, and mvr_bd has to follow it and
 * precede the saving and the summary. Package i has the same position in package_paths,
 * package_names and package_movers.
 */
#include "boundary/gwf_mvr.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// Reports absence through its result, so that the caller can word its own message before it asks
// for a pointer to the variable.
bool registered(std::string_view name, std::string_view path) {
  MemoryType* mt = nullptr;
  bool found = false;
  mem_get_record(name, path, mt, found, false);
  return found;
}

// The packages a mover of model `model` (of any model when blank: an exchange's mover) could
// list: those of the simulation with the MOVER option, as model/package paths in the order in
// which they were made.
std::vector<std::string> mover_capable_paths(const std::string& model) {
  std::vector<std::string> paths;
  MemoryListType& records = mem_state().memory_list;
  for (int i = 1; i <= records.memlist_count(); ++i) {
    const MemoryType* mt = records.memlist_get(i);
    if (mt == nullptr || mt->name != "IMOVER") continue;
    const auto slash = mt->mem_path.find('/');
    // Only a path with exactly one slash is a package of a model: "GWF/WEL" stays, while "GWF" and
    // "GWF/WEL/X" are passed over.
    if (slash == std::string::npos || mt->mem_path.find('/', slash + 1) != std::string::npos) continue;
    if (!model.empty() && mt->mem_path.substr(0, slash) != model) continue;
    int* imover = nullptr;
    mem_setptr(imover, "IMOVER", mt->mem_path);
    if (imover != nullptr && *imover != 0) paths.push_back(mt->mem_path);
  }
  return paths;
}

}  // namespace

// ---- creation -------------------------------------------------------------------------------

void mvr_cr(std::unique_ptr<GwfMvrType>& mvrobj, std::string_view name_parent, int inunit, int iout, DisBaseType* dis,
            std::optional<int> iexgmvr) {
  auto p = std::make_unique<GwfMvrType>();
  p->npkg_set_names(1, name_parent, "MVR", "MVR");
  // The scalars have to exist before the lines below, which store the units and the exchange flag
  // through their pointers.
  p->npkg_allocate_scalars();
  p->dis = dis;
  *p->inunit = inunit;
  *p->iout = iout;
  if (iexgmvr) *p->iexgmvr = *iexgmvr;
  // Without an input unit neither the budget nor the parser is set up; mvr_rp and mvr_da make the
  // same test before they touch what depends on the input.
  if (inunit > 0) {
    budget_cr(p->budget, "the MVR package of " + trim(name_parent));
    p->parser.parser_initialize(inunit, iout);
  }
  mvrobj = std::move(p);
}

PackageScalars GwfMvrType::npkg_scalars() {
  return {{ibudgetout, "IBUDGETOUT"},  {maxmvr, "MAXMVR", -1}, {maxpackages, "MAXPACKAGES", -1},
          {maxcomb, "MAXCOMB"},        {nmvr, "NMVR"},         {iexgmvr, "IEXGMVR"},
          {imodelnames, "IMODELNAMES"}};
}

// Compares whole paths, letter for letter. The reading of PACKAGES refuses a path given twice, so
// the first match is the only one.
int GwfMvrType::package_index(const std::string& path) const {
  const auto it = std::find(package_paths.begin(), package_paths.end(), path);
  return it == package_paths.end() ? -1 : static_cast<int>(it - package_paths.begin());
}

// ---- allocate and read ----------------------------------------------------------------------

void GwfMvrType::mvr_ar() {
  unit_write(*iout, " ");
  unit_write(*iout, " MVR -- WATER MOVER PACKAGE, VERSION 8, 1/29/2016 INPUT READ FROM UNIT " + itoa(*inunit));
  // The order is fixed by what each step uses: the options decide whether a flow table is made,
  // the dimensions size the arrays, and the budget object takes its names from the paths read from
  // PACKAGES.
  mvr_read_options();
  mvr_check_options();
  mvr_read_dimensions();
  mvr_allocate_arrays();
  mvr_read_packages();
  mvr_check_packages();
  budget.budget_df(*maxpackages, "WATER MOVER");
  mvr_setup_budobj();
}

void GwfMvrType::mvr_read_options() {
  if (!npkg_open_options("MVR")) return;
  const FlagOption flags[] = {
      {"PRINT_INPUT", iprpak, 1, "    WATER MOVER INPUT WILL BE PRINTED TO LIST FILE."},
      {"PRINT_FLOWS", iprflow, 1, "    LISTS OF WATER MOVER FLOWS WILL BE PRINTED TO LIST FILE."}};
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (parser.parser_flag_keyword(keyword, flags, *iout)) continue;
    if (keyword == "MODELNAMES") {
      *imodelnames = 1;
      unit_write(*iout, "    ALL PACKAGE NAMES ARE PRECEDED BY THE NAME OF THE MODEL CONTAINING THE PACKAGE.");
      if (*iexgmvr == 0)
        parser.parser_fail("    MODELNAMES CANNOT BE SPECIFIED UNLESS THE MOVER PACKAGE IS FOR AN EXCHANGE.");
    } else if (keyword == "BUDGET") {
      std::string fname;
      if (parser.parser_get_file_after("FILEOUT", fname)) {
        if (!output_file_claim_among_outputs(fname, "MVR  BUDGET")) parser.parser_store_error_unit(true);
        *ibudgetout = 0;
        openfile(*ibudgetout, *iout, fname, "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
        unit_write(*iout, "    MVR  BUDGET  WILL BE SAVED TO FILE: " + trim(fname));
        unit_write(*iout, "    OPENED ON UNIT: " + fmt_i(*ibudgetout, 7));
      } else {
        sim_store_error("OPTIONAL BUDGET KEYWORD MUST BE FOLLOWED BY FILEOUT");
      }
    } else {
      // The list shown with the message has to follow the branches above: MODELNAMES and BUDGET
      // are handled outside flags, so they are added by hand.
      std::vector<std::string> words = keywords_of(flags);
      words.emplace_back("MODELNAMES");
      words.emplace_back("BUDGET");
      parser.parser_fail_unknown("    Unknown MVR option: " + keyword, words);
    }
  }
  unit_write(*iout, " END OF MVR OPTIONS");
}

// Runs whether or not an OPTIONS block was read, so an exchange's mover without that block still
// fails here for lack of MODELNAMES. The option and IEXGMVR must agree because they settle whether
// the lines name a model before each package.
void GwfMvrType::mvr_check_options() {
  if (*iexgmvr == 0 && *imodelnames == 1)
    parser.parser_fail("    ****ERROR. MODELNAMES CANNOT BE SPECIFIED UNLESS THE MOVER PACKAGE IS FOR AN EXCHANGE.");
  if (*iexgmvr != 0 && *imodelnames == 0)
    parser.parser_fail("    ****ERROR. MODELNAMES OPTION MUST BE SPECIFIED BECAUSE MOVER PACKAGE IS FOR AN EXCHANGE.");
}

void GwfMvrType::find_required_block(std::string_view name, const std::string& missing) {
  // Another block in its place is reported by the parser; the end of the file here.
  parser.parser_require_block(name, missing);
  unit_write(*iout, "");
  unit_write(*iout, " PROCESSING MVR " + std::string(name));
}

void GwfMvrType::mvr_read_dimensions() {
  find_required_block("DIMENSIONS", "Required DIMENSIONS block not found.");
  const CountOption counts[] = {{"MAXMVR", maxmvr, "    MAXMVR = "},
                                {"MAXPACKAGES", maxpackages, "    MAXPACKAGES = "}};
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (!parser.parser_count_keyword(keyword, counts, *iout))
      parser.parser_fail_unknown("    Unknown MVR dimension: " + keyword, keywords_of(counts));
  }
  unit_write(*iout, " END OF MVR DIMENSIONS");
  // Both dimensions start at -1, so one that was left out is caught here, while a given 0 passes.
  if (*maxmvr < 0) parser.parser_fail(" MAXMVR was not specified or was specified incorrectly.");
  if (*maxpackages < 0) parser.parser_fail(" MAXPACKAGES was not specified or was specified incorrectly.");
  // The movers, the packages and every pair of packages, before any of them is made.
  const long long comb = static_cast<long long>(*maxpackages) * *maxpackages;
  // The number of pairs is formed as a long long and checked before it is narrowed to int: 50000
  // packages make 2500000000 pairs, more than a 32-bit int can hold.
  if (!mem_check_count("MAXMVR", *maxmvr, sizeof(MvrType)) ||
      !mem_check_count("MAXPACKAGES", *maxpackages, sizeof(PackageMoverType) + 2 * sizeof(std::string)) ||
      !mem_check_count("MAXPACKAGES x MAXPACKAGES", comb, sizeof(int)))
    parser.parser_store_error_unit();
  *maxcomb = static_cast<int>(comb);
}

void GwfMvrType::mvr_allocate_arrays() {
  const auto np = static_cast<std::size_t>(*maxpackages);
  movers.assign(static_cast<std::size_t>(*maxmvr), MvrType{});
  package_paths.assign(np, std::string());
  package_names.assign(np, std::string());
  package_movers = std::vector<PackageMoverType>(np);
  for (auto& pm : package_movers) pakmvr_nullify_pointer(pm);
  npkg_add_arrays({{ientries, "IENTRIES", *maxcomb}});
  // Comes after the options and MAXMVR are known, since the first decide whether the table exists
  // and the second is its number of rows.
  mvr_setup_outputtab();
}

void GwfMvrType::mvr_read_packages() {
  find_required_block("PACKAGES", "ERROR.  REQUIRED PACKAGES BLOCK NOT FOUND.");
  int i = 0;
  while (parser.parser_next_line()) {
    ++i;
    // Tested before anything is stored, because the path and name arrays have exactly MAXPACKAGES
    // elements. Too few lines are caught after the loop.
    if (i > *maxpackages) parser.parser_fail("ERROR.  MAXPACKAGES NOT SET LARGE ENOUGH.");
    // A model's mover takes its own model for each line; for an exchange the line itself gives the
    // model ahead of the package.
    std::string model = name_model, package;
    if (*iexgmvr != 0) parser.parser_get_string_caps(model);
    parser.parser_get_string_caps(package);
    const std::string path = mvr_package_path(model, package);
    // A package listed twice would have its moved water counted twice in the budgets.
    if (package_index(path) >= 0) parser.parser_fail("ERROR.  PACKAGE LISTED MORE THAN ONCE: " + path);
    package_paths[static_cast<std::size_t>(i - 1)] = path;
    package_names[static_cast<std::size_t>(i - 1)] = fixed_len(package, LENPACKAGENAME);
    unit_write(*iout, "   INCLUDING PACKAGE: " + path);
  }
  unit_write(*iout, " END OF MVR PACKAGES");
  if (i != *maxpackages) {
    parser.parser_fail("ERROR.  NUMBER OF PACKAGES (" + itoa(i) + ") DOES NOT EQUAL MAXPACKAGES (" +
                       itoa(*maxpackages) + ").");
  }
}

void GwfMvrType::mvr_check_packages() {
  for (const std::string& path : package_paths) {
    // A name that is no package of the simulation (a typing error, or a type the program does
    // not have) is reported here rather than as a missing variable of the memory manager.
    if (!registered("IMOVER", path)) {
      // A package that has an ID but no IMOVER does exist, yet is of a kind without a mover, so it
      // gets a different message from a mistyped name.
      if (registered("ID", path)) {
        sim_store_error("ERROR.  MODEL AND PACKAGE \"" + path + "\" IS NOT A PACKAGE THAT CAN MOVE WATER.");
      } else {
        sim_store_error("ERROR.  MODEL AND PACKAGE \"" + path + "\" DOES NOT EXIST.");
        // The note lists candidates from this model only, or from the whole simulation when the
        // mover belongs to an exchange and a line may name either model.
        sim_store_error(names_note("PACKAGES WITH THE MOVER OPTION",
                                   mover_capable_paths(*iexgmvr != 0 ? std::string() : rtrim(name_model))));
      }
      // Skips the lookup below, which needs IMOVER to be registered.
      continue;
    }
    int* imover = nullptr;
    mem_setptr(imover, "IMOVER", path);
    if (*imover == 0) {
      sim_store_error("ERROR.  MODEL AND PACKAGE \"" + path + "\" DOES NOT HAVE MOVER SPECIFIED IN OPTIONS BLOCK.");
    }
  }
  // The run ends only after the whole list has been looked at, so several wrong packages are
  // reported together. Errors stored earlier count too, such as BUDGET without FILEOUT.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// ---- stress periods -------------------------------------------------------------------------

void GwfMvrType::mvr_rp() {
  if (*inunit == 0) return;
  const int kper = npkg_kper();
  npkg_next_period_block({.blockrequired = true});
  // IONPER differs from the current period when no block applies to it. With blocks for periods 1
  // and 4, periods 2 and 3 keep NMVR, the movers and IENTRIES as period 1 left them.
  if (*ionper != kper) {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING MVRS FROM LAST STRESS PERIOD");
    return;
  }
  unit_write(*iout, "");
  unit_write(*iout, "  READING WATER MOVERS FOR PERIOD " + itoa(kper));
  // A blank model name tells mvr_set to read a model from the line before each package name.
  const std::string mname = *iexgmvr != 0 ? std::string() : name_model;
  // Must precede mvr_set, which checks the ids against the sizes of the linked buffers and stores
  // the addresses of their elements.
  mvr_link_package_movers();
  int i = 0;
  while (parser.parser_next_line()) {
    ++i;
    std::string line;
    parser.parser_get_current_line(line);
    // The limit is tested before the record is taken, since movers has MAXMVR elements and does
    // not grow.
    if (i > *maxmvr) parser.parser_fail("    MOVERS EXCEED MAXMVR ON LINE: " + trim(line));
    MvrType& mv = movers[static_cast<std::size_t>(i - 1)];
    mv.mvr_set(line, parser.parser_get_unit(), *iout, mname, package_paths, package_movers);
    if (*iprpak == 1) mv.mvr_echo(*iout);
  }
  // A new block replaces the former movers altogether: one with 2 lines after one with 5 sets NMVR
  // to 2, and records 3 to 5 stay in memory but out of the loops. An empty block gives 0 and stops
  // all moving.
  unit_write(*iout, "");
  unit_write(*iout, " END OF DATA FOR PERIOD " + fmt_i(kper, 6));
  unit_write(*iout, "");
  *nmvr = i;
  unit_write(*iout, "    " + itoa(*nmvr) + " MOVERS READ FOR PERIOD " + itoa(kper));
  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  // The counts start again from zero, as they describe this block alone.
  for (int& v : ientries) v = 0;
  for (int n = 1; n <= *nmvr; ++n) {
    const MvrType& mv = movers[static_cast<std::size_t>(n - 1)];
    // Turns the 0-based position into a package number. A path that is not listed has already been
    // stored as an error by mvr_set, so it does not get this far as -1.
    const int ip = package_index(mv.provider_path) + 1;
    const int ir = package_index(mv.receiver_path) + 1;
    // Provider 2 and receiver 3 among 3 packages count at (2 - 1) * 3 + 3 = 6.
    ientries((ip - 1) * *maxpackages + ir) += 1;
  }
}

void GwfMvrType::mvr_link_package_movers() {
  for (std::size_t i = 0; i < package_movers.size(); ++i) {
    // An empty memory path marks a record that still has to be linked; the others are left alone
    // when a later period block comes. The package paths must have passed mvr_check_packages, as
    // linking relies on the buffers being there.
    if (package_movers[i].memory_path.empty()) pakmvr_set_pointer(package_movers[i], trim(package_paths[i]));
  }
}

// ---- time step ------------------------------------------------------------------------------

void GwfMvrType::mvr_ad() {
  for (int n = 1; n <= *nmvr; ++n) movers[static_cast<std::size_t>(n - 1)].mvr_advance();
}

// Each transfer lowers the offer that the next line reads. With 10 offered, two lines of mover
// type 4 with value 6 move 6 and then 4, so changing the order of the loop changes the result.
void GwfMvrType::mvr_fc() {
  // In input order: movers that share a provider draw on what the earlier ones left.
  for (int n = 1; n <= *nmvr; ++n) movers[static_cast<std::size_t>(n - 1)].mvr_transfer_rate();
}

void GwfMvrType::mvr_cc(int, int kiter, int, int& icnvgmod, std::string& cpak, int&, double& dpak) {
  // Acts only when the model would otherwise converge in the first outer iteration. The objection
  // goes out through dpak and cpak, which names this package; icnvgmod is only read.
  if (*nmvr > 0 && kiter == 1 && icnvgmod == 1) {
    dpak = DNODATA;
    cpak = rtrim(packName);
    unit_write(*iout, "");
    unit_write(*iout, " MOVER PACKAGE REQUIRES AT LEAST TWO OUTER ITERATIONS. CONVERGE FLAG HAS BEEN RESET TO FALSE.");
  }
}

// ---- budget and output ----------------------------------------------------------------------

void GwfMvrType::mvr_bd() {
  mvr_fill_budobj();
  mvr_accumulate_budget();
}

void GwfMvrType::mvr_setup_budobj() {
  budget_object = budobj_cr("WATER MOVER");
  // What each provider gives, recorded for the budget file: no balance to close.
  budget_object->budget.checks_balance = false;
  const int np = *maxpackages;
  // One term for each ordered pair, including a package with itself, because a line may move water
  // between two different features of one package.
  budget_object->budobj_df(0, *maxcomb, 0, 0);
  int k = 0;
  for (int i = 1; i <= np; ++i) {
    std::string model1, package1;
    split_mem_path(package_paths[static_cast<std::size_t>(i - 1)], model1, package1);
    for (int j = 1; j <= np; ++j) {
      std::string model2, package2;
      split_mem_path(package_paths[static_cast<std::size_t>(j - 1)], model2, package2);
      // Each term has room for MAXMVR entries, since every mover of a period may join the same two
      // packages. Terms follow provider first, then receiver, so pair 6 of IENTRIES is terms[5];
      // mvr_fill_budobj depends on this match.
      budget_object->terms[static_cast<std::size_t>(k)].budterm_initialize(
          "      MOVER-FLOW", model1, package1, model2, package2, *maxmvr, false, false, 0, {}, false);
      ++k;
    }
  }
}

void GwfMvrType::mvr_fill_budobj() {
  const int np = *maxpackages;
  for (int i = 1; i <= np; ++i) {
    const std::string& ppath = package_paths[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= np; ++j) {
      const int k = (i - 1) * np + j;
      BudgetTermType& term = budget_object->terms[static_cast<std::size_t>(k - 1)];
      // Resets the term even for a count of 0, which clears what an earlier period left in it. A
      // positive count must equal the number of entries added below, and does because both select
      // movers by the same two paths.
      term.budterm_reset(ientries(k));
      if (ientries(k) <= 0) continue;
      const std::string& rpath = package_paths[static_cast<std::size_t>(j - 1)];
      for (int n = 1; n <= *nmvr; ++n) {
        const MvrType& mv = movers[static_cast<std::size_t>(n - 1)];
        if (mv.provider_path != ppath || mv.receiver_path != rpath) continue;
        // A provider id can number something other than the feature that loses the water: outlet 1
        // of lake 2 is recorded under lake 2. The receiver id is used as it stands.
        const int id1 = package_movers[static_cast<std::size_t>(i - 1)].iprmap(mv.provider_id);
        // The sign is that of the provider, which loses the water: a moved rate of 5 is stored as
        // -5.
        term.budterm_update_term(id1, mv.receiver_id, -mv.rate_provided);
      }
    }
  }
  budget_object->budobj_accumulate_terms();
}

void GwfMvrType::mvr_ot_save_flows(int icbcfl, int) {
  // Needs both a BUDGET file, without which the unit is 0, and a step marked for saving.
  if (*ibudgetout > 0 && icbcfl != 0) {
    budget_object->budobj_save_flows(dis, *ibudgetout, npkg_kstp(), npkg_kper(), npkg_delt(), npkg_pertim(),
                                     npkg_totim(), *iout);
  }
}

void GwfMvrType::mvr_ot_print_flows(int, int ibudfl) {
  if (ibudfl != 0 && *iprflow != 0) mvr_fill_outputtab();
}

// Serves an exchange with one call for both outputs; a nonzero isuppress_output holds back the
// table and the file alike.
void GwfMvrType::mvr_bdsave(int icbcfl, int ibudfl, int isuppress_output) {
  if (ibudfl != 0 && *iprflow != 0 && isuppress_output == 0) mvr_fill_outputtab();
  if (icbcfl != 0 && isuppress_output == 0 && *ibudgetout > 0) {
    budget_object->budobj_save_flows(dis, *ibudgetout, npkg_kstp(), npkg_kper(), npkg_delt(), npkg_pertim(),
                                     npkg_totim(), *iout);
  }
}

// The budget table's rows of the step. Called in every step, printed or not, so that the
// CUMULATIVE column adds every step's volume, as the model budget does.
void GwfMvrType::mvr_accumulate_budget() {
  const int np = *maxpackages;
  // Drops the rates of the former step before the rows are added again, one for each listed
  // package, even if it moved nothing.
  budget.budget_reset();
  for (int i = 1; i <= np; ++i) {
    const std::string& path = package_paths[static_cast<std::size_t>(i - 1)];
    double ratin = 0.0, ratout = 0.0;
    for (int n = 1; n <= *nmvr; ++n) {
      const MvrType& mv = movers[static_cast<std::size_t>(n - 1)];
      // Seen from the mover, water from a provider comes in and water to a receiver goes out. If A
      // gives 5 to B, row A has 5 in and row B 5 out, so the totals balance; a package in both
      // roles gets both.
      if (mv.provider_path == path) ratin += mv.rate_provided;
      if (mv.receiver_path == path) ratout += mv.rate_provided;
    }
    // An exchange labels its rows with the full path, since its two models may each have a package
    // of the same name.
    const std::string& label = *iexgmvr == 1 ? path : package_names[static_cast<std::size_t>(i - 1)];
    budget.budget_add_single(ratin, ratout, npkg_delt(), label);
  }
}

void GwfMvrType::mvr_ot_bdsummary() {
  budget.budget_ot(npkg_kstp(), npkg_kper(), *iout);
}

void GwfMvrType::mvr_setup_outputtab() {
  // Leaves flow_table null, which mvr_fill_outputtab takes as nothing to print.
  if (*iprflow == 0) return;
  const std::string title = "WATER MOVER PACKAGE (" + rtrim(packName) + ") FLOW RATES";
  table_cr(flow_table, packName, title);
  // The seven columns declared below have to match, in number and order, the seven values that
  // mvr_fill_outputtab adds for each mover.
  flow_table->table_df(*maxmvr, 7, *iout, true);
  flow_table->table_initialize_column("NUMBER", 10);
  flow_table->table_initialize_column("PROVIDER LOCATION", LENMEMPATH);
  flow_table->table_initialize_column("PROVIDER ID", 10);
  flow_table->table_initialize_column("AVAILABLE RATE", 10);
  flow_table->table_initialize_column("PROVIDED RATE", 10);
  flow_table->table_initialize_column("RECEIVER LOCATION", LENMEMPATH);
  flow_table->table_initialize_column("RECEIVER ID", 10);
}

void GwfMvrType::mvr_fill_outputtab() {
  if (!flow_table) return;
  flow_table->table_set_kstpkper(npkg_kstp(), npkg_kper());
  flow_table->table_set_title("WATER MOVER PACKAGE (" + rtrim(packName) + ") FLOW RATES");
  // The table was made for MAXMVR rows; the row count is set to the movers in force before any
  // value is added.
  flow_table->table_set_maxbound(*nmvr);
  for (int n = 1; n <= *nmvr; ++n) {
    const MvrType& mv = movers[static_cast<std::size_t>(n - 1)];
    flow_table->table_add_term(n);
    flow_table->table_add_term(std::string_view(mv.provider_path));
    flow_table->table_add_term(mv.provider_id);
    // This is the offer just before the mover's own draw. Where two lines share a provider
    // offering 10 and the first takes 6, the second row shows 4.
    flow_table->table_add_term(mv.rate_available);
    flow_table->table_add_term(mv.rate_provided);
    flow_table->table_add_term(std::string_view(mv.receiver_path));
    flow_table->table_add_term(mv.receiver_id);
  }
}

// ---- release --------------------------------------------------------------------------------

void GwfMvrType::mvr_da() {
  // The mover's own parts go first and the base last, because this test still reads INUNIT, one of
  // the base scalars.
  if (*inunit > 0) {
    movers.clear();
    package_paths.clear();
    package_names.clear();
    package_movers.clear();
    budget.budget_da();
    budobj_release(budget_object);
    table_release(flow_table);
  }
  npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GwfMvrType::npkg_ar(const ModelStep&) {
  // The overrides from here on only unpack ModelStep, so the mvr_ routines can also be called
  // without one.
  mvr_ar();
}

void GwfMvrType::npkg_rp(const ModelStep&) {
  mvr_rp();
}

void GwfMvrType::npkg_ad(const ModelStep&) {
  mvr_ad();
}

void GwfMvrType::npkg_fc(const ModelStep&) {
  mvr_fc();
}

void GwfMvrType::npkg_cc(const ModelStep& s) {
  // The pointers in the step must not be null: mvr_cc receives what they point at by reference and
  // writes its objection back into the step.
  mvr_cc(s.innertot, s.kiter, s.iend, *s.icnvgmod, *s.cpak, *s.ipak, *s.dpak);
}

void GwfMvrType::npkg_bd(const ModelStep&) {
  mvr_bd();
}

void GwfMvrType::npkg_save(const ModelStep& s) {
  mvr_ot_save_flows(s.icbcfl, s.ibudfl);
}

void GwfMvrType::npkg_print(const ModelStep& s) {
  mvr_ot_print_flows(s.icbcfl, s.ibudfl);
}

void GwfMvrType::npkg_summary(const ModelStep&) {
  mvr_ot_bdsummary();
}

}  // namespace qv
