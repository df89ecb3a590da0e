#include "transport/advanced/gwt_apt.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "discretization/dis_base.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

void program_error(std::string_view hook) {
  sim_store_error("Program error: " + std::string(hook) + " not implemented.", true);
}

}  // namespace

// ---- allocation -----------------------------------------------------------------------------

PackageScalars GwtAptType::npkg_scalars() {
  return {{iauxfpconc, "IAUXFPCONC"},
          {imatrows, "IMATROWS", 1},
          {iprconc, "IPRCONC"},
          {iconcout, "ICONCOUT"},
          {ibudgetout, "IBUDGETOUT"},
          {igwfaptpak, "IGWFAPTPAK"},
          {ncv, "NCV"},
          {idxbudfjf, "IDXBUDFJF"},
          {idxbudgwf, "IDXBUDGWF"},
          {idxbudsto, "IDXBUDSTO"},
          {idxbudtmvr, "IDXBUDTMVR"},
          {idxbudfmvr, "IDXBUDFMVR"},
          {idxbudaux, "IDXBUDAUX"},
          {nconcbudssm, "NCONCBUDSSM"}};
}

void GwtAptType::apt_allocate_arrays() {
  bnd_allocate_arrays(std::nullopt, std::nullopt);
  const int n = *ncv;
  mem_allocate(dbuff, *iconcout > 0 ? n : 0, "DBUFF", memoryPath);
  status_store_.assign(static_cast<std::size_t>(std::max(n, 1)), std::string());
  status = Array1<std::string>(status_store_.data(), n);
  mem_allocate(concfeat, n, "CONCFEAT", memoryPath);
  mem_allocate(qsto, n, "QSTO", memoryPath);
  mem_allocate(ccterm, n, "CCTERM", memoryPath);
  mem_allocate(concbudssm, *nconcbudssm, n, "CONCBUDSSM", memoryPath);
  mem_allocate(qmfrommvr, n, "QMFROMMVR", memoryPath);
  for (int i = 1; i <= n; ++i) {
    status(i) = "ACTIVE";
    qsto(i) = ccterm(i) = qmfrommvr(i) = concfeat(i) = 0.0;
    for (int j = 1; j <= *nconcbudssm; ++j) concbudssm(j, i) = 0.0;
  }
  arrays_allocated_ = true;
}

void GwtAptType::bnd_set_pointers(int* neq_model, const Array1<int>& ibound_model, const Array1<double>& xnew_model,
                                  const Array1<double>& xold_model, const Array1<double>& flowja_model) {
  BndType::bnd_set_pointers(neq_model, ibound_model, xnew_model, xold_model, flowja_model);
  // The feature rows follow the model's cells and the rows of earlier packages.
  const int istart = *dis->nodes + *ioffset;
  iboundfeat = Array1<int>(ibound_model.data() + istart, *ncv);
  xnewpak = Array1<double>(xnew_model.data() + istart, *ncv);
}

Array1<int> GwtAptType::owned_ints(IntStore slot, int n) {
  std::vector<int>& store = int_store_[static_cast<std::size_t>(slot)];
  store.assign(static_cast<std::size_t>(std::max(n, 1)), 0);
  return Array1<int>(store.data(), n);
}

void GwtAptType::apt_add_variant_term(int*& idx, std::string_view memname, std::string_view text,
                                      std::string_view budtext) {
  npkg_add_scalars({{idx, memname}});
  variant_terms_.push_back({&idx, text, budtext});
}

void GwtAptType::apt_add_variant_conc(Array1<double>& conc, std::string_view memname, std::string_view keyword) {
  npkg_add_array(conc, *ncv, memname, 0.0);
  variant_concs_.push_back({&conc, keyword});
}

void GwtAptType::bnd_da() {
  for (const VariantConc& c : variant_concs_) mem_deallocate(*c.conc);
  variant_concs_.clear();
  variant_terms_.clear();
  if (arrays_allocated_) {
    for (Array1<double>* a : {&dbuff, &concfeat, &qsto, &ccterm, &qmfrommvr}) mem_deallocate(*a);
    mem_deallocate(concbudssm);
    status_store_.clear();
    status = {};
    arrays_allocated_ = false;
  }
  if (packagedata_allocated_) {
    mem_deallocate(xoldpak);
    mem_deallocate(strt);
    mem_deallocate(lauxvar);
    featurename_store_.clear();
    featurename = {};
    packagedata_allocated_ = false;
  }
  for (Array1<int>* a :
       {&idxfeatrow, &idxfeatdiag, &idxfcdiag, &idxfcoff, &idxcfdiag, &idxcfoff, &idxffdiag, &idxffoff, &idxbudssm})
    *a = {};
  for (auto& store : int_store_) store.clear();
  budobj_release(budobj);
  table_release(conctab);
  BndType::bnd_da();
}

// ---- the flow budget ------------------------------------------------------------------------

void GwtAptType::apt_find_flow_package(BudgetObjectType* (*budobj_of)(BndType& flowpak)) {
  flowbudobj = nullptr;
  flowpackage = nullptr;
  if (fmi == nullptr) return;
  if (fmi->flows_from_file && *fmi->flows_from_file) {
    fmi->fmi_find_package_budobj(flowpackagename, flowbudobj);
    return;
  }
  if (fmi->flow_package_list == nullptr) return;
  const std::string key = fixed_len(flowpackagename, LENPACKAGENAME);
  for (int i = 1; i <= fmi->flow_package_list->list_count(); ++i) {
    BndType* p = bnd_get_from_list(*fmi->flow_package_list, i);
    if (p && fixed_len(p->packName, LENPACKAGENAME) == key) {
      flowpackage = p;
      flowbudobj = budobj_of(*p);
      return;
    }
  }
}

int GwtAptType::flow_nlist(int idx) const {
  return idx > 0 ? flow_term(idx).budterm_get_nlist() : 0;
}

bool GwtAptType::apt_map_budget_terms() {
  const std::string pname = trimmed(packName);
  if (flowbudobj == nullptr) {
    sim_store_error("COULD NOT FIND FLOW PACKAGE WITH NAME " + trimmed(flowpackagename) + ".");
    return false;
  }
  *idxbudfjf = *idxbudgwf = *idxbudsto = *idxbudtmvr = *idxbudfmvr = *idxbudaux = 0;
  const int nterm = static_cast<int>(flowbudobj->terms.size());
  for (int ip = 1; ip <= nterm; ++ip) {
    const std::string t = trimmed(flow_term(ip).budterm_get_flowtype());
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
  if (ok && *idxbudfjf != 0) ok = apt_check_term_ids(*idxbudfjf, *ncv);
  if (ok && *idxbudtmvr != 0) ok = apt_check_term_ids(*idxbudtmvr, 0);
  if (ok) *maxbound = flow_term(*idxbudgwf).capacity;
  return ok;
}

bool GwtAptType::apt_check_term_ids(int idx, int max_id2) {
  const BudgetTermType& t = flow_term(idx);
  for (int j = 1; j <= t.budterm_get_nlist(); ++j) {
    const int id1 = t.budterm_get_id1(j), id2 = t.budterm_get_id2(j);
    const bool bad1 = id1 < 1 || id1 > *ncv;
    if (!bad1 && (max_id2 == 0 || (id2 >= 1 && id2 <= max_id2))) continue;
    sim_store_error("Flow package budget of " + trimmed(packName) + ": entry " + std::to_string(j) + " of term " +
                    trimmed(t.budterm_get_flowtype()) + " has the " + (bad1 ? "feature " : "id ") +
                    std::to_string(bad1 ? id1 : id2) + ", outside 1 to " + std::to_string(bad1 ? *ncv : max_id2) + ".");
    return false;
  }
  return true;
}

void GwtAptType::apt_identify_flow_terms(std::string_view flowtype) {
  if (flowbudobj == nullptr) return;
  const int nterm = static_cast<int>(flowbudobj->terms.size());
  const std::string sn = short_name();
  const std::string ft(flowtype);
  idxbudssm = owned_ints(kBudSsm, nterm);
  unread_warned_.assign(static_cast<std::size_t>(nterm), false);
  unit_write(*iout, "");
  unit_write(*iout, "PROCESSING " + sn + " INFORMATION FOR " + fixed_len(packName, LENPACKAGENAME));
  unit_write(*iout, "  IDENTIFYING FLOW TERMS IN " + ft + " PACKAGE");
  unit_write(*iout, "  NUMBER OF " + ft + " = " + std::to_string(flowbudobj->cv_count));
  const std::pair<std::string_view, int*> common[] = {{"FLOW-JA-FACE", idxbudfjf}, {"GWF", idxbudgwf},
                                                      {"STORAGE", idxbudsto},      {"TO-MVR", idxbudtmvr},
                                                      {"FROM-MVR", idxbudfmvr},    {"AUXILIARY", idxbudaux}};
  for (const VariantTerm& o : variant_terms_) **o.idx = 0;
  int unread = 0;
  for (int ip = 1; ip <= nterm; ++ip) {
    const std::string t = trimmed(flow_term(ip).budterm_get_flowtype());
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
    idxbudssm(ip) = read ? 0 : ++unread;
    unit_write(*iout, "  TERM " + std::to_string(ip) + " = " + t);
    unit_write(*iout, "   MAX NO. OF ENTRIES = " + std::to_string(flow_term(ip).capacity));
  }
  unit_write(*iout, "DONE PROCESSING " + sn + " INFORMATION");
  unit_write(*iout, "");
  unit_write(*iout, "");
}

void GwtAptType::apt_warn_unread_terms() {
  if (flowbudobj == nullptr) return;
  const int nterm = std::min(static_cast<int>(flowbudobj->terms.size()), idxbudssm.size());
  for (int ip = 1; ip <= nterm; ++ip) {
    const auto k = static_cast<std::size_t>(ip - 1);
    if (idxbudssm(ip) == 0 || k >= unread_warned_.size() || unread_warned_[k]) continue;
    const BudgetTermType& t = flow_term(ip);
    bool flowing = false;
    for (int i = 1; i <= t.budterm_get_nlist() && !flowing; ++i) flowing = t.budterm_get_flow(i) != 0.0;
    if (!flowing) continue;
    unread_warned_[k] = true;
    sim_store_warning(short_name() + " package " + trimmed(packName) + ": the water of term " +
                      trimmed(t.budterm_get_flowtype()) + " of flow package " + trimmed(flowpackagename) +
                      " carries no solute in this package, so the solute budget leaves it out.");
  }
}

bool GwtAptType::apt_check_flow_budget() {
  if (flowbudobj == nullptr || fmi == nullptr || !fmi->flows_from_file || !*fmi->flows_from_file) return true;
  const int nterm = static_cast<int>(flowbudobj->terms.size());
  std::string error;
  for (int ip = 1; ip <= nterm && error.empty(); ++ip) {
    const BudgetTermType& t = flow_term(ip);
    const std::string text = trimmed(t.budterm_get_flowtype());
    const int n = t.budterm_get_nlist();
    const int mapped = ip == *idxbudgwf ? gwf_mapped_ : ip == *idxbudfjf ? fjf_mapped_ : -1;
    if (mapped >= 0 && n > mapped) {
      error = "term " + text + " has " + std::to_string(n) + " entries, more than the " + std::to_string(mapped) +
              " of its first step";
      break;
    }
    for (int i = 1; i <= n && error.empty(); ++i) {
      const int id1 = t.budterm_get_id1(i), id2 = t.budterm_get_id2(i);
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
      "Flow package budget of " + trimmed(flowpackagename) + " read for " + trimmed(packName) + ": " + error + ".";
  if (flowbudobj->file_reader) {
    sim_store_error(msg);
    sim_store_error_unit(flowbudobj->file_reader->unit);
  } else {
    sim_store_error(msg, true);
  }
  return false;
}

std::string GwtAptType::short_name() const {
  return trimmed(text);
}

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
    parser.parser_store_invalid_keyword();
  } else if (option == "PRINT_CONCENTRATION") {
    *iprconc = 1;
    unit_write(*iout, "    " + sn + " CONCENTRATIONS WILL BE PRINTED TO LISTING FILE.");
  } else if (option == "CONCENTRATION" || option == "BUDGET") {
    parser.parser_open_fileout(*iout, *(option == "BUDGET" ? ibudgetout : iconcout), true, sn + " " + option,
                               "OPTIONAL " + option + " KEYWORD MUST BE FOLLOWED BY FILEOUT");
  } else {
    found = false;
  }
}

void GwtAptType::bnd_read_dimensions() {
  const std::string sn = short_name();
  if (is_blank(flowpackagename)) {
    flowpackagename = fixed_len(packName, LENPACKAGENAME);
    unit_write(*iout, "    THE FLOW PACKAGE NAME FOR " + sn + " WAS NOT SPECIFIED.  SETTING FLOW PACKAGE NAME TO " +
                          trim(flowpackagename));
  }
  // The variant's own checks of the flow budget (its terms, their ids) come first: a budget
  // they refuse is not read further.
  const int errors_before = sim_count_errors();
  pak_find_flow_package();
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
  apt_setup_budobj();
  apt_setup_tableobj();
}

void GwtAptType::bnd_define_listlabel() {
  bnd_build_listlabel({"STRESS RATE"});
}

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
  mem_allocate(strt, n, "STRT", memoryPath);
  mem_allocate(lauxvar, *naux, n, "LAUXVAR", memoryPath);
  mem_allocate(xoldpak, n, "XOLDPAK", memoryPath);
  featurename_store_.assign(static_cast<std::size_t>(std::max(n, 1)), std::string());
  featurename = Array1<std::string>(featurename_store_.data(), n);
  packagedata_allocated_ = true;
  for (int i = 1; i <= n; ++i) {
    strt(i) = xoldpak(i) = 1.0e20;
    for (int j = 1; j <= *naux; ++j) lauxvar(j, i) = 0.0;
  }
  std::vector<int> count(static_cast<std::size_t>(n), 0);
  const std::string sn = short_name();
  if (!parser.parser_open_block("PACKAGEDATA", true, true)) {
    sim_store_error("ERROR.  REQUIRED PACKAGEDATA BLOCK NOT FOUND.");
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
        continue;
      }
      ++count[static_cast<std::size_t>(itemno - 1)];
      strt(itemno) = parser.parser_get_double();
      if (std::abs(strt(itemno)) > DMAXSOLVABLE) {
        sim_store_error("    ****ERROR. STARTING CONCENTRATION OF FEATURE " + itoa(itemno) + " (" +
                        fmt_g0(strt(itemno)) + ") IS BEYOND 1E150 IN MAGNITUDE.");
      }
      std::vector<std::string> words;
      for (int j = 1; j <= *naux; ++j) words.push_back(parser.parser_get_value_word().substr(0, 50));
      std::string digits = std::to_string(itemno);
      std::string name = "Feature" + std::string(digits.size() < 9 ? 9 - digits.size() : 0, '0') + digits;
      if (*inamedbound == 1) {
        const std::string bname = parser.parser_get_string_caps().substr(0, LENBOUNDNAME);
        if (!is_blank(bname)) name = bname;
      }
      featurename(itemno) = name;
      for (int j = 1; j <= *naux; ++j)
        read_value_or_time_series_adv(words[static_cast<std::size_t>(j - 1)], itemno, j, &lauxvar(j, itemno), packName,
                                      "AUX", ts_manager.get(), *iprpak, auxname(j));
    }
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
    if (status(n) == "CONSTANT")
      iboundfeat(n) = -1;
    else if (status(n) == "INACTIVE")
      iboundfeat(n) = 0;
    else if (status(n) == "ACTIVE")
      iboundfeat(n) = 1;
  }
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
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
                      short_name() + " PACKAGE " + trimmed(packName) + " CANNOT ALSO FOLLOW IT.");
      parser.parser_store_error_unit();
      return;
    }
    const auto i = static_cast<std::size_t>(*igwfaptpak - 1);
    fmi->iatp(*igwfaptpak) = 1;
    if (i < fmi->apt_links.size()) fmi->apt_links[i] = AptLinkType{xnewpak, qmfrommvr};
  }
  if (flowpackage && !is_blank(flowpackageauxname)) {
    const std::string key = fixed_len(flowpackageauxname, LENPACKAGENAME);
    *iauxfpconc = 0;
    for (int j = 1; j <= *flowpackage->naux && *iauxfpconc == 0; ++j)
      if (fixed_len(flowpackage->auxname(j), LENPACKAGENAME) == key) *iauxfpconc = j;
    if (*iauxfpconc == 0) {
      sim_store_error("COULD NOT FIND AUXILIARY VARIABLE " + trim(flowpackageauxname) + " IN FLOW PACKAGE " +
                      trim(flowpackagename));
      parser.parser_store_error_unit();
      return;
    }
    flowpackage->noupdateauxvar(*iauxfpconc) = 1;
    apt_copy2flowp();
  }
}

void GwtAptType::apt_copy2flowp() {
  if (*iauxfpconc == 0 || flowpackage == nullptr) return;
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j)
    flowpackage->auxvar(*iauxfpconc, j) = xnewpak(gwf.budterm_get_id1(j));
}

void GwtAptType::bnd_ot_package_flows(int icbcfl, int ibudfl) {
  if (icbcfl != 0 && *ibudgetout > 0)
    budobj->budobj_save_flows(dis, *ibudgetout, npkg_kstp(), npkg_kper(), npkg_delt(), npkg_pertim(), npkg_totim(),
                              *iout);
  if (ibudfl != 0 && *iprflow != 0) budobj->budobj_write_flowtable(dis, npkg_kstp(), npkg_kper());
}

void GwtAptType::bnd_ot_dv(int idvsave, int idvprint) {
  if (idvsave != 0 && *iconcout > 0) {
    for (int n = 1; n <= *ncv; ++n) dbuff(n) = iboundfeat(n) == 0 ? 1.0e30 : xnewpak(n);
    io_write_binary_array(std::span<const double>(dbuff.data(), static_cast<std::size_t>(dbuff.size())),
                          "   CONCENTRATION", npkg_kstp(), npkg_kper(), npkg_pertim(), npkg_totim(), *ncv, 1, 1,
                          *iconcout);
  }
  // The table shows the value held, also for an inactive feature.
  if (idvprint != 0 && *iprconc != 0 && conctab) {
    conctab->table_set_kstpkper(npkg_kstp(), npkg_kper());
    for (int n = 1; n <= *ncv; ++n) {
      if (*inamedbound == 1) conctab->table_add_term_str(featurename(n));
      conctab->table_add_term_int(n);
      conctab->table_add_term_real(xnewpak(n));
    }
  }
}

void GwtAptType::bnd_ot_bdsummary(int kstp, int kper, int iout_model) {
  budobj->budobj_write_budtable(kstp, kper, iout_model);
}

void GwtAptType::bnd_rp() {
  *nbound = *maxbound;
  if (*inunit == 0) return;
  const int kper = npkg_kper();
  npkg_next_period_block();
  if (*ionper == kper) {
    bnd_read_feature_period(short_name(), 2, [this](int number) {
      apt_set_stressperiod(number);
      return true;
    });
  } else {
    unit_write(*iout, " ");
    unit_write(*iout, " REUSING " + trim(filtyp) + "S FROM LAST STRESS PERIOD");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j) nodelist(j) = gwf.budterm_get_id2(j);
}

// ---- advance --------------------------------------------------------------------------------

void GwtAptType::bnd_ad() {
  // A flow run's files give this step's flows: they are checked before anything reads them.
  apt_check_flow_budget();
  // A repeated step starts again from the concentrations at the start of the step.
  if (simctl().retry_count == 0) {
    for (int n = 1; n <= *ncv; ++n) xoldpak(n) = xnewpak(n);
  } else {
    for (int n = 1; n <= *ncv; ++n) xnewpak(n) = xoldpak(n);
  }
  if (ts_manager) ts_manager->tsmgr_ad();
  // Numbers or series beyond what the solution takes are input errors of this file.
  auto check = [&](double v, int n, std::string_view what) {
    if (std::abs(v) > DMAXSOLVABLE) {
      sim_store_error(trimmed(text) + " " + std::string(what) + " of feature " + itoa(n) + " (" + fmt_g0(v) +
                      ") is beyond 1e150 in magnitude, more than the solution can take.");
    }
  };
  for (int n = 1; n <= *ncv; ++n) {
    if (iboundfeat(n) < 0) check(concfeat(n), n, "CONCENTRATION");
    for (const VariantConc& v : variant_concs_) check((*v.conc)(n), n, v.keyword);
  }
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
  for (int n = 1; n <= *ncv; ++n)
    if (iboundfeat(n) < 0) xnewpak(n) = concfeat(n);
  for (int j = 1; j <= flow_nlist(*idxbudgwf); ++j) {
    const int n = flow_term(*idxbudgwf).budterm_get_id1(j);
    for (int i = 1; i <= *naux; ++i) auxvar(i, j) = lauxvar(i, n);
  }
  if (obs) obs->obs_ad();
}

// ---- matrix ---------------------------------------------------------------------------------

void GwtAptType::bnd_ac(int moffset, SparseMatrix& sparse) {
  const int nodes = *dis->nodes;
  auto row = [&](int n) { return moffset + nodes + *ioffset + n; };
  for (int n = 1; n <= *ncv; ++n) sparse.sparse_addconnection(row(n), row(n), 1);
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j) {
    const int n = gwf.budterm_get_id1(j), k = gwf.budterm_get_id2(j);
    sparse.sparse_addconnection(row(n), moffset + k, 1);
    sparse.sparse_addconnection(moffset + k, row(n), 1);
  }
  // Only the entries the flow package has written: its term may be dimensioned larger.
  for (int j = 1; j <= flow_nlist(*idxbudfjf); ++j) {
    const BudgetTermType& fjf = flow_term(*idxbudfjf);
    sparse.sparse_addconnection(row(fjf.budterm_get_id1(j)), row(fjf.budterm_get_id2(j)), 1);
  }
}

namespace {

int find_position(const Array1<int>& ia, const Array1<int>& ja, int row, int col) {
  for (int p = ia(row); p < ia(row + 1); ++p)
    if (ja(p) == col) return p;
  return 0;
}

}  // namespace

void GwtAptType::bnd_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln) {
  const int nodes = *dis->nodes;
  auto row = [&](int n) { return moffset + nodes + *ioffset + n; };
  const int nfjf = flow_nlist(*idxbudfjf);
  idxfeatrow = owned_ints(kFeatRow, *ncv);
  idxfeatdiag = owned_ints(kFeatDiag, *ncv);
  idxfcdiag = owned_ints(kFcDiag, *maxbound);
  idxfcoff = owned_ints(kFcOff, *maxbound);
  idxcfdiag = owned_ints(kCfDiag, *maxbound);
  idxcfoff = owned_ints(kCfOff, *maxbound);
  idxffdiag = owned_ints(kFfDiag, nfjf);
  idxffoff = owned_ints(kFfOff, nfjf);
  gwf_mapped_ = flow_nlist(*idxbudgwf);
  fjf_mapped_ = nfjf;
  for (int n = 1; n <= *ncv; ++n) {
    idxfeatrow(n) = nodes + *ioffset + n;
    idxfeatdiag(n) = iasln(row(n));
  }
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j) {
    const int n = gwf.budterm_get_id1(j), k = gwf.budterm_get_id2(j);
    idxfcdiag(j) = iasln(row(n));
    idxfcoff(j) = find_position(iasln, jasln, row(n), moffset + k);
    idxcfdiag(j) = iasln(moffset + k);
    idxcfoff(j) = find_position(iasln, jasln, moffset + k, row(n));
  }
  for (int j = 1; j <= nfjf; ++j) {
    const BudgetTermType& fjf = flow_term(*idxbudfjf);
    const int n = fjf.budterm_get_id1(j), m = fjf.budterm_get_id2(j);
    idxffdiag(j) = iasln(row(n));
    idxffoff(j) = find_position(iasln, jasln, row(n), row(m));
  }
}

void GwtAptType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                        const Array1<double>& amatsln) {
  apt_fc_expanded(rhs_model, ia, idxglo, amatsln);
}

void GwtAptType::apt_fc_expanded(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                                 const Array1<double>& amatsln) {
  pak_fc_expanded(rhs_model, ia, idxglo, amatsln);
  int n1 = 0, n2 = 0;
  double hcofval = 0.0, rhsval = 0.0;
  for (int n = 1; n <= *ncv; ++n) {
    apt_stor_term(n, n1, n2, nullptr, &rhsval, &hcofval);
    amatsln(idxfeatdiag(n)) += hcofval;
    rhs_model(idxfeatrow(n)) += rhsval;
  }
  for (int j = 1; j <= flow_nlist(*idxbudtmvr); ++j) {
    apt_tmvr_term(j, n1, n2, nullptr, &rhsval, &hcofval);
    amatsln(idxfeatdiag(n1)) += hcofval;
    rhs_model(idxfeatrow(n1)) += rhsval;
  }
  if (*idxbudfmvr != 0)
    for (int n = 1; n <= *ncv; ++n) rhs_model(idxfeatrow(n)) -= qmfrommvr(n);
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j) {
    const int n = gwf.budterm_get_id1(j);
    if (iboundfeat(n) == 0) continue;
    const double q = gwf.budterm_get_flow(j);
    const double omega = q < 0.0 ? 1.0 : 0.0;
    amatsln(idxfcdiag(j)) += omega * q;
    amatsln(idxfcoff(j)) += (1.0 - omega) * q;
    amatsln(idxcfdiag(j)) -= (1.0 - omega) * q;
    amatsln(idxcfoff(j)) -= omega * q;
  }
  for (int j = 1; j <= flow_nlist(*idxbudfjf); ++j) {
    const double q = flow_term(*idxbudfjf).budterm_get_flow(j);
    const double omega = q <= 0.0 ? 1.0 : 0.0;
    amatsln(idxffdiag(j)) += omega * q;
    amatsln(idxffoff(j)) += (1.0 - omega) * q;
  }
}

void GwtAptType::apt_cfupdate_terms() {
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j) {
    hcof(j) = 0.0;
    rhs(j) = 0.0;
    const int n = gwf.budterm_get_id1(j);
    if (iboundfeat(n) == 0) continue;
    const double q = gwf.budterm_get_flow(j);
    const double omega = q < 0.0 ? 1.0 : 0.0;
    hcof(j) = -(1.0 - omega) * q;
    rhs(j) = omega * q * xnewpak(n);
  }
}

void GwtAptType::apt_accumulate_ccterm(int ilak, double rrate, double& ccratin, double& ccratout) {
  if (iboundfeat(ilak) >= 0) return;
  const double q = -rrate;
  ccterm(ilak) += q;
  if (q < 0.0)
    ccratout -= q;
  else
    ccratin += q;
}

void GwtAptType::apt_get_volumes(int icv, double& vnew, double& vold, double delt) const {
  vnew = vold = 0.0;
  if (*idxbudsto == 0) return;
  const BudgetTermType& sto = flow_term(*idxbudsto);
  vnew = sto.aux(1, icv);
  vold = vnew + sto.budterm_get_flow(icv) * delt;
}

void GwtAptType::apt_stor_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  n1 = n2 = ientry;
  const double delt = npkg_delt();
  double v1 = 0.0, v0 = 0.0;
  apt_get_volumes(ientry, v1, v0, delt);
  const double c0 = xoldpak(ientry), c1 = xnewpak(ientry);
  if (rrate) *rrate = v0 * c0 / delt - v1 * c1 / delt;
  if (rhsval) *rhsval = -v0 * c0 / delt;
  if (hcofval) *hcofval = -v1 / delt;
}

void GwtAptType::apt_tmvr_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  const BudgetTermType& t = flow_term(*idxbudtmvr);
  n1 = t.budterm_get_id1(ientry);
  n2 = t.budterm_get_id2(ientry);
  const double q = t.budterm_get_flow(ientry);
  if (rrate) *rrate = xnewpak(n1) * q;
  if (rhsval) *rhsval = 0.0;
  if (hcofval) *hcofval = q;
}

void GwtAptType::apt_fjf_term(int ientry, int& n1, int& n2, double* rrate, double* rhsval, double* hcofval) {
  const BudgetTermType& t = flow_term(*idxbudfjf);
  n1 = t.budterm_get_id1(ientry);
  n2 = t.budterm_get_id2(ientry);
  const double q = t.budterm_get_flow(ientry);
  const double c = q <= 0.0 ? xnewpak(n1) : xnewpak(n2);
  if (rrate) *rrate = q * c;
  if (rhsval) *rhsval = -q * c;
  if (hcofval) *hcofval = 0.0;
}

// ---- flows and the package budget -----------------------------------------------------------

void GwtAptType::bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) {
  apt_cfupdate_terms();
  BndType::bnd_cq(x, flowja_model, 1);
  int n1 = 0, n2 = 0;
  for (int n = 1; n <= *ncv; ++n) {
    double rate = 0.0;
    if (iboundfeat(n) > 0) apt_stor_term(n, n1, n2, &rate, nullptr, nullptr);
    qsto(n) = rate;
  }
  apt_copy2flowp();
  apt_fill_budobj(x);
}

void GwtAptType::apt_setup_budobj() {
  const int nfjf = flow_nlist(*idxbudfjf);
  int nbudterm = (nfjf > 0 ? 1 : 0) + 1 + pak_get_nbudterms() + 1 + (*idxbudtmvr != 0 ? 1 : 0) +
                 (*idxbudfmvr != 0 ? 1 : 0) + 1 + (*naux > 0 ? 1 : 0);
  budobj = budobj_cr(packName);
  budobj->budobj_df(*ncv, nbudterm, 0, 0, "M");
  const std::string& mdl = name_model;
  const std::string& pkg = packName;
  int p = 0;
  auto term = [&]() -> BudgetTermType& { return budobj->terms[static_cast<std::size_t>(p - 1)]; };
  if (nfjf > 0) {
    ++p;
    const BudgetTermType& f = flow_term(*idxbudfjf);
    term().budterm_initialize("    FLOW-JA-FACE", mdl, pkg, mdl, pkg, nfjf, false, false, 0);
    term().budterm_reset(nfjf);
    for (int i = 1; i <= nfjf; ++i) term().budterm_update_term(f.budterm_get_id1(i), f.budterm_get_id2(i), 0.0);
  }
  ++p;
  const BudgetTermType& g = flow_term(*idxbudgwf);
  term().budterm_initialize("             GWF", mdl, pkg, mdl, mdl, *maxbound, false, true, 0);
  term().budterm_reset(g.budterm_get_nlist());
  for (int i = 1; i <= g.budterm_get_nlist(); ++i)
    term().budterm_update_term(g.budterm_get_id1(i), g.budterm_get_id2(i), 0.0);
  pak_setup_budobj(p);
  ++p;
  const std::vector<std::string> mass{"            MASS"};
  term().budterm_initialize("         STORAGE", mdl, pkg, mdl, pkg, *ncv, false, false, 1, mass);
  if (*idxbudtmvr != 0) {
    ++p;
    term().budterm_initialize("          TO-MVR", mdl, pkg, mdl, pkg, flow_term(*idxbudtmvr).capacity, false, false, 0);
  }
  if (*idxbudfmvr != 0) {
    ++p;
    term().budterm_initialize("        FROM-MVR", mdl, pkg, mdl, pkg, *ncv, false, false, 0);
  }
  ++p;
  term().budterm_initialize("        CONSTANT", mdl, pkg, mdl, pkg, *ncv, false, false, 0);
  if (*naux > 0) {
    ++p;
    std::vector<std::string> names;
    for (int i = 1; i <= *naux; ++i) names.push_back(auxname(i));
    term().budterm_initialize("       AUXILIARY", mdl, pkg, mdl, pkg, *ncv, false, false, *naux, names);
  }
  if (*iprflow != 0) budobj->budobj_flowtable_df(*iout);
}

void GwtAptType::apt_fill_budobj(const Array1<double>& x) {
  double ccratin = 0.0, ccratout = 0.0;
  for (int n = 1; n <= *ncv; ++n) ccterm(n) = 0.0;
  int p = 0;
  auto term = [&]() -> BudgetTermType& { return budobj->terms[static_cast<std::size_t>(p - 1)]; };
  int n1 = 0, n2 = 0;
  double q = 0.0;
  const int nfjf = flow_nlist(*idxbudfjf);
  if (nfjf > 0) {
    ++p;
    term().budterm_reset(nfjf);
    for (int i = 1; i <= nfjf; ++i) {
      apt_fjf_term(i, n1, n2, &q, nullptr, nullptr);
      term().budterm_update_term(n1, n2, q);
      apt_accumulate_ccterm(n1, q, ccratin, ccratout);
    }
  }
  ++p;
  const BudgetTermType& g = flow_term(*idxbudgwf);
  term().budterm_reset(g.budterm_get_nlist());
  for (int j = 1; j <= g.budterm_get_nlist(); ++j) {
    const int f = g.budterm_get_id1(j), c = g.budterm_get_id2(j);
    q = iboundfeat(f) == 0 ? 0.0 : -(hcof(j) * x(c) - rhs(j));
    term().budterm_update_term(f, c, q);
    apt_accumulate_ccterm(f, q, ccratin, ccratout);
  }
  pak_fill_budobj(p, x, ccratin, ccratout);
  apt_warn_unread_terms();
  ++p;
  term().budterm_reset(*ncv);
  for (int n = 1; n <= *ncv; ++n) {
    double v1 = 0.0, v0 = 0.0;
    apt_get_volumes(n, v1, v0, npkg_delt());
    const double mass[1] = {v1 * xnewpak(n)};
    term().budterm_update_term(n, n, qsto(n), mass);
    apt_accumulate_ccterm(n, qsto(n), ccratin, ccratout);
  }
  if (*idxbudtmvr != 0) {
    ++p;
    const int m = flow_nlist(*idxbudtmvr);
    term().budterm_reset(m);
    for (int i = 1; i <= m; ++i) {
      apt_tmvr_term(i, n1, n2, &q, nullptr, nullptr);
      term().budterm_update_term(n1, n2, q);
      apt_accumulate_ccterm(n1, q, ccratin, ccratout);
    }
  }
  if (*idxbudfmvr != 0) {
    ++p;
    term().budterm_reset(*ncv);
    for (int n = 1; n <= *ncv; ++n) {
      term().budterm_update_term(n, n, qmfrommvr(n));
      apt_accumulate_ccterm(n, qmfrommvr(n), ccratin, ccratout);
    }
  }
  ++p;
  term().budterm_reset(*ncv);
  for (int n = 1; n <= *ncv; ++n) term().budterm_update_term(n, n, ccterm(n));
  if (*naux > 0) {
    ++p;
    term().budterm_reset(*ncv);
    std::vector<double> a(static_cast<std::size_t>(*naux));
    for (int n = 1; n <= *ncv; ++n) {
      for (int i = 1; i <= *naux; ++i) a[static_cast<std::size_t>(i - 1)] = lauxvar(i, n);
      term().budterm_update_term(n, n, 0.0, a);
    }
  }
  budobj->budobj_accumulate_terms();
}

// ---- period input ---------------------------------------------------------------------------

int GwtAptType::apt_check_valid(int itemno) {
  if (itemno >= 1 && itemno <= *ncv) return 0;
  sim_store_error("    ****ERROR. FEATURENO  " + fmt_i(itemno, 6) + " MUST BE > 0 and <=  " + fmt_i(*ncv, 6));
  return 1;
}

void GwtAptType::apt_set_stressperiod(int itemno) {
  const std::string keyword = parser.parser_get_string_caps();
  const std::string btext = trimmed(text);
  if (keyword == "STATUS") {
    if (apt_check_valid(itemno) == 0) {
      const std::string word = parser.parser_get_string_caps();
      status(itemno) = word.substr(0, 8);
      if (!bnd_status_ibound(word, iboundfeat(itemno)))
        sim_store_error("Unknown " + btext + " status keyword: " + trimmed(word) + ".");
    }
  } else if (keyword == "CONCENTRATION" || keyword == "AUXILIARY") {
    if (apt_check_valid(itemno) == 0) {
      int col = 1;
      double* element = &concfeat(itemno);
      if (keyword == "AUXILIARY") {
        const std::string name = trimmed(parser.parser_get_string_caps());
        col = 0;
        for (int j = 1; j <= *naux && col == 0; ++j)
          if (trimmed(auxname(j)) == name) col = j;
        element = col > 0 ? &lauxvar(col, itemno) : nullptr;
      }
      if (element) {
        const std::string word = parser.parser_get_value_word();
        read_value_or_time_series_adv(word, itemno, col, element, packName,
                                      col > 0 && keyword == "AUXILIARY" ? "AUX" : "BND", ts_manager.get(), *iprpak,
                                      keyword == "AUXILIARY" ? trimmed(auxname(col)) : keyword);
      }
    }
  } else {
    bool found = false;
    pak_set_stressperiod(itemno, keyword, found);
    if (!found) sim_store_error("Unknown " + btext + " data keyword: " + trimmed(keyword) + ".");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// ---- observations ---------------------------------------------------------------------------

namespace {

bool is_pair_type(std::string_view t) {
  return t == "LKT" || t == "SFT" || t == "MWT" || t == "UZT" || t == "FLOW-JA-FACE";
}

}  // namespace

void GwtAptType::bnd_df_obs() {
  const std::string exchange = short_name();
  for (auto [name, cumulative] : {std::pair<std::string_view, bool>{"concentration", false},
                                  {"flow-ja-face", true},
                                  {"from-mvr", true},
                                  {exchange, true},
                                  {"to-mvr", true},
                                  {"storage", true},
                                  {"constant", true}}) {
    int indx = 0;
    obs->store_obs_type(name, cumulative, indx);
    obs->obs_data(indx).process_id = apt_process_obs_id;
  }
  pak_df_obs();
}

void GwtAptType::apt_process_obs_id(ObserveType& obsrv, DisBaseType*, int, int) {
  const FeatureId2 id2 = observe_read_feature_ids(obsrv, is_pair_type(trim(obsrv.type_id)));
  // Without its second number the observation would name no entry and never be given a value.
  if (id2.read && id2.value == -9 && is_blank(id2.name)) observe_store_missing_id2(obsrv, "ID2");
}

void GwtAptType::bnd_rp_obs() {
  if (!obs) return;
  const std::string exchange = short_name();
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  const int ngwf = gwf.budterm_get_nlist();
  const int nfjf = flow_nlist(*idxbudfjf);
  const int ntmvr = flow_nlist(*idxbudtmvr);
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType* o = obs->obs_get_item(i);
    o->index_count = 0;
    o->index_list.clear();
    const std::string type = trim(o->type_id);
    if (o->node_number == -9) {
      if (is_blank(o->feature_name)) continue;
      const std::string want = fixed_len(o->feature_name, LENBOUNDNAME);
      auto name_of = [&](int n) { return fixed_len(featurename(n), LENBOUNDNAME); };
      bool found = false;
      if (type == exchange) {
        for (int j = 1; j <= ngwf; ++j)
          if (name_of(gwf.budterm_get_id1(j)) == want) {
            o->observe_add_index(j);
            found = true;
          }
      } else if (type == "FLOW-JA-FACE") {
        for (int j = 1; j <= nfjf; ++j)
          if (name_of(flow_term(*idxbudfjf).budterm_get_id1(j)) == want) {
            o->observe_add_index(j);
            found = true;
          }
      } else {
        for (int j = 1; j <= *ncv; ++j)
          if (name_of(j) == want) {
            o->observe_add_index(j);
            found = true;
          }
      }
      if (!found)
        sim_store_error("Boundary \"" + trim(o->feature_name) + "\" for observation \"" + trim(o->name) +
                        "\" is invalid in package \"" + trim(packName) + "\"");
    } else {
      const int f = o->node_number, k = o->node_number2;
      if (type == exchange) {
        int j0 = 0;
        for (int j = 1; j <= ngwf && j0 == 0; ++j)
          if (gwf.budterm_get_id1(j) == f) j0 = j;
        const int jj = j0 + k - 1;
        if (j0 > 0 && jj >= 1 && jj <= ngwf && gwf.budterm_get_id1(jj) == f) {
          o->observe_add_index(jj);
        } else {
          sim_store_error("    ERROR: " + type + "  connection number = " + std::to_string(k) +
                          " (does not correspond to control volume  " + std::to_string(f) + " )");
        }
      } else if (type == "FLOW-JA-FACE") {
        int jj = 0;
        for (int j = 1; j <= nfjf && jj == 0; ++j)
          if (flow_term(*idxbudfjf).budterm_get_id1(j) == f && flow_term(*idxbudfjf).budterm_get_id2(j) == k) jj = j;
        if (jj > 0) {
          o->observe_add_index(jj);
        } else {
          sim_store_error("    ERROR: " + type + "  lake number = " + std::to_string(f) +
                          " (is not connected to lake  " + std::to_string(k) + " )");
        }
      } else {
        o->observe_add_index(f);
      }
    }
    if (type == "CONCENTRATION" && o->index_count > 1)
      sim_store_error("    ERROR: " + type + " for observation " + trim(o->name) +
                      "  must be assigned to a feature with a unique boundname.");
    for (int m = 1; m <= o->index_count; ++m) {
      const int jj = o->index_list[static_cast<std::size_t>(m - 1)];
      // TO-MVR positions are entries of the flow package's TO-MVR term; without that term they
      // are never read (the values are no-data). A running flow package fills the term only in
      // its own budget, after this: its positions are then checked when they are read.
      // EXT-OUTFLOW positions are features.
      if (type == "TO-MVR") {
        if (ntmvr > 0) apt_check_tmvr_position(jj, ntmvr);
      } else if (type == exchange || type == "FLOW-JA-FACE") {
        const int bound = type == exchange ? *maxbound : nfjf;
        if (jj < 1 || jj > bound)
          sim_store_error("    ERROR: " + type + "  connection number must be > 0 and <= " + std::to_string(bound) +
                          " (specified value is  " + std::to_string(jj) + " )");
      } else if (jj < 1 || jj > *ncv) {
        sim_store_error("    ERROR: " + type + "  control volume must be > 0 and <= " + std::to_string(*ncv) +
                        " (specified value is  " + std::to_string(jj) + " )");
      }
    }
  }
  if (sim_count_errors() > 0) sim_store_error_unit(*inobspkg);
}

bool GwtAptType::apt_check_tmvr_position(int jj, int ntmvr) {
  if (jj >= 1 && jj <= ntmvr) return true;
  sim_store_error("TO-MVR must be > 0 or <= " + std::to_string(ntmvr) + ". (specified value is " + std::to_string(jj) +
                  ").");
  return false;
}

void GwtAptType::bnd_bd_obs() {
  if (!obs || obs->npakobs == 0) return;
  obs->obs_reset_output_lines();
  const std::string exchange = short_name();
  int n1 = 0, n2 = 0;
  for (int i = 1; i <= obs->npakobs; ++i) {
    ObserveType* o = obs->obs_get_item(i);
    const std::string type = trim(o->type_id);
    for (int m = 1; m <= o->index_count; ++m) {
      const int jj = o->index_list[static_cast<std::size_t>(m - 1)];
      double v = 3.0e30;
      if (type == "CONCENTRATION") {
        if (iboundfeat(jj) != 0) v = xnewpak(jj);
      } else if (type == exchange) {
        const BudgetTermType& gwf = flow_term(*idxbudgwf);
        if (iboundfeat(gwf.budterm_get_id1(jj)) != 0) v = -(hcof(jj) * xnew(gwf.budterm_get_id2(jj)) - rhs(jj));
      } else if (type == "FLOW-JA-FACE") {
        if (iboundfeat(flow_term(*idxbudfjf).budterm_get_id1(jj)) != 0) apt_fjf_term(jj, n1, n2, &v, nullptr, nullptr);
      } else if (type == "STORAGE") {
        if (iboundfeat(jj) != 0) v = qsto(jj);
      } else if (type == "CONSTANT") {
        if (iboundfeat(jj) != 0) v = ccterm(jj);
      } else if (type == "FROM-MVR") {
        if (iboundfeat(jj) != 0 && *idxbudfmvr > 0) v = qmfrommvr(jj);
      } else if (type == "TO-MVR") {
        if (*idxbudtmvr > 0 && apt_check_tmvr_position(jj, flow_nlist(*idxbudtmvr)) &&
            iboundfeat(flow_term(*idxbudtmvr).budterm_get_id1(jj)) != 0)
          apt_tmvr_term(jj, n1, n2, &v, nullptr, nullptr);
      } else {
        bool found = false;
        pak_bd_obs(type, jj, v, found);
        if (!found)
          sim_store_error(
              "Unrecognized observation type \"" + type + "\" for " + short_name() + " package " + trim(packName),
              true);
      }
      obs->obs_store_value(*o, v);
    }
  }
  if (sim_count_errors() > 0) sim_store_error_unit(*inobspkg);
}

void GwtAptType::pak_df_obs() {
  for (const VariantTerm& t : variant_terms_) {
    int indx = 0;
    obs->store_obs_type(lower(t.text), true, indx);
    obs->obs_data(indx).process_id = apt_process_obs_id;
  }
}

void GwtAptType::pak_bd_obs(const std::string& obstypeid, int jj, double& v, bool& found) {
  found = false;
  for (std::size_t k = 0; k < variant_terms_.size(); ++k) {
    const VariantTerm& t = variant_terms_[k];
    if (obstypeid != t.text) continue;
    found = true;
    // The flow package writes these terms with one entry per feature, in feature order.
    if (jj >= 1 && jj <= flow_nlist(**t.idx) && iboundfeat(jj) != 0) {
      int n1 = 0, n2 = 0;
      pak_term(static_cast<int>(k), jj, n1, n2, &v, nullptr, nullptr);
    }
    return;
  }
}

// ---- variant hooks --------------------------------------------------------------------------

void GwtAptType::pak_term(int, int, int&, int&, double*, double*, double*) {
  program_error("pak_term");
}

void GwtAptType::pak_fc_expanded(const Array1<double>& rhs_model, const Array1<int>&, const Array1<int>&,
                                 const Array1<double>& amatsln) {
  int n1 = 0, n2 = 0;
  double rhsval = 0.0, hcofval = 0.0;
  for (std::size_t k = 0; k < variant_terms_.size(); ++k) {
    for (int j = 1; j <= flow_nlist(**variant_terms_[k].idx); ++j) {
      pak_term(static_cast<int>(k), j, n1, n2, nullptr, &rhsval, &hcofval);
      if (inactive_terms_off_ && iboundfeat(n1) == 0) continue;
      rhs_model(idxfeatrow(n1)) += rhsval;
      amatsln(idxfeatdiag(n1)) += hcofval;
    }
  }
}

void GwtAptType::pak_set_stressperiod(int itemno, const std::string& keyword, bool& found) {
  const VariantConc* c = nullptr;
  for (const VariantConc& v : variant_concs_)
    if (keyword == v.keyword) c = &v;
  found = c != nullptr;
  if (!found || apt_check_valid(itemno) != 0) return;
  const std::string word = parser.parser_get_value_word();
  read_value_or_time_series_adv(word, itemno, 1, &(*c->conc)(itemno), packName, "BND", ts_manager.get(), *iprpak,
                                keyword);
}

void GwtAptType::pak_find_flow_package() {
  program_error("pak_find_flow_package");
}

int GwtAptType::pak_get_nbudterms() {
  int n = 0;
  for (const VariantTerm& t : variant_terms_)
    if (**t.idx != 0) ++n;
  return n;
}

void GwtAptType::pak_setup_budobj(int& idx) {
  for (const VariantTerm& t : variant_terms_) {
    const int ip = **t.idx;
    if (ip == 0) continue;
    ++idx;
    budobj->terms[static_cast<std::size_t>(idx - 1)].budterm_initialize(bnd_rjust(t.budtext, LENBUDTXT), name_model,
                                                                        packName, name_model, packName,
                                                                        flow_term(ip).capacity, false, false, 0);
  }
}

void GwtAptType::pak_fill_budobj(int& idx, const Array1<double>&, double& ccratin, double& ccratout) {
  int n1 = 0, n2 = 0;
  double q = 0.0;
  for (std::size_t k = 0; k < variant_terms_.size(); ++k) {
    const int ip = **variant_terms_[k].idx;
    if (ip == 0) continue;
    ++idx;
    BudgetTermType& term = budobj->terms[static_cast<std::size_t>(idx - 1)];
    const int nlist = flow_nlist(ip);
    term.budterm_reset(nlist);
    for (int j = 1; j <= nlist; ++j) {
      pak_term(static_cast<int>(k), j, n1, n2, &q, nullptr, nullptr);
      if (inactive_terms_off_ && iboundfeat(n1) == 0) q = 0.0;
      term.budterm_update_term(n1, n2, q);
      apt_accumulate_ccterm(n1, q, ccratin, ccratout);
    }
  }
}

void apt_cr(std::unique_ptr<GwtAptType> p, std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout,
            std::string_view namemodel, std::string_view pakname, std::string_view ftype, GwtFmiType* fmi) {
  p->bnd_create(id, ibcnum, inunit, iout, namemodel, pakname, ftype, ftype, 1, 1);
  p->fmi = fmi;
  packobj = std::move(p);
}

}  // namespace qv
