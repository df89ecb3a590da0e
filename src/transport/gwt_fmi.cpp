/*
 * Supplies the transport model with the flow model's results: flows, saturations, heads, specific
 * discharge and budgets. FLOWS_FROM_FILE tells whether they come from files of a flow run, opened
 * in fmi_read_packagedata, or from arrays an exchange links to a flow model in this simulation. At
 * each step fmi_ad reads the next flows unless the step is a retry, counts flow changes for
 * packages that keep derived values, and dries or rewets cells in IBOUND and the concentrations.
 * The optional imbalance correction enters the matrix in fmi_fc, becomes rates in fmi_cq, and is
 * then reported by fmi_bd and fmi_ot_flow.
 */
#include "transport/gwt_fmi.hpp"

#include <algorithm>
#include <span>

#include "boundary/bnd.hpp"
#include "discretization/dis_base.hpp"
#include "output/budget.hpp"
#include "output/budget_object.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/list.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
const char* const kFmiHeader = " FMI -- FLOW MODEL INTERFACE, VERSION 1, 8/29/2017";
// The budget row and the saved record share this label, so the two can be matched in the output.
const char* const kTextCorrection = " FLOW-CORRECTION";
}  // namespace

void fmi_cr(std::unique_ptr<GwtFmiType>& fmi, std::string_view name_model, int inunit, int iout) {
  npkg_make(fmi, name_model, "FMI", inunit, iout);
}

void GwtFmiType::npkg_allocate_scalars() {
  NumericalPackageType::npkg_allocate_scalars();
  advanced_budgets.clear();
}

PackageScalars GwtFmiType::npkg_scalars() {
  // Flows count as read from files from the start. With neither an FMI file nor a linked flow
  // model this stays so, and fmi_df reports zero flows.
  return {{flows_from_file, "FLOWS_FROM_FILE", true},
          {iflowsupdated, "IFLOWSUPDATED", 1},
          {iflowerr, "IFLOWERR"},
          {igwfstrgss, "IGWFSTRGSS"},
          {igwfstrgsy, "IGWFSTRGSY"},
          {iubud, "IUBUD"},
          {iuhds, "IUHDS"},
          {iumvr, "IUMVR"},
          {nflowpack, "NFLOWPACK"}};
}

// ---- define ---------------------------------------------------------------------------------

void GwtFmiType::fmi_df(DisBaseType& dis_in, int inssm) {
  const int lst = *iout;
  unit_write(lst, " ");
  if (*inunit != 0) {
    unit_write(lst, std::string(kFmiHeader) + " INPUT READ FROM UNIT " + itoa(*inunit));
    unit_write(lst, "");
    unit_write(lst, "");
  } else {
    unit_write(lst, kFmiHeader);
    unit_write(lst, *flows_from_file ? "  FLOWS ARE ASSUMED TO BE ZERO."
                                     : "  FLOWS PROVIDED BY A GWF MODEL IN THIS SIMULATION");
  }
  dis = &dis_in;
  // The options come first because IFLOWERR later fixes the size of FLOWCORRECT in
  // fmi_allocate_arrays.
  if (*inunit != 0) fmi_read_options();
  if (*inunit != 0 && *flows_from_file) fmi_read_packagedata();
  // The model's name file lacks the SSM6 line: the model ends the run naming it.
  if (inssm == 0 && *nflowpack > 0) {
    sim_store_error(
        "FLOW MODEL HAS BOUNDARY PACKAGES, BUT THERE IS NO SSM PACKAGE.  THE SSM PACKAGE MUST BE ACTIVATED.");
  }
}

void GwtFmiType::fmi_read_options() {
  if (!npkg_open_options("FMI")) return;
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    // IFLOWERR = 1 switches on the whole correction: fmi_fc, fmi_cq, fmi_bd and fmi_ot_flow return
    // at once while it is 0.
    if (!npkg_flag_option(keyword,
                          {{"SAVE_FLOWS", ipakcb, -1,
                            "    CELL-BY-CELL FLOW INFORMATION WILL BE SAVED TO BINARY FILE WHENEVER ICBCFL IS "
                            "NOT ZERO AND FLOW IMBALANCE CORRECTION ACTIVE."},
                           {"FLOW_IMBALANCE_CORRECTION", iflowerr, 1,
                            "    MASS WILL BE ADDED OR REMOVED TO COMPENSATE FOR FLOW IMBALANCE."}})) {
      parser.parser_fail_unknown("    ***ERROR. UNKNOWN FMI OPTION: " + rtrim(keyword),
                                 {"SAVE_FLOWS", "FLOW_IMBALANCE_CORRECTION"});
    }
  }
  unit_write(*iout, " END OF FMI OPTIONS");
}

void GwtFmiType::fmi_read_packagedata() {
  // Another block in its place ends the run; none at all leaves the flows at zero.
  if (!parser.parser_open_block("PACKAGEDATA", true, true)) return;
  unit_write(*iout, " PROCESSING FMI PACKAGEDATA");
  std::string name;
  std::vector<std::string> opened;  // the files this block has opened
  // Each line is a name, FILEIN and a file name. GWFBUDGET, GWFHEAD and GWFMOVER have meanings of
  // their own; another name is taken as that of a flow package whose budget file follows.
  while (parser.parser_next_keyword(name)) {
    std::string keyword;
    parser.parser_get_string_caps(keyword);
    if (keyword != "FILEIN") {
      const std::string tail = " \"FILEIN\" then by filename.";
      if (name == "GWFBUDGET" || name == "GWFHEAD" || name == "GWFMOVER") {
        sim_store_error(name + " KEYWORD MUST BE FOLLOWED BY" + tail);
      } else {
        sim_store_error("PACKAGE NAME MUST BE FOLLOWED BY" + tail);
      }
      parser.parser_store_error_unit();
    }
    std::string fname;
    parser.parser_get_string(fname);
    // The unit is picked here and taken only by the open below, so nothing else may open a file in
    // between.
    int unit = io_next_free_unit();
    // The flow run's files are read, never created: a missing one is an error naming it. The
    // transport models of several species read one flow run's files, each on units of its own;
    // one file named twice in this block is refused as before (its records would be read as
    // two kinds of file).
    if (std::find(opened.begin(), opened.end(), trim(fname)) == opened.end()) {
      opened.push_back(trim(fname));
      openfile_shared_input(unit, *iout, fname, "DATA(BINARY)", "UNFORMATTED", "STREAM");
    } else {
      openfile(unit, *iout, fname, "DATA(BINARY)", "UNFORMATTED", "STREAM", "OLD");
    }
    if (name == "GWFBUDGET") {
      *iubud = unit;
      fmi_open_budget_file();
    } else if (name == "GWFHEAD") {
      *iuhds = unit;
      fmi_open_head_file();
    } else if (name == "GWFMOVER") {
      *iumvr = unit;
      file_budgets_.push_back(budobj_cr_bfr("MVT", unit, *iout));
      file_budgets_.back()->budobj_fill_from_bfr(dis, *iout);
      // A plain pointer to an object that file_budgets_ owns. The vector may grow with later
      // lines, since only its owning pointers move and not the object.
      mover_budget = file_budgets_.back().get();
    } else {
      const std::string gwf[] = {"GWF"};
      // The name is cut to LENPACKAGENAME, the length at which fmi_find_package_budobj compares.
      file_budgets_.push_back(budobj_cr_bfr(name.substr(0, LENPACKAGENAME), unit, *iout, {}, gwf));
      file_budgets_.back()->budobj_fill_from_bfr(dis, *iout);
      // This list and advanced_files_ grow together, as fmi_rp pairs a budget with its file name
      // by their common index.
      advanced_budgets.push_back(BudObjPtrArray{file_budgets_.back().get()});
      advanced_files_.push_back(fname);
    }
  }
  unit_write(*iout, " END OF FMI PACKAGEDATA");
}

// ---- allocate and read ----------------------------------------------------------------------

void GwtFmiType::fmi_ar(const Array1<int>& ibound_in) {
  ibound = ibound_in;
  fmi_allocate_arrays(*dis->nodes);
}

void GwtFmiType::fmi_allocate_arrays(int nodes) {
  // Without the correction FLOWCORRECT has a single element, so code that loops over cells must
  // test IFLOWERR first.
  npkg_add_arrays({{flowcorrect, "FLOWCORRECT", *iflowerr != 0 ? nodes : 1}, {ibdgwfsat0, "IBDGWFSAT0", nodes, 1}});
  // The exchange links the flow arrays to the flow model's own.
  if (!*flows_from_file) return;
  // Where no file fills these arrays, their starting values stand: no flow, and every cell fully
  // saturated.
  npkg_add_arrays({{gwfflowja, "GWFFLOWJA", *dis->nja},
                   {gwfsat, "GWFSAT", nodes, 1.0},
                   {gwfhead, "GWFHEAD", nodes},
                   {gwfspdis, "GWFSPDIS", 3, nodes},
                   {gwfstrgss, "GWFSTRGSS", *igwfstrgss != 0 ? nodes : 1},
                   {gwfstrgsy, "GWFSTRGSY", *igwfstrgsy != 0 ? nodes : 1}});
  // The allocation empties every entry, so a second call here would wipe the package names and
  // budgets already taken.
  if (!flow_packages_allocated_) fmi_allocate_flow_packages(*nflowpack);
}

void GwtFmiType::fmi_allocate_flow_packages(int n) {
  // All these lists run in parallel: entry ip of the flow packages is at index ip - 1 in the
  // vectors and at ip in the 1-based IATP.
  package_budgets.assign(static_cast<std::size_t>(n), PackageBudgetType{});
  package_names.assign(static_cast<std::size_t>(n), std::string(LENPACKAGENAME, ' '));
  package_terms.assign(static_cast<std::size_t>(n), std::string(LENPACKAGENAME, ' '));
  term_owner.assign(static_cast<std::size_t>(n), 0);
  apt_links.assign(static_cast<std::size_t>(n), AptLinkType{});
  if (flow_packages_allocated_) {
    // IATP is already registered on a second call, so it is resized instead of added again, and
    // then cleared of the marks of the former list.
    npkg_resize(iatp, n);
    for (int& v : iatp) v = 0;
  } else {
    npkg_add_arrays({{iatp, "IATP", n}});
  }
  *nflowpack = n;
  flow_packages_allocated_ = true;
}

void GwtFmiType::fmi_follow_package(int ip) {
  // Marks entry ip as followed and clears the mark on the further terms that belong to it. With
  // owners {0, 0, 2, 2}, a call for 2 sets IATP(2) to 1 and IATP(3) and IATP(4) to 0. An owner of
  // 0 means the entry is a package itself.
  iatp(ip) = 1;
  for (int k = 1; k <= *nflowpack; ++k)
    if (term_owner[static_cast<std::size_t>(k - 1)] == ip) iatp(k) = 0;
}

int GwtFmiType::fmi_aquifer_to_mover(int ip) const {
  // Returns the 1-based entry of the first such term, or 0 when package ip has none.
  for (int k = 1; k <= *nflowpack; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    if (term_owner[i] == ip && package_terms[i].find("TO-MVR") != std::string::npos) return k;
  }
  return 0;
}

// ---- time step ------------------------------------------------------------------------------

void GwtFmiType::fmi_rp(int inmvt, std::string_view model_file) {
  const auto& t = tdis();
  // The product is 1 only in the first step of the first period, so these checks are made once and
  // not at every period.
  if (*t.KPER * *t.KSTP != 1) return;
  // The packages must have looked up their budgets with fmi_find_package_budobj by now, for a
  // budget missing from advanced_found_ is reported as unused.
  for (std::size_t i = 0; i < advanced_files_.size() && i < advanced_budgets.size(); ++i) {
    const BudgetObjectType* b = advanced_budgets[i].budobj;
    if (std::find(advanced_found_.begin(), advanced_found_.end(), b) != advanced_found_.end()) continue;
    sim_store_warning("FMI PACKAGEDATA of " + trim(unit_file_name(*inunit)) +
                      ": no transport package follows flow package " + trim(b->object_name) + ", whose budget file " +
                      advanced_files_[i] + " is read for nothing.");
  }
  // Each error names the file to mend: the model's name file that lacks the transport mover,
  // or the transport mover's own file (without a file to name the first ends the run at once).
  if (mover_budget && inmvt == 0) {
    sim_store_error(
        "    GWF WATER MOVER IS ACTIVE BUT THE GWT MVT PACKAGE HAS NOT BEEN SPECIFIED.  ACTIVATE GWT MVT PACKAGE.",
        model_file.empty());
    sim_store_error_filename(model_file, true);
  }
  if (!mover_budget && inmvt > 0) {
    sim_store_error(
        "    GWF WATER MOVER TERMS ARE NOT AVAILABLE BUT THE GWT MVT PACKAGE HAS BEEN ACTIVATED.  GWF-GWT EXCHANGE OR "
        "SPECIFY GWFMOVER IN FMI PACKAGEDATA.",
        false);
    sim_store_error_unit(inmvt, true);
  }
}

void GwtFmiType::fmi_read_files() {
  *iflowsupdated = 1;
  // Cleared before reading, so that a mark left from an earlier step can't pass new flows off as
  // kept ones.
  budget_flows_kept_ = false;
  // A unit of 0 means the file was not named in PACKAGEDATA, and the matching arrays keep what
  // they hold.
  if (*iubud != 0) fmi_read_budget_step();
  if (*iuhds != 0) fmi_read_head_step();
  if (*iumvr != 0 && mover_budget) fmi_advance_file_budget(*mover_budget);
  if (*flows_from_file && *inunit != 0) {
    for (auto& b : advanced_budgets) fmi_advance_file_budget(*b.budobj);
  }
  // Records the step to which the flows now held belong.
  read_kstp_ = *tdis().KSTP;
  read_kper_ = *tdis().KPER;
}

void GwtFmiType::fmi_ad(const Array1<double>& cnew) {
  // A repeated attempt of a step has the flows its first attempt read: reading again would take
  // the files' next step.
  const bool retry = simctl().retry_count != 0;
  if (!retry) fmi_read_files();
  if (retry) fmi_check_retried_step();
  // Flows can count as kept only when a budget file supplies them, and then either on a retry or
  // when the reading left them unchanged. Flows from a linked flow model count as changed at every
  // call.
  flows_kept_ = *flows_from_file && *iubud != 0 && (retry || budget_flows_kept_);
  // GwtDspType compares this count with the one its tensors were made for. A change of flows that
  // did not raise it would leave those tensors out of date.
  if (!flows_kept_) ++flow_changes_;
  const int nodes = *dis->nodes;
  const Array1<int>& ia = dis->con->ia;
  const Array1<int>& ja = dis->con->ja;
  const int lst = *iout;
  for (int n = 1; n <= nodes; ++n) {
    // Set from the flow model's saturation alone, apart from IBOUND: the dispersion package uses
    // it to leave dry cells out.
    ibdgwfsat0(n) = gwfsat(n) > 0.0 ? 1 : 0;
    // A cell the flow model left dry carries no solute until its head returns.
    if (ibound(n) > 0 && gwfhead(n) == DHDRY) {
      // The test on IBOUND > 0 leaves constant-concentration cells, which are negative, as they
      // are. The dry value stored in CNEW is what later marks the cell for rewetting.
      ibound(n) = 0;
      cnew(n) = DHDRY;
      std::string cellid;
      dis->noder_to_string(n, cellid);
      unit_write(lst, "");
      unit_write(lst, " WARNING: DRY CELL ENCOUNTERED AT " + trim(cellid) +
                          ";  RESET AS INACTIVE WITH DRY CONCENTRATION = " + fmt_g(DHDRY, 13, 5));
    }
    // A rewetted cell starts from the concentration of the water flowing in.
    if (cnew(n) == DHDRY && gwfhead(n) != DHDRY) {
      double qin = 0.0, min = 0.0;
      for (int ipos = ia(n) + 1; ipos < ia(n + 1); ++ipos) {
        const int m = ja(ipos);
        const double q = gwfflowja(ipos);
        // Only inflow from cells that are not inactive counts, constant ones included. Cells are
        // taken in number order, so a lower-numbered neighbour rewetted in this same pass already
        // counts, while a higher-numbered one does not yet.
        if (q > 0.0 && ibound(m) != 0) {
          qin += q;
          min += q * cnew(m);
        }
      }
      // The mean is weighted by flow: inflows of 2 at concentration 10 and 6 at concentration 2
      // give 32 / 8 = 4. Without inflow the cell starts at 0, which also avoids dividing by zero.
      cnew(n) = qin > 0.0 ? min / qin : 0.0;
      ibound(n) = 1;
      std::string cellid;
      dis->noder_to_string(n, cellid);
      unit_write(lst, "");
      unit_write(lst,
                 " DRY CELL REACTIVATED AT " + trim(cellid) + " WITH STARTING CONCENTRATION =" + fmt_g(cnew(n), 13, 5));
    }
  }
}

// ---- flow-imbalance correction ------------------------------------------------------------------

void GwtFmiType::fmi_fc(const Array1<double>& amatsln, const Array1<int>& idxglo) {
  if (*iflowerr == 0) return;
  const Array1<int>& ia = dis->con->ia;
  // The diagonal position of GWFFLOWJA is used as the cell's flow imbalance. It multiplies the
  // unknown concentration, so it goes into the matrix and not the right-hand side.
  for (int n = 1; n <= *dis->nodes; ++n) amatsln(idxglo(ia(n))) -= gwfflowja(ia(n));
}

void GwtFmiType::fmi_cq(const Array1<double>& cnew, const Array1<double>& flowja) {
  if (*iflowerr == 0) return;
  const Array1<int>& ia = dis->con->ia;
  for (int n = 1; n <= *dis->nodes; ++n) {
    const int idiag = ia(n);
    // This is the term of fmi_fc evaluated with the solved concentration. An imbalance of 0.5 at
    // concentration 4 gives a rate of -2, mass taken out. Inactive and constant cells get 0.
    const double rate = ibound(n) > 0 ? -gwfflowja(idiag) * cnew(n) : 0.0;
    flowcorrect(n) = rate;
    // The rate is kept per cell for the budget and the saved record, and also joins the diagonal
    // of FLOWJA along with what is already there.
    flowja(idiag) += rate;
  }
}

void GwtFmiType::fmi_bd(int isuppress_output, BudgetType& model_budget) {
  if (*iflowerr == 0) return;
  double rin = 0.0, rout = 0.0;
  // Sums the rates that fmi_cq stored, so it must run after fmi_cq in the step.
  budget_sum_in_out(std::span<const double>(flowcorrect.data(), static_cast<std::size_t>(flowcorrect.size())), rin,
                    rout);
  model_budget.budget_add_single(rin, rout, *tdis().DELT, kTextCorrection, isuppress_output);
}

void GwtFmiType::fmi_ot_flow(int icbcfl, int icbcun) {
  if (*iflowerr == 0) return;
  const int ibinun = npkg_save_unit(icbcfl, icbcun);
  // Unit 0 means that nothing is to be saved at this step.
  if (ibinun == 0) return;
  dis->record_array(flowcorrect, *iout, 0, -ibinun, kTextCorrection, PrintLayout{}, 0, 0, ' ', 0.0);
}

// ---- services of the transport packages ------------------------------------------------------

double GwtFmiType::fmi_start_saturation(int n, double delt) const {
  const double v = (dis->top(n) - dis->bot(n)) * dis->area(n);
  // A cell without volume holds no water to account for.
  if (v <= 0.0) return gwfsat(n);
  // Works back from the water volume at the end of the step to that at its start by adding what
  // storage released meanwhile. With a volume of 100, a saturation of 0.5, a storage rate of 2 and
  // a step of 5, the result is (50 + 10) / 100 = 0.6. It is not limited to 1.
  double w = gwfsat(n) * v;
  // The flags guard the access as well as the sum: read from files, a storage array whose flag is
  // 0 has only one element.
  if (*igwfstrgss != 0) w += gwfstrgss(n) * delt;
  if (*igwfstrgsy != 0) w += gwfstrgsy(n) * delt;
  return w / v;
}

int GwtFmiType::get_package_index(std::string_view name) {
  // Names are compared at full padded length, so trailing blanks make no difference.
  const std::string key = fixed_len(name, LENPACKAGENAME);
  std::vector<std::string> names;
  // A linked flow model's own package list takes precedence over the stored names. The result is a
  // 1-based position in whichever list was searched.
  if (flow_package_list) {
    for (int i = 1; i <= flow_package_list->list_count(); ++i) {
      const BndType* p = bnd_get_from_list(*flow_package_list, i);
      if (p && fixed_len(p->packName, LENPACKAGENAME) == key) return i;
      if (p) names.push_back(p->packName);
    }
  } else {
    for (std::size_t i = 0; i < package_names.size(); ++i)
      if (fixed_len(package_names[i], LENPACKAGENAME) == key) return static_cast<int>(i) + 1;
    names = package_names;
  }
  // With flows from files the error names the FMI6 file, which lists the flow run's files the
  // names come from. A coupled flow model has every name asked for.
  const int unit = *flows_from_file ? *inunit : 0;
  sim_store_error("Error in get_package_index.  Could not find " + std::string(name));
  // Both messages are stored before the run ends, so the user sees the names that could have been
  // given next to the one not found.
  sim_store_error(ltrim(flow_package_names_text(names)), unit == 0);
  sim_store_error_unit(unit, true);
  return 0;
}

std::string GwtFmiType::fmi_flow_package_names_text() const {
  // A package's further terms (UZF-GWD ...) carry its name again: each name once.
  std::vector<std::string> own;
  // An owner of 0 marks a package's own entry. The size test lets names without an owner list
  // count as packages too.
  for (std::size_t k = 0; k < package_names.size(); ++k)
    if (k >= term_owner.size() || term_owner[k] == 0) own.push_back(package_names[k]);
  return flow_package_names_text(own);
}

std::string GwtFmiType::flow_package_names_text(const std::vector<std::string>& padded) {
  if (padded.empty()) return " THE FLOW MODEL HAS NO FLOW PACKAGES.";
  return " " + names_note("FLOW PACKAGES OF THE FLOW MODEL", padded);
}

void GwtFmiType::fmi_find_package_budobj(std::string_view name, BudgetObjectType*& obj) {
  // When nothing matches, obj is left as the caller set it, so the caller must give it a starting
  // value to tell the two cases apart.
  const std::string key = fixed_len(name, LENPACKAGENAME);
  for (const auto& b : advanced_budgets) {
    if (b.budobj && fixed_len(b.budobj->object_name, LENPACKAGENAME) == key) {
      obj = b.budobj;
      // Remembered for fmi_rp, which warns of budget files that no package asked for.
      advanced_found_.push_back(obj);
      return;
    }
  }
}

// ---- release --------------------------------------------------------------------------------

void GwtFmiType::fmi_da() {
  advanced_files_.clear();
  advanced_found_.clear();
  apt_links.clear();
  package_budgets.clear();
  package_names.clear();
  package_terms.clear();
  term_owner.clear();
  // These entries point into the objects of file_budgets_, so they are dropped before those
  // objects are released below.
  advanced_budgets.clear();
  ended_files_.clear();
  lone_step_files_.clear();
  file_steps_.clear();
  read_kstp_ = read_kper_ = 0;
  flow_changes_ = 0;
  flows_kept_ = false;
  budget_flows_kept_ = false;
  // Each budget object releases its own contents first; clearing the list then destroys the
  // objects.
  for (auto& b : file_budgets_) b->budobj_da();
  file_budgets_.clear();
  // In coupled mode the flow arrays are the flow model's; read from files they are this
  // package's, released with its other arrays.
  gwfflowja = {};
  gwfsat = {};
  gwfhead = {};
  gwfstrgss = {};
  gwfstrgsy = {};
  gwfspdis = {};
  flow_packages_allocated_ = false;
  flow_package_list = nullptr;
  mover_budget = nullptr;
  ibound = {};
  npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GwtFmiType::npkg_df(const ModelStep& s) {
  // A null pointer counts as no SSM package, which fmi_df refuses when the flow model has boundary
  // packages.
  fmi_df(*s.dis, inssm ? *inssm : 0);
}

void GwtFmiType::npkg_ar(const ModelStep& s) {
  fmi_ar(s.ibound);
}

void GwtFmiType::npkg_rp(const ModelStep&) {
  // The values are read through the pointers at the time of the call. A missing one stands for no
  // mover package, or for no name file to cite in the error.
  fmi_rp(inmvt ? *inmvt : 0, model_file ? std::string_view(*model_file) : std::string_view());
}

void GwtFmiType::npkg_ad(const ModelStep& s) {
  // Passes the model's concentrations themselves, since fmi_ad writes the dry value or the
  // rewetting concentration into them.
  fmi_ad(s.x);
}

void GwtFmiType::npkg_fc(const ModelStep& s) {
  fmi_fc(s.amatsln, s.idxglo);
}

void GwtFmiType::npkg_cq(const ModelStep& s) {
  fmi_cq(s.x, s.flowja);
}

void GwtFmiType::npkg_bd(const ModelStep& s) {
  fmi_bd(s.isuppress_output, *s.budget);
}

void GwtFmiType::npkg_save(const ModelStep& s) {
  fmi_ot_flow(s.icbcfl, s.icbcun);
}

}  // namespace qv
