/*
 * Turns the water rates of the flow model's mover into solute mass for the receiving features and
 * keeps the same rates for output. Data runs from fmi->mover_budget through mvt_term_link to
 * mvt_entry_rate, which multiplies each water rate by the provider's concentration. mvt_fc adds
 * the results to the receivers' mover_mass, and mvt_fill_budobj later works them out again into
 * budobj from the concentrations given to mvt_bd. The budget objects take their shape from the
 * mover's terms, so mvt_rp builds them in the first step. mvt_bd has to run before the save, print
 * and summary methods, which read what it filled.
 */
#include "transport/gwt_mvt.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "boundary/bnd.hpp"
#include "discretization/dis_base.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// Used both where a term of budobj is first set up and where mvt_fill_budobj enlarges it, so an
// enlarged term keeps its text. Padded on the left to 16 characters.
constexpr const char* kFlowType = "        MVT-FLOW";

// The budget text of flow package ip without blanks ("LAK"), "" when it cannot be told: the
// package's own text when linked to the flow model, else the text of its record in the flow
// run's budget file.
std::string flow_package_kind(const GwtFmiType& fmi, int ip) {
  if (!*fmi.flows_from_file && fmi.flow_package_list) {
    const BndType* p = bnd_get_from_list(*fmi.flow_package_list, ip);
    return p ? trim(p->text) : std::string();
  }
  // ip counts from 1, package_names from 0. The two step lists are parallel and the loop stops at
  // the shorter one. A name that is not among them gives "", which mvt_check_provider lets pass.
  const std::string name = trim(fmi.package_names.at(static_cast<std::size_t>(ip - 1)));
  const BudgetFileReaderType& r = fmi.budget_reader;
  for (std::size_t i = 0; i < r.step_texts.size() && i < r.step_target_packages.size(); ++i)
    if (trim(r.step_target_packages[i]) == name) return trim(r.step_texts[i]);
  return std::string();
}

std::string location(std::string_view model, std::string_view package) {
  return trim(model) + " " + trim(package);
}

}  // namespace

void mvt_cr(std::unique_ptr<GwtMvtType>& mvt, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi) {
  npkg_make(mvt, name_model, "MVT", inunit, iout).fmi = fmi;
}

PackageScalars GwtMvtType::npkg_scalars() {
  return {{maxpackages, "MAXPACKAGES"}, {ibudgetout, "IBUDGETOUT"}};
}

// ---- define, allocate and read, read and prepare -------------------------------------------

void GwtMvtType::mvt_df(DisBaseType& dis_in) {
  dis = &dis_in;
  unit_write(*iout, " ");
  unit_write(*iout, " MVT -- MOVER TRANSPORT PACKAGE, VERSION 1, 4/15/2020 INPUT READ FROM UNIT " + itoa(*inunit));
  unit_write(*iout, "");
  unit_write(*iout, "");
  parser.parser_initialize(*inunit, *iout);
  budget_cr(budget, "the MVT package of " + trim(name_model));
  mvt_read_options();
  // The file has no other block: one given (a PERIOD block, say) would be silently ignored.
  bool found = false;
  int ierr = 0;
  std::string other;
  parser.parser_get_block("*", found, ierr, true, false, &other);
  if (found && trim(other) != "OPTIONS") {
    parser.parser_fail("    ***ERROR. UNKNOWN MVT BLOCK: " + trim(other) +
                       ". AN MVT6 FILE HOLDS ONLY AN OPTIONS BLOCK.");
  }
}

void GwtMvtType::mvt_read_options() {
  if (!npkg_open_options("MVT")) return;
  const int lst = *iout;
  const FlagOption flags[] = {{"SAVE_FLOWS", ipakcb, -1, "    FLOWS WILL BE SAVED TO BUDGET FILE"},
                              {"PRINT_INPUT", iprpak, 1, "    MVT INPUT WILL BE PRINTED."},
                              {"PRINT_FLOWS", iprflow, 1, "    MVT FLOWS WILL BE PRINTED TO LISTING FILE."}};
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (parser.parser_flag_keyword(keyword, flags, lst)) continue;
    if (keyword != "BUDGET") {
      // BUDGET takes a file name and so is not in the flag table; it is added by hand to the list
      // of known words for the message.
      std::vector<std::string> words = keywords_of(flags);
      words.emplace_back("BUDGET");
      parser.parser_fail_unknown("    ***ERROR. UNKNOWN MVT OPTION: " + keyword, words);
    }
    std::string fname;
    if (!parser.parser_get_file_after("FILEOUT", fname)) {
      // Stored only: the run ends where the stored errors are next counted.
      sim_store_error("OPTIONAL BUDGET KEYWORD MUST BE FOLLOWED BY FILEOUT");
      continue;
    }
    // The name is claimed before the file is opened, because REPLACE discards the contents of a
    // file that already has this name.
    if (!output_file_claim_among_outputs(fname, "MVT  BUDGET")) parser.parser_store_error_unit(true);
    *ibudgetout = 0;
    openfile(*ibudgetout, lst, fname, "DATA(BINARY)", "UNFORMATTED", "STREAM", "REPLACE");
    unit_write(lst, "    MVT BUDGET  WILL BE SAVED TO FILE: " + trim(fname));
    unit_write(lst, "    OPENED ON UNIT: " + fmt_i(*ibudgetout, 7));
  }
  unit_write(lst, " END OF MVT OPTIONS");
}

void GwtMvtType::mvt_ar() {
  mvt_setup_outputtab();
}

void GwtMvtType::mvt_rp() {
  // Set-up runs once, in step 1 of period 1, and the budobj test keeps a repeated call from
  // building it twice. The order matters: mvt_scan_flow checks the terms and sets MAXPACKAGES,
  // which budget_df then takes. Without a flow mover MAXPACKAGES stays 0 and budobj stays null,
  // and the later methods test for that.
  if (npkg_kper() != 1 || npkg_kstp() != 1 || budobj || !fmi->mover_budget) return;
  mvt_scan_flow();
  mvt_setup_budobj();
  budget.budget_df(*maxpackages, "TRANSPORT MOVER", "M");
}

void GwtMvtType::mvt_scan_flow() {
  const BudgetObjectType& mover = *fmi->mover_budget;
  const int n = static_cast<int>(mover.terms.size());
  // The flow mover has one term per ordered pair of its packages.
  int np = 0;
  while ((np + 1) * (np + 1) <= n) ++np;
  // For 9 terms np ends at 3 and the test passes; for 10 terms np is also 3, but 3 * 3 is not 10
  // and the run stops. A mover without terms gives 0 and passes, leaving no package names.
  if (np * np != n) {
    mvt_fail("    ***ERROR. THE WATER MOVER BUDGET HOLDS " + itoa(n) +
             " TERMS, NOT ONE FOR EACH PAIR OF ITS PACKAGES (A SQUARE NUMBER).");
  }
  *maxpackages = np;
  // Names are brought to one fixed length here and in mvt_accumulate_budget, so that the two
  // compare equal. When each ordered pair of packages has its term, each package occurs as a
  // provider, and the number of different provider names must therefore equal np: 9 terms have to
  // name 3 providers.
  paknames.clear();
  for (const BudgetTermType& t : mover.terms) {
    const std::string name = fixed_len(t.source_package, LENPACKAGENAME);
    bool known = false;
    for (const auto& k : paknames) known = known || k == name;
    if (!known) paknames.push_back(name);
  }
  if (static_cast<int>(paknames.size()) != np) {
    mvt_fail("    ***ERROR. THE WATER MOVER BUDGET NAMES " + itoa(static_cast<long long>(paknames.size())) +
             " PROVIDER PACKAGES FOR " + itoa(n) + " TERMS.");
  }
}

void GwtMvtType::mvt_setup_budobj() {
  const BudgetObjectType& mover = *fmi->mover_budget;
  const int n = static_cast<int>(mover.terms.size());
  budobj = budobj_cr("TRANSPORT MOVER");
  // What each provider gives, recorded for the budget file: no balance to close.
  budobj->budget.checks_balance = false;
  budobj->budobj_df(0, n, 0, 0, "M");
  // Term i of budobj stands for term i of the mover. mvt_fill_budobj and mvt_fill_outputtab walk
  // both lists with one index, so neither order may change alone.
  for (int i = 0; i < n; ++i) {
    const BudgetTermType& t = mover.terms[static_cast<std::size_t>(i)];
    budobj->terms[static_cast<std::size_t>(i)].budterm_initialize(kFlowType, t.source_model, t.source_package,
                                                                  t.target_model, t.target_package, t.capacity, false,
                                                                  false, 0, {}, false);
  }
}

void GwtMvtType::mvt_setup_outputtab() {
  // Without PRINT_FLOWS outputtab stays null, which mvt_fill_outputtab tests. The options must
  // have been read before this point.
  if (*iprflow == 0) return;
  const std::string title = "TRANSPORT MOVER PACKAGE (" + rtrim(packName) + ") FLOW RATES";
  table_cr(outputtab, packName, title);
  // The 7 is the number of columns set up below. mvt_fill_outputtab adds its values in the same
  // order, so a new column needs a changed count here and one more value there. The number of rows
  // is set anew at each printing.
  outputtab->table_df(1, 7, *iout, true);
  outputtab->table_initialize_column("NUMBER", 10);
  outputtab->table_initialize_column("PROVIDER LOCATION", LENMEMPATH);
  outputtab->table_initialize_column("PROVIDER ID", 10);
  outputtab->table_initialize_column("PROVIDER FLOW RATE", 10);
  outputtab->table_initialize_column("PROVIDER TRANSPORT RATE", 10);
  outputtab->table_initialize_column("RECEIVER LOCATION", LENMEMPATH);
  outputtab->table_initialize_column("RECEIVER ID", 10);
}

// ---- the mass moved -------------------------------------------------------------------------

[[noreturn]] void GwtMvtType::mvt_fail(const std::string& message) {
  // Callers rely on not coming back from here: mvt_entry_rate and mvt_provider_conc go on to index
  // arrays with the id that was checked.
  sim_store_error(message);
  // The flow run's mover file when the terms come from one, else this package's file.
  sim_store_error_unit(*fmi->iumvr != 0 ? *fmi->iumvr : *inunit, true);
  std::abort();  // not reached: the unit error ends the run
}

GwtMvtType::TermLink GwtMvtType::mvt_term_link(const BudgetTermType& term) {
  // Both positions count from 1, hence the "- 1" wherever they index a vector. The names are
  // looked up once per term, not once per entry.
  return TermLink{fmi->get_package_index(term.source_package), fmi->get_package_index(term.target_package)};
}

void GwtMvtType::mvt_check_id(std::string_view what, int id, int count, int ipak) {
  // Ids count from 1. With a count of 5 the ids 1 to 5 pass while 0 and 6 end the run; with a
  // count of 0 no id passes.
  if (id >= 1 && id <= count) return;
  mvt_fail("    ***ERROR. " + std::string(what) + " ID " + itoa(id) + " OF THE WATER MOVER IS OUTSIDE THE " +
           itoa(count) + " ENTRIES OF PACKAGE " + trim(fmi->package_names.at(static_cast<std::size_t>(ipak - 1))) +
           ".");
}

void GwtMvtType::mvt_check_provider(int ip) {
  // Reached only for a provider whose IATP is 0. A kind other than LAK or MAW, or one that cannot
  // be told, passes, and the cell of the provider's list entry then gives the concentration.
  const std::string kind = flow_package_kind(*fmi, ip);
  if (kind != "LAK" && kind != "MAW") return;
  const std::string name = trim(fmi->package_names.at(static_cast<std::size_t>(ip - 1)));
  sim_store_error("    ***ERROR. WATER MOVER PROVIDER " + name + " IS A " + kind +
                  " PACKAGE WITHOUT ITS TRANSPORT PACKAGE: THE SOLUTE IT MOVES NEEDS THE CONCENTRATIONS OF ITS " +
                  (kind == "LAK" ? "LAKES (LKT6)." : "WELLS (MWT6)."));
  sim_store_error_unit(*inunit, true);
}

double GwtMvtType::mvt_provider_conc(int ip, int id1, const Array1<double>& cnew) {
  const auto k = static_cast<std::size_t>(ip - 1);
  // With a transport package the id is a feature number and indexes feature_conc directly; without
  // one it is the number of a list entry, which has to be translated to a cell.
  if (fmi->iatp(ip) != 0) {
    const AptLinkType& link = fmi->apt_links.at(k);
    mvt_check_id("PROVIDER", id1, link.feature_conc.size(), ip);
    // An inactive feature gives its water without solute, as its own TO-MVR term books it.
    const bool inactive = link.feature_ibound.size() >= id1 && link.feature_ibound(id1) == 0;
    // The 0 of an inactive feature still goes through the mixing, so aquifer water from its cell
    // keeps its solute. With 3 units from the feature at 0 and 1 unit from the cell at 8 the
    // result is 2.
    const double c = inactive ? 0.0 : link.feature_conc(id1);
    return mvt_with_aquifer_water(ip, id1, c, cnew);
  }
  mvt_check_provider(ip);
  const PackageBudgetType& pb = fmi->package_budgets.at(k);
  // The smaller of the two sizes keeps the later access to nodes inside the array. A missing
  // entry_count counts as 0, and entries without numbers of their own then fail the check.
  const int count = pb.entry_count ? std::min(*pb.entry_count, pb.nodes.size()) : 0;
  // Entries read from a flow file carry their numbers, and the file leaves out the numbers
  // without a cell: only the lower bound can be checked there.
  if (!pb.pbud_has_entry_ids() || id1 < 1) mvt_check_id("PROVIDER", id1, count, ip);
  // An entry without a cell (a reach not connected to the aquifer) gives water without solute.
  const int j = pb.pbud_find_entry(id1);
  const int node = j > 0 ? pb.nodes(j) : 0;
  // An entry that was not found has node 0 and ends here too. The water is still moved in the flow
  // model, but it brings no mass.
  if (node < 1 || node > cnew.size()) return 0.0;
  return cnew(node);
}

double GwtMvtType::mvt_with_aquifer_water(int ip, int id1, double c, const Array1<double>& cnew) const {
  // k is the position of the flow package whose entries give the aquifer's share of the water, 0
  // when there is none. Each early return below hands back c unchanged: no such package, no entry
  // or cell for this feature, or no flow.
  const int k = fmi->fmi_aquifer_to_mover(ip);
  if (k == 0) return c;
  const PackageBudgetType& pb = fmi->package_budgets.at(static_cast<std::size_t>(k - 1));
  const int j = pb.pbud_find_entry(id1);
  const int node = j > 0 && j <= pb.nodes.size() ? pb.nodes(j) : 0;
  if (node < 1 || node > cnew.size()) return c;
  const double qa = std::fabs(pb.pbud_get_flow(j));
  // Besides saving work, this keeps the last line from dividing by zero: qf and qa are both
  // magnitudes, so their sum is above 0 once qa is.
  if (qa == 0.0) return c;
  // What the feature itself gives: its entry of its to-mover term.
  const AptLinkType& link = fmi->apt_links.at(static_cast<std::size_t>(ip - 1));
  double qf = 0.0;
  if (link.flow_budget && link.to_mover_term > 0) {
    const BudgetTermType& t = link.flow_budget->terms.at(static_cast<std::size_t>(link.to_mover_term - 1));
    // The size test has to come first, since it keeps entry id1 from being read past the end of
    // the list. The loop in the other branch also covers features with several entries, whose
    // rates it adds up, and features with none, which leave qf at 0.
    const int m = t.budterm_get_nlist();
    // One entry per feature, in their order (UZF cells), else every entry of the feature.
    if (id1 <= m && t.budterm_get_id1(id1) == id1) {
      qf = std::fabs(t.budterm_get_flow(id1));
    } else {
      for (int e = 1; e <= m; ++e)
        if (t.budterm_get_id1(e) == id1) qf += std::fabs(t.budterm_get_flow(e));
    }
  }
  // A mean weighted by the rates: 3 units at c = 10 and 1 unit from a cell at 2 give (30 + 2) / 4
  // = 8. When the feature itself gives nothing, the result is the cell's concentration.
  return (qf * c + qa * cnew(node)) / (qf + qa);
}

double GwtMvtType::mvt_entry_rate(const TermLink& link, int id1, int id2, double q, const Array1<double>& cnew) {
  // Tested before anything else, so that a provider is neither looked up nor checked for mass that
  // no receiver takes. A lake or well without its transport package therefore stops the run only
  // when the receiver has one.
  if (fmi->iatp(link.ir) == 0) return 0.0;
  mvt_check_id("RECEIVER", id2, fmi->apt_links.at(static_cast<std::size_t>(link.ir - 1)).mover_mass.size(), link.ir);
  // The mover's budget holds provided water as a negative rate, so q = -5 at a concentration of 2
  // gives the receiver +10.
  return -q * mvt_provider_conc(link.ip, id1, cnew);
}

void GwtMvtType::mvt_fc(const Array1<double>& cnew) {
  if (!fmi->mover_budget) return;
  // The received mass is built anew at each call. It has to be zeroed for every receiver before
  // the terms are read, because several terms can add to one feature, and a feature whose terms
  // are now empty would otherwise keep its old mass.
  for (int p = 1; p <= *fmi->nflowpack; ++p) {
    if (fmi->iatp(p) == 0) continue;
    for (double& m : fmi->apt_links.at(static_cast<std::size_t>(p - 1)).mover_mass) m = 0.0;
  }
  for (const BudgetTermType& t : fmi->mover_budget->terms) {
    const int nlist = t.budterm_get_nlist();
    if (nlist == 0) continue;
    const TermLink link = mvt_term_link(t);
    // mvt_entry_rate makes this test as well, but it is needed here before the receiver's link is
    // used to reach mover_mass.
    if (fmi->iatp(link.ir) == 0) continue;
    Array1<double>& mass = fmi->apt_links.at(static_cast<std::size_t>(link.ir - 1)).mover_mass;
    for (int j = 1; j <= nlist; ++j) {
      const int id2 = t.budterm_get_id2(j);
      // The rate comes before the sum for a reason: mvt_entry_rate checks id2 against the size of
      // this same array, so the next line can index it.
      const double rate = mvt_entry_rate(link, t.budterm_get_id1(j), id2, t.budterm_get_flow(j), cnew);
      mass(id2) += rate;
    }
  }
}

void GwtMvtType::mvt_cc(int kiter, int, int& icnvgmod, std::string& cpak, double& dpak) {
  if (!fmi->mover_budget || kiter != 1 || icnvgmod != 1) return;
  dpak = DNODATA;
  cpak = rtrim(packName);
  unit_write(*iout, "");
  unit_write(*iout, " MOVER PACKAGE REQUIRES AT LEAST TWO OUTER ITERATIONS. CONVERGE FLAG HAS BEEN RESET TO FALSE.");
}

// ---- budget and output ----------------------------------------------------------------------

void GwtMvtType::mvt_bd(const Array1<double>& cnew) {
  // The order is fixed: the summary adds up the flows that the first call has just stored in
  // budobj.
  mvt_fill_budobj(cnew);
  mvt_accumulate_budget();
}

void GwtMvtType::mvt_fill_budobj(const Array1<double>& cnew) {
  if (!fmi->mover_budget || !budobj) return;
  const BudgetObjectType& mover = *fmi->mover_budget;
  for (std::size_t i = 0; i < mover.terms.size() && i < budobj->terms.size(); ++i) {
    const BudgetTermType& t = mover.terms[i];
    BudgetTermType& b = budobj->terms[i];
    const int nlist = t.budterm_get_nlist();
    // A term read from a mover file holds as many entries as its step: the first step, which
    // set the room, may have had fewer.
    if (nlist > b.capacity) {
      b.budterm_initialize(kFlowType, b.source_model, b.source_package, b.target_model, b.target_package, nlist, false,
                           false, 0, {}, false);
    }
    // Empty terms are reset too, before the loop moves on, so that entries of the step before do
    // not stay in the budget.
    b.budterm_reset(nlist);
    if (nlist == 0) continue;
    const TermLink link = mvt_term_link(t);
    for (int j = 1; j <= nlist; ++j) {
      const int id1 = t.budterm_get_id1(j), id2 = t.budterm_get_id2(j);
      // An entry whose receiver has no transport package is stored with rate 0 rather than left
      // out. Entry j here thus stays entry j of the mover's term, and the flow table can print the
      // two side by side.
      b.budterm_update_term(id1, id2, mvt_entry_rate(link, id1, id2, t.budterm_get_flow(j), cnew));
    }
  }
  budobj->budobj_accumulate_terms();
}

void GwtMvtType::mvt_ot_saveflow(int icbcfl, int) {
  if (*ibudgetout == 0 || icbcfl == 0 || !budobj) return;
  budobj->budobj_save_flows(dis, *ibudgetout, npkg_kstp(), npkg_kper(), npkg_delt(), npkg_pertim(), npkg_totim(),
                            *iout);
}

void GwtMvtType::mvt_ot_printflow(int, int ibudfl) {
  if (ibudfl != 0 && *iprflow != 0) mvt_fill_outputtab();
}

void GwtMvtType::mvt_fill_outputtab() {
  if (!outputtab || !budobj || !fmi->mover_budget) return;
  const BudgetObjectType& mover = *fmi->mover_budget;
  // The rows are counted first because the table needs their number before it takes values, and
  // that number can change from step to step.
  int nrows = 0;
  for (const BudgetTermType& b : budobj->terms) nrows += b.budterm_get_nlist();
  outputtab->table_set_kstpkper(npkg_kstp(), npkg_kper());
  outputtab->table_set_title("TRANSPORT MOVER PACKAGE (" + rtrim(packName) + ") FLOW RATES");
  outputtab->table_set_maxbound(nrows);
  int row = 0;
  for (std::size_t i = 0; i < budobj->terms.size() && i < mover.terms.size(); ++i) {
    const BudgetTermType& b = budobj->terms[i];
    const BudgetTermType& t = mover.terms[i];
    const std::string provider = location(b.source_model, b.source_package);
    const std::string receiver = location(b.target_model, b.target_package);
    for (int j = 1; j <= b.budterm_get_nlist(); ++j) {
      outputtab->table_add_term(++row);
      outputtab->table_add_term(std::string_view(provider));
      outputtab->table_add_term(b.budterm_get_id1(j));
      // The sign is turned so that water and mass both print as positive amounts given by the
      // provider. The test on j keeps the read inside the mover's term should it be the shorter
      // one.
      outputtab->table_add_term(j <= t.budterm_get_nlist() ? -t.budterm_get_flow(j) : 0.0);
      outputtab->table_add_term(b.budterm_get_flow(j));
      outputtab->table_add_term(std::string_view(receiver));
      outputtab->table_add_term(b.budterm_get_id2(j));
    }
  }
}

// The summary's rows of the step. Called in every step, printed or not, so that the
// CUMULATIVE column adds every step's mass, as the model budget does.
void GwtMvtType::mvt_accumulate_budget() {
  if (!budobj || *maxpackages == 0) return;
  budget.budget_reset();
  for (const std::string& name : paknames) {
    double ratin = 0.0, ratout = 0.0;
    for (const BudgetTermType& b : budobj->terms) {
      // Mass a package provides goes to its first column and mass it receives to its second. If A
      // moves 10 to B, row A gets 10 and 0 and row B gets 0 and 10. A term from A to A counts in
      // both columns of its row.
      const bool from = fixed_len(b.source_package, LENPACKAGENAME) == name;
      const bool to = fixed_len(b.target_package, LENPACKAGENAME) == name;
      if (!from && !to) continue;
      for (int j = 1; j <= b.budterm_get_nlist(); ++j) {
        if (from) ratin += b.budterm_get_flow(j);
        if (to) ratout += b.budterm_get_flow(j);
      }
    }
    budget.budget_add_single(ratin, ratout, npkg_delt(), name);
  }
}

void GwtMvtType::mvt_ot_bdsummary() {
  // A flow mover without packages has no rows, and no table is printed.
  if (!budobj || *maxpackages == 0) return;
  budget.budget_ot(npkg_kstp(), npkg_kper(), *iout);
}

// ---- release --------------------------------------------------------------------------------

void GwtMvtType::mvt_da() {
  // A package without an input file skips these releases. The unit has to be read before npkg_da,
  // which comes last because it ends the base part that inunit belongs to.
  if (*inunit > 0) {
    paknames.clear();
    budget.budget_da();
    budobj_release(budobj);
    table_release(outputtab);
  }
  fmi = nullptr;
  npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GwtMvtType::npkg_df(const ModelStep& s) {
  mvt_df(*s.dis);
}

void GwtMvtType::npkg_ar(const ModelStep&) {
  mvt_ar();
}

void GwtMvtType::npkg_rp(const ModelStep&) {
  mvt_rp();
}

// The moved mass is worked out from s.x as it stands at this filling and enters as a plain amount,
// not as a coefficient. It thus follows a change of the provider's concentration only at the next
// filling.
void GwtMvtType::npkg_fc(const ModelStep& s) {
  mvt_fc(s.x);
}

void GwtMvtType::npkg_cc(const ModelStep& s) {
  mvt_cc(s.kiter, s.iend, *s.icnvgmod, *s.cpak, *s.dpak);
}

void GwtMvtType::npkg_bd(const ModelStep& s) {
  mvt_bd(s.x);
}

void GwtMvtType::npkg_save(const ModelStep& s) {
  mvt_ot_saveflow(s.icbcfl, s.ibudfl);
}

void GwtMvtType::npkg_print(const ModelStep& s) {
  mvt_ot_printflow(s.icbcfl, s.ibudfl);
}

void GwtMvtType::npkg_summary(const ModelStep&) {
  mvt_ot_bdsummary();
}

}  // namespace qv
