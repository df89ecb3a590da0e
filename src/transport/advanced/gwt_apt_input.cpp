// The transport base's input: OPTIONS, DIMENSIONS and PACKAGEDATA, and the link to the flow
// package's budget terms that every step reads.
#include <algorithm>
#include <cmath>
#include <utility>

#include "discretization/dis_base.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "transport/advanced/gwt_apt.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// Reads the package's input and ties its features to the budget of the flow package it follows.
// bnd_read_dimensions leads: it has the variant find the flow budget, maps the budget's terms to
// positions, checks their ids, reads PACKAGEDATA and then sets up the budget and the table. bnd_ar
// comes later, sets the starting state and registers the package with the flow model interface.
// The idxbud positions are shared by all of this and by the budget code; they count from one, and
// zero means the flow budget has no such term.
void GwtAptType::apt_find_flow_package(std::string_view flow_type, bool (*of_type)(const BndType& flowpak),
                                       BudgetObjectType* (*budobj_of)(BndType& flowpak)) {
  flowbudobj = nullptr;
  flowpackage = nullptr;
  flow_package_undefined = false;
  std::vector<std::string> names;
  // With flows read from a file there is only a budget, no package object: flowpackage stays null,
  // so concentrations are not copied back to a flow package.
  if (fmi && fmi->flows_from_file && *fmi->flows_from_file) {
    // The search takes a budget of any type by its name.
    for (const auto& b : fmi->advanced_budgets)
      if (b.budobj) names.push_back(trim(b.budobj->object_name));
    flow_names_note = names_note("FLOW PACKAGES WITH A BUDGET FILE IN FMI PACKAGEDATA", names);
    fmi->fmi_find_package_budobj(flowpackagename, flowbudobj);
    return;
  }
  const int count = fmi && fmi->flow_package_list ? fmi->flow_package_list->list_count() : 0;
  for (int i = 1; i <= count; ++i) {
    const BndType* p = bnd_get_from_list(*fmi->flow_package_list, i);
    // The list for the error message holds only packages of the wanted type, although the search
    // further down matches on name alone.
    if (p && of_type(*p)) names.push_back(trim(p->packName));
  }
  flow_names_note = names_note(std::string(flow_type) + " PACKAGES OF THE FLOW MODEL", names);
  if (count == 0) return;
  // Both names are brought to the same fixed length before comparing, so trailing blanks cannot
  // make equal names differ.
  const std::string key = fixed_len(flowpackagename, LENPACKAGENAME);
  for (int i = 1; i <= fmi->flow_package_list->list_count(); ++i) {
    BndType* p = bnd_get_from_list(*fmi->flow_package_list, i);
    if (p && fixed_len(p->packName, LENPACKAGENAME) == key) {
      flowpackage = p;
      flowbudobj = budobj_of(*p);
      // The flag is set only when the named package has the right type but no budget yet. A
      // package of another type leaves it false, and apt_map_budget_terms then reports just the
      // failed search and the names available.
      flow_package_undefined = flowbudobj == nullptr && of_type(*p);
      return;
    }
  }
}

// An absent term counts as having no entries, so callers can use the result as a loop bound or a
// test without looking at the index first.
int GwtAptType::flow_nlist(int idx) const {
  return idx > 0 ? flow_term(idx).budterm_get_nlist() : 0;
}

// Finds where each common term sits in the flow budget and takes the feature count and maxbound
// from it. Returns false after storing errors, and the caller must then stop, since later steps
// use these positions without testing them.
bool GwtAptType::apt_map_budget_terms() {
  const std::string pname = trim(packName);
  if (flowbudobj == nullptr) {
    sim_store_error("COULD NOT FIND FLOW PACKAGE WITH NAME " + trim(flowpackagename) + ".");
    sim_store_error(flow_names_note);
    // The package of that name and type is there but its flow model is defined after this one.
    if (flow_package_undefined) {
      sim_store_error("FLOW PACKAGE " + trim(flowpackagename) +
                      " IS NOT DEFINED YET: ITS FLOW MODEL MUST COME BEFORE TRANSPORT MODEL " + trim(name_model) +
                      " IN THE MODELS BLOCK OF THE SIMULATION NAME FILE.");
    }
    return false;
  }
  *idxbudfjf = *idxbudgwf = *idxbudsto = *idxbudtmvr = *idxbudfmvr = *idxbudaux = 0;
  const int nterm = static_cast<int>(flowbudobj->terms.size());
  for (int ip = 1; ip <= nterm; ++ip) {
    // Terms are recognised by their trimmed text. If a text occurred twice, the later position
    // would replace the earlier one.
    const std::string t = trim(flow_term(ip).budterm_get_flowtype());
    if (t == "FLOW-JA-FACE")
      *idxbudfjf = ip;
    else if (t == "GWF")
      *idxbudgwf = ip;
    else if (t == "STORAGE")
      *idxbudsto = ip;
    else if (t == "TO-MVR")
      *idxbudtmvr = ip;
    else if (t == "FROM-MVR")
      *idxbudfmvr = ip;
    else if (t == "AUXILIARY")
      *idxbudaux = ip;
  }
  *ncv = flowbudobj->cv_count;
  // Errors are collected rather than returned at once, so a budget lacking both GWF and STORAGE
  // gets both messages in one run.
  bool ok = true;
  if (*idxbudgwf == 0) {
    sim_store_error("Flow package budget of " + pname + " has no GWF term.");
    ok = false;
  }
  // The volumes come from the STORAGE term's first auxiliary value, one entry per feature.
  if (*idxbudsto == 0) {
    sim_store_error("Flow package budget of " + pname + " has no STORAGE term.");
    ok = false;
  } else if (flow_term(*idxbudsto).capacity < *ncv || flow_term(*idxbudsto).aux_count < 1) {
    sim_store_error("Flow package budget of " + pname + " has a STORAGE term with fewer than " + std::to_string(*ncv) +
                    " entries or without a volume.");
    ok = false;
  }
  // The matrix pattern is built from these entries before the coupled grids are compared: a
  // feature or cell outside the package's rows or the model's cells is an error here.
  if (ok) ok = apt_check_term_ids(*idxbudgwf, *dis->nodes);
  // The remaining checks run only while ok holds, because flow_term needs a valid position. For
  // TO-MVR the limit is 0, which leaves the second id unchecked.
  if (ok && *idxbudfjf != 0) ok = apt_check_term_ids(*idxbudfjf, *ncv);
  if (ok && *idxbudtmvr != 0) ok = apt_check_term_ids(*idxbudtmvr, 0);
  // maxbound is the capacity of the GWF term, not its present number of entries, so arrays sized
  // by it also fit a step with more entries.
  if (ok) *maxbound = flow_term(*idxbudgwf).capacity;
  return ok;
}

// Checks the first id of each entry against the feature count and the second against max_id2,
// where 0 means no limit. It stops at the first bad entry: with 3 features, an entry naming
// feature 4 is reported as outside 1 to 3.
bool GwtAptType::apt_check_term_ids(int idx, int max_id2) {
  const BudgetTermType& t = flow_term(idx);
  for (int j = 1; j <= t.budterm_get_nlist(); ++j) {
    const int id1 = t.budterm_get_id1(j), id2 = t.budterm_get_id2(j);
    const bool bad1 = id1 < 1 || id1 > *ncv;
    if (!bad1 && (max_id2 == 0 || (id2 >= 1 && id2 <= max_id2))) continue;
    sim_store_error("Flow package budget of " + trim(packName) + ": entry " + std::to_string(j) + " of term " +
                    trim(t.budterm_get_flowtype()) + " has the " + (bad1 ? "feature " : "id ") +
                    std::to_string(bad1 ? id1 : id2) + ", outside 1 to " + std::to_string(bad1 ? *ncv : max_id2) + ".");
    return false;
  }
  return true;
}

// Lists the flow budget's terms in the output and records which ones this package reads, either as
// a common term or as one the variant put in variant_terms_. apt_warn_unread_terms relies on the
// record made here.
void GwtAptType::apt_identify_flow_terms(std::string_view flowtype) {
  if (flowbudobj == nullptr) return;
  const int nterm = static_cast<int>(flowbudobj->terms.size());
  const std::string sn = short_name();
  const std::string ft(flowtype);
  owned_ints(kBudSsm, idxbudssm, nterm);
  // One flag per term, all cleared here, lets each unread term be warned about once.
  unread_warned_.assign(static_cast<std::size_t>(nterm), false);
  unit_write(*iout, "");
  unit_write(*iout, "PROCESSING " + sn + " INFORMATION FOR " + fixed_len(packName, LENPACKAGENAME));
  unit_write(*iout, "  IDENTIFYING FLOW TERMS IN " + ft + " PACKAGE");
  unit_write(*iout, "  NUMBER OF " + ft + " = " + std::to_string(flowbudobj->cv_count));
  const std::pair<std::string_view, int*> common[] = {{"FLOW-JA-FACE", idxbudfjf}, {"GWF", idxbudgwf},
                                                      {"STORAGE", idxbudsto},      {"TO-MVR", idxbudtmvr},
                                                      {"FROM-MVR", idxbudfmvr},    {"AUXILIARY", idxbudaux}};
  // Variant positions start from zero so that a term missing from the flow budget stays marked as
  // absent.
  for (const VariantTerm& o : variant_terms_) **o.idx = 0;
  int unread = 0;
  for (int ip = 1; ip <= nterm; ++ip) {
    const std::string t = trim(flow_term(ip).budterm_get_flowtype());
    bool read = false;
    for (const auto& [text, idx] : common)
      if (t == text) {
        *idx = ip;
        read = true;
      }
    for (const VariantTerm& o : variant_terms_)
      if (t == o.text) {
        **o.idx = ip;
        read = true;
      }
    // Read terms get 0 and the others a running number. For GWF, A, STORAGE, B, where nothing
    // matches A or B, the entries are 0, 1, 0, 2.
    idxbudssm(ip) = read ? 0 : ++unread;
    unit_write(*iout, "  TERM " + std::to_string(ip) + " = " + t);
    unit_write(*iout, "   MAX NO. OF ENTRIES = " + std::to_string(flow_term(ip).capacity));
  }
  unit_write(*iout, "DONE PROCESSING " + sn + " INFORMATION");
  unit_write(*iout, "");
  unit_write(*iout, "");
}

// Warns when a term that this package does not read actually moves water. apt_fill_budobj calls it
// at each filling, so a term that is idle at first is still caught when it starts to flow.
void GwtAptType::apt_warn_unread_terms() {
  if (flowbudobj == nullptr) return;
  // The smaller of the two sizes is used, so terms without an entry in idxbudssm are passed over.
  const int nterm = std::min(static_cast<int>(flowbudobj->terms.size()), idxbudssm.size());
  for (int ip = 1; ip <= nterm; ++ip) {
    const auto k = static_cast<std::size_t>(ip - 1);
    if (idxbudssm(ip) == 0 || k >= unread_warned_.size() || unread_warned_[k]) continue;
    const BudgetTermType& t = flow_term(ip);
    bool flowing = false;
    // The scan ends at the first nonzero flow; a term with only zero flows is left unmarked and is
    // looked at again next time.
    for (int i = 1; i <= t.budterm_get_nlist() && !flowing; ++i) flowing = t.budterm_get_flow(i) != 0.0;
    if (!flowing) continue;
    unread_warned_[k] = true;
    sim_store_warning(short_name() + " package " + trim(packName) + ": the water of term " +
                      trim(t.budterm_get_flowtype()) + " of flow package " + trim(flowpackagename) +
                      " carries no solute in this package, so the solute budget leaves it out.");
  }
}

// Checks a budget read from file, whose entries may change between steps. Flows from a model in
// the same run return true at once. Only the first problem found is reported.
bool GwtAptType::apt_check_flow_budget() {
  if (flowbudobj == nullptr || fmi == nullptr || !fmi->flows_from_file || !*fmi->flows_from_file) return true;
  const int nterm = static_cast<int>(flowbudobj->terms.size());
  std::string error;
  for (int ip = 1; ip <= nterm && error.empty(); ++ip) {
    const BudgetTermType& t = flow_term(ip);
    const std::string text = trim(t.budterm_get_flowtype());
    const int n = t.budterm_get_nlist();
    // Only GWF and FLOW-JA-FACE have a limit on their number of entries; other terms get -1, which
    // switches the test off. With 12 entries mapped, a step with 13 is an error, while one with 12
    // or fewer passes.
    const int mapped = ip == *idxbudgwf ? gwf_mapped_ : ip == *idxbudfjf ? fjf_mapped_ : -1;
    if (mapped >= 0 && n > mapped) {
      error = "term " + text + " has " + std::to_string(n) + " entries, more than the " + std::to_string(mapped) +
              " of its first step";
      break;
    }
    for (int i = 1; i <= n && error.empty(); ++i) {
      const int id1 = t.budterm_get_id1(i), id2 = t.budterm_get_id2(i);
      // The first id must be a feature in every term. The second is tested only for GWF, as a
      // cell, and for FLOW-JA-FACE, as a feature.
      if (id1 < 1 || id1 > *ncv) {
        error = "entry " + std::to_string(i) + " of term " + text + " has feature " + std::to_string(id1) +
                ", not within 1 to " + std::to_string(*ncv);
      } else if (ip == *idxbudgwf && (id2 < 1 || id2 > *dis->nodes)) {
        error = "entry " + std::to_string(i) + " of term " + text + " has cell " + std::to_string(id2) +
                ", not within 1 to " + std::to_string(*dis->nodes);
      } else if (ip == *idxbudfjf && (id2 < 1 || id2 > *ncv)) {
        error = "entry " + std::to_string(i) + " of term " + text + " has feature " + std::to_string(id2) +
                ", not within 1 to " + std::to_string(*ncv);
      }
    }
  }
  if (error.empty()) return true;
  const std::string msg =
      "Flow package budget of " + trim(flowpackagename) + " read for " + trim(packName) + ": " + error + ".";
  // When the budget has a file reader, the error is tied to that file's unit, so the user is
  // pointed to the budget file rather than to this package's input.
  if (flowbudobj->file_reader) {
    sim_store_error(msg);
    sim_store_error_unit(flowbudobj->file_reader->unit);
  } else {
    sim_store_error(msg, true);
  }
  return false;
}

std::string GwtAptType::short_name() const {
  return trim(text);
}

// found starts true and is cleared only in the last branch, so each new option branch counts as
// recognised without setting it.
void GwtAptType::bnd_options(const std::string& option, bool& found) {
  found = true;
  const std::string sn = short_name();
  if (option == "FLOW_PACKAGE_NAME") {
    flowpackagename = fixed_len(parser.parser_get_string_caps(), LENPACKAGENAME);
    unit_write(*iout,
               "    THIS " + sn + " PACKAGE CORRESPONDS TO A GWF PACKAGE WITH THE NAME " + trim(flowpackagename));
  } else if (option == "FLOW_PACKAGE_AUXILIARY_NAME") {
    flowpackageauxname = fixed_len(parser.parser_get_string_caps(), LENPACKAGENAME);
    unit_write(*iout,
               "    SIMULATED CONCENTRATIONS WILL BE COPIED INTO THE FLOW PACKAGE AUXILIARY VARIABLE WITH THE NAME " +
                   trim(flowpackageauxname));
  } else if (option.rfind("DEV_", 0) == 0) {
    // These words are refused with an error listing the valid options, yet found stays true.
    parser.parser_store_invalid_keyword(bnd_option_keywords());
  } else if (option == "PRINT_CONCENTRATION") {
    *iprconc = 1;
    unit_write(*iout, "    " + sn + " CONCENTRATIONS WILL BE PRINTED TO LISTING FILE.");
  } else if (option == "CONCENTRATION" || option == "BUDGET") {
    // Both options share this branch; the word itself selects whether the unit goes to ibudgetout
    // or iconcout. Output is later written only when that unit is above zero.
    parser.parser_open_fileout(*iout, *(option == "BUDGET" ? ibudgetout : iconcout), true, sn + " " + option,
                               "OPTIONAL " + option + " KEYWORD MUST BE FOLLOWED BY FILEOUT");
  } else {
    found = false;
  }
}

std::vector<std::string> GwtAptType::bnd_option_words() const {
  return {"FLOW_PACKAGE_NAME", "FLOW_PACKAGE_AUXILIARY_NAME", "PRINT_CONCENTRATION", "CONCENTRATION", "BUDGET"};
}

void GwtAptType::bnd_read_dimensions() {
  const std::string sn = short_name();
  // Without FLOW_PACKAGE_NAME the flow package is assumed to have this package's own name. This
  // must be settled before the search, which uses flowpackagename.
  if (is_blank(flowpackagename)) {
    flowpackagename = fixed_len(packName, LENPACKAGENAME);
    unit_write(*iout, "    THE FLOW PACKAGE NAME FOR " + sn + " WAS NOT SPECIFIED.  SETTING FLOW PACKAGE NAME TO " +
                          trim(flowpackagename));
  }
  // The variant's own checks of the flow budget (its terms, their ids) come first: a budget
  // they refuse is not read further.
  const int errors_before = sim_count_errors();
  pak_find_flow_package();
  // The error count is compared with its earlier value, so errors already stored by the options do
  // not stop the mapping; only new ones from the variant's search do.
  if (sim_count_errors() > errors_before || !apt_map_budget_terms()) {
    parser.parser_store_error_unit();
    return;
  }
  if (!apt_check_flow_budget()) return;
  *nbound = *maxbound;
  unit_write(*iout, "SETTING DIMENSIONS FOR PACKAGE " + fixed_len(packName, LENPACKAGENAME));
  unit_write(*iout, "  NUMBER OF CONTROL VOLUMES = " + std::to_string(*ncv));
  unit_write(*iout, "  MAXBOUND = " + std::to_string(*maxbound));
  unit_write(*iout, "  NBOUND = " + std::to_string(*nbound));
  *npakeq = *ncv;
  unit_write(*iout, "  " + sn + " SOLVED AS PART OF GWT MATRIX EQUATIONS");
  unit_write(*iout, "DONE SETTING DIMENSIONS FOR " + sn);
  unit_write(*iout, "");
  unit_write(*iout, "");
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  apt_read_packagedata();
  bnd_define_listlabel();
  // The budget setup needs the mapped positions, ncv and maxbound, so it can only follow the steps
  // above.
  apt_setup_budobj();
  apt_setup_tableobj();
}

void GwtAptType::bnd_define_listlabel() {
  bnd_build_listlabel({"STRESS RATE"});
}

// Builds the concentration table only when printing was asked for; otherwise conctab stays unset
// and bnd_ot_dv skips it. The number of columns given to table_df must agree with the columns
// initialised: three with boundnames, two without.
void GwtAptType::apt_setup_tableobj() {
  if (*iprconc <= 0) return;
  const std::string title = short_name() + " PACKAGE (" + trim(packName) + ") CONCENTRATION FOR EACH CONTROL VOLUME";
  table_cr(conctab, packName, title);
  conctab->table_df(*ncv, *inamedbound == 1 ? 3 : 2, *iout, true);
  if (*inamedbound == 1) conctab->table_initialize_column("NAME", 20, 0);
  conctab->table_initialize_column("NUMBER", 10, 1);
  conctab->table_initialize_column("CONC", 12, 1);
}

void GwtAptType::apt_read_packagedata() {
  const int n = *ncv;
  npkg_add_arrays({{strt, "STRT", n, 1.0e20}, {lauxvar, "LAUXVAR", *naux, n}, {xoldpak, "XOLDPAK", n, 1.0e20}});
  // At least one string is stored even for zero features. featurename is laid over this storage,
  // so resizing the vector later would leave it pointing at freed memory.
  featurename_store_.assign(static_cast<std::size_t>(std::max(n, 1)), std::string());
  featurename = Array1<std::string>(featurename_store_.data(), n);
  // Counts the lines given for each feature, so that missing and repeated ones can both be
  // reported after the block.
  std::vector<int> count(static_cast<std::size_t>(n), 0);
  const std::string sn = short_name();
  if (!parser.parser_open_block("PACKAGEDATA", true, true)) {
    parser.parser_store_missing_block("ERROR.  REQUIRED PACKAGEDATA BLOCK NOT FOUND.");
  } else {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING " + sn + " PACKAGEDATA");
    bool endofblock = false;
    while (true) {
      parser.parser_get_next_line(endofblock);
      if (endofblock) break;
      const int itemno = parser.parser_get_integer();
      if (itemno < 1 || itemno > n) {
        sim_store_error("    ****ERROR. itemno MUST BE > 0 and <=  " + fmt_i(n, 6));
        // A bad number cannot index the arrays, so the rest of the line is dropped and reading
        // goes on, which lets one run report several errors.
        continue;
      }
      ++count[static_cast<std::size_t>(itemno - 1)];
      strt(itemno) = parser.parser_get_double();
      if (std::abs(strt(itemno)) > DMAXSOLVABLE) {
        sim_store_error("    ****ERROR. STARTING CONCENTRATION OF FEATURE " + itoa(itemno) + " (" +
                        fmt_g0(strt(itemno)) + ") IS BEYOND 1E150 IN MAGNITUDE.");
      }
      std::vector<std::string> words;
      // The auxiliary words stand between the concentration and the optional boundname, so they
      // are taken off the line first and interpreted afterwards.
      for (int j = 1; j <= *naux; ++j) words.push_back(parser.parser_get_value_word().substr(0, 50));
      std::string digits = std::to_string(itemno);
      // The default name pads the number to nine digits: feature 12 becomes Feature000000012. The
      // size test keeps the unsigned subtraction from wrapping for longer numbers.
      std::string name = "Feature" + std::string(digits.size() < 9 ? 9 - digits.size() : 0, '0') + digits;
      if (*inamedbound == 1) {
        const std::string bname = parser.parser_get_string_caps().substr(0, LENBOUNDNAME);
        if (!is_blank(bname)) name = bname;
      }
      featurename(itemno) = name;
      // The address of the array element is passed, not just the text, because a word may name a
      // time series that supplies the value instead of a number.
      for (int j = 1; j <= *naux; ++j)
        read_value_or_time_series_adv(words[static_cast<std::size_t>(j - 1)], itemno, j, &lauxvar(j, itemno), packName,
                                      "AUX", ts_manager.get(), *iprpak, auxname(j));
    }
    // A repeated feature has already overwritten its earlier values by now, but it is still an
    // error, as is one with no line at all.
    for (int i = 1; i <= n; ++i) {
      const int c = count[static_cast<std::size_t>(i - 1)];
      if (c == 0) sim_store_error("ERROR.  NO DATA SPECIFIED FOR FEATURE " + std::to_string(i));
      if (c > 1)
        sim_store_error("ERROR.  DATA FOR FEATURE " + std::to_string(i) + " SPECIFIED " + std::to_string(c) + " TIMES");
    }
    unit_write(*iout, " END OF " + sn + " PACKAGEDATA");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// Sets the starting concentrations and states, assigns cells to the exchange entries, and links
// the package to the flow model interface and, if asked, to a flow package auxiliary variable.
void GwtAptType::bnd_ar() {
  if (obs) obs->obs_ar();
  unit_write(*iout, " ");
  unit_write(*iout,
             " APT -- ADVANCED PACKAGE TRANSPORT, VERSION 1, 3/5/2020 INPUT READ FROM UNIT " + std::to_string(*inunit));
  unit_write(*iout, "");
  unit_write(*iout, "");
  apt_allocate_arrays();
  for (int n = 1; n <= *ncv; ++n) {
    xnewpak(n) = strt(n);
    // The status text becomes the code tested elsewhere: -1 for constant, 0 for inactive, 1 for
    // active. Any other text leaves iboundfeat unchanged.
    if (status(n) == "CONSTANT")
      iboundfeat(n) = -1;
    else if (status(n) == "INACTIVE")
      iboundfeat(n) = 0;
    else if (status(n) == "ACTIVE")
      iboundfeat(n) = 1;
  }
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  // Boundary j is entry j of the GWF term, so a feature with three cells takes up three
  // boundaries, all carrying its name.
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j) {
    nodelist(j) = gwf.budterm_get_id2(j);
    if (*inamedbound == 1) boundname(j) = featurename(gwf.budterm_get_id1(j));
  }
  if (fmi) {
    *igwfaptpak = fmi->get_package_index(flowpackagename);
    // One transport package serves a flow package: a second would add the feature's exchange
    // with the aquifer a second time.
    if (*igwfaptpak > 0 && fmi->iatp(*igwfaptpak) != 0) {
      sim_store_error("FLOW PACKAGE " + trim(flowpackagename) + " IS ALREADY FOLLOWED BY ANOTHER TRANSPORT PACKAGE. " +
                      short_name() + " PACKAGE " + trim(packName) + " CANNOT ALSO FOLLOW IT.");
      parser.parser_store_error_unit();
      return;
    }
    // If the package index is 0, the subtraction gives -1, which converts to the largest unsigned
    // value, so the size test below fails and no link is stored.
    const auto i = static_cast<std::size_t>(*igwfaptpak - 1);
    fmi->fmi_follow_package(*igwfaptpak);
    if (i < fmi->apt_links.size())
      fmi->apt_links[i] = AptLinkType{xnewpak, qmfrommvr, iboundfeat, flowbudobj, pak_to_mover_term()};
  }
  // This needs the flow package object itself, so with flows read from a file the auxiliary name
  // is not looked up and gives no error.
  if (flowpackage && !is_blank(flowpackageauxname)) {
    const std::string key = fixed_len(flowpackageauxname, LENPACKAGENAME);
    *iauxfpconc = 0;
    // The search stops at the first matching name; an index still at 0 afterwards means that no
    // variable matched.
    for (int j = 1; j <= *flowpackage->naux && *iauxfpconc == 0; ++j)
      if (fixed_len(flowpackage->auxname(j), LENPACKAGENAME) == key) *iauxfpconc = j;
    if (*iauxfpconc == 0) {
      sim_store_error("COULD NOT FIND AUXILIARY VARIABLE " + trim(flowpackageauxname) + " IN FLOW PACKAGE " +
                      trim(flowpackagename));
      std::vector<std::string> auxnames;
      for (int j = 1; j <= *flowpackage->naux; ++j) auxnames.push_back(flowpackage->auxname(j));
      sim_store_error(names_note("AUXILIARY VARIABLES OF FLOW PACKAGE " + trim(flowpackagename), auxnames));
      parser.parser_store_error_unit();
      return;
    }
    // The variable is marked as one the flow package should not update itself, since its values
    // now come from here. The starting concentrations are then copied at once, so it is filled
    // before bnd_cq first runs.
    flowpackage->noupdateauxvar(*iauxfpconc) = 1;
    apt_copy2flowp();
  }
}

}  // namespace qv
