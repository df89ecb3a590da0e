/*
 * Turns the boundary flows of the flow model into solute sources and sinks. Setup reads the
 * options and ties flow packages to auxiliary columns through IAUXPAK. In a step ssm_ad must run
 * first: it counts the entries and marks the diagonal list stale, and the first ssm_fc rebuilds
 * it. Filling, cell flows, budget and output all take their numbers from ssm_term, so a change
 * there reaches the four alike. Package, entry and cell numbers count from 1.
 */
#include "transport/gwt_ssm.hpp"

#include <string>
#include <vector>

#include "discretization/dis_base.hpp"
#include "output/budget.hpp"
#include "simulation/tdis.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/names_note.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
const char* const kSsmText = " SOURCE-SINK MIX";
}  // namespace

void ssm_cr(std::unique_ptr<GwtSsmType>& ssm, std::string_view name_model, int inunit, int iout, GwtFmiType* fmi) {
  npkg_make(ssm, name_model, "SSM", inunit, iout).fmi = fmi;
}

PackageScalars GwtSsmType::npkg_scalars() {
  return {{nbound, "NBOUND"}};
}

void GwtSsmType::ssm_df() {}

int GwtSsmType::entry_count(int ip) const {
  const auto& pb = fmi->package_budgets[static_cast<std::size_t>(ip - 1)];
  return pb.entry_count ? *pb.entry_count : 0;
}

// A value below 1 means that the entry has no cell, so callers test the result before they index
// by it.
int GwtSsmType::entry_node(int ip, int i) const {
  return fmi->package_budgets[static_cast<std::size_t>(ip - 1)].nodes(i);
}

void GwtSsmType::ssm_ar(DisBaseType& dis_in, const Array1<int>& ibound_in, const Array1<double>& cnew_in) {
  unit_write(*iout, " ");
  unit_write(*iout, " SSM -- SOURCE-SINK MIXING PACKAGE, VERSION 1, 8/25/2017 INPUT READ FROM UNIT " + itoa(*inunit));
  unit_write(*iout, "");
  dis = &dis_in;
  ibound = ibound_in;
  cnew = cnew_in;
  diag_ready_ = false;
  if (*fmi->nflowpack == 0) {
    parser.parser_fail(
        "SSM PACKAGE DOES NOT HAVE BOUNDARY FLOWS.  ACTIVATE GWF-GWT EXCHANGE OR TURN ON FMI AND PROVIDE A BUDGET "
        "FILE THAT CONTAINS BOUNDARY FLOWS.");
  }
  // The order matters: ssm_read_sources writes into IAUXPAK, and the table is made only if the
  // options have set PRINT_FLOWS.
  ssm_allocate_arrays();
  ssm_read_options();
  ssm_read_sources();
  ssm_setup_outputtab();
}

void GwtSsmType::ssm_allocate_arrays() {
  npkg_add_arrays({{iauxpak, "IAUXPAK", *fmi->nflowpack}});
}

void GwtSsmType::ssm_read_options() {
  if (!npkg_open_options("SSM")) return;
  const FlagOption flags[] = {
      {"PRINT_FLOWS", iprflow, 1,
       "    SSM FLOW INFORMATION WILL BE PRINTED TO LISTING FILE WHENEVER ICBCFL IS NOT ZERO."}};
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    if (!parser.parser_flag_keyword(keyword, flags, *iout) && !npkg_save_flows_option(keyword)) {
      std::vector<std::string> words = keywords_of(flags);
      words.emplace_back("SAVE_FLOWS");
      parser.parser_fail_unknown("    UNKNOWN SSM OPTION: " + rtrim(keyword), words);
    }
  }
  unit_write(*iout, " END OF SSM OPTIONS");
}

// Each line gives a flow package, AUX or AUXMIXED, and an auxiliary name, and sets one IAUXPAK
// value. A bad line stores its error and is skipped, so the lines after it are still checked; the
// error count is tested once, after the block.
void GwtSsmType::ssm_read_sources() {
  parser.parser_require_block("SOURCES", " ERROR.  REQUIRED SOURCES BLOCK NOT FOUND.");
  unit_write(*iout, " PROCESSING SOURCES");
  std::string pname;
  while (parser.parser_next_keyword(pname)) {
    pname = rtrim(pname);
    int ip = 0;
    for (int k = 1; k <= *fmi->nflowpack && ip == 0; ++k)
      if (rtrim(fmi->package_names[static_cast<std::size_t>(k - 1)]) == pname) ip = k;
    if (ip == 0) {
      sim_store_error(" FLOW PACKAGE CANNOT BE FOUND: " + pname);
      sim_store_error(fmi->fmi_flow_package_names_text());
      continue;
    }
    std::string srctype;
    parser.parser_get_string_caps(srctype);
    srctype = rtrim(srctype.substr(0, 20));
    int sign = 0;
    const FlagOption srctypes[] = {{"AUX", &sign, 1, " AUX SOURCE DETECTED."},
                                   {"AUXMIXED", &sign, -1, " AUXMIXED SOURCE DETECTED."}};
    if (!parser.parser_flag_keyword(srctype, srctypes, *iout)) {
      sim_store_error(" SRCTYPE MUST BE AUX OR AUXMIXED.  FOUND: " + srctype);
      continue;
    }
    std::string auxname;
    parser.parser_get_string_caps(auxname);
    auxname = rtrim(auxname.substr(0, LENAUXNAME));
    const auto& names = fmi->package_budgets[static_cast<std::size_t>(ip - 1)].aux_names;
    int k = 0;
    // An empty name is kept from matching, so a line that ends after AUX is reported instead of
    // pairing with a blank auxiliary name.
    for (std::size_t j = 0; j < names.size() && k == 0; ++j)
      if (auxname.size() > 0 && upper(rtrim(names[j])) == auxname) k = static_cast<int>(j) + 1;
    if (k == 0) {
      sim_store_error(" AUXILIARY NAME CANNOT BE FOUND: " + auxname);
      std::vector<std::string> taken;
      for (const auto& n : names) taken.push_back(upper(n));
      sim_store_error(names_note(" AUXILIARY VARIABLES OF FLOW PACKAGE " + pname, taken));
      continue;
    }
    if (iauxpak(ip) != 0) {
      sim_store_error(" PACKAGE and AUXNAME ALREADY SPECIFIED: " + pname + " " + auxname);
      continue;
    }
    // The sign holds the source type and the magnitude the column: column 3 is stored as 3 for AUX
    // and as -3 for AUXMIXED.
    iauxpak(ip) = sign * k;
    unit_write(*iout, "    USING AUX COLUMN " + itoa(k) + " IN PACKAGE " + pname);
  }
  unit_write(*iout, " END PROCESSING SOURCES");
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

void GwtSsmType::ssm_setup_outputtab() {
  if (*iprflow == 0) return;
  const std::string title = "SSM PACKAGE (" + rtrim(packName) + ") FLOW RATES";
  table_cr(outputtab, packName, title);
  outputtab->table_df(1, 4, *iout, true);
  outputtab->table_initialize_column("NUMBER", 10, 1);
  outputtab->table_initialize_column("CELLID", 20, 0);
  outputtab->table_initialize_column("RATE", 15, 1);
  outputtab->table_initialize_column("PACKAGE NAME", 16, 1);
}

// The entries can differ between steps, so the diagonal positions of the previous step are dropped
// here. NBOUND includes entries without a cell, because ssm_ot_flow saves a record for those too.
void GwtSsmType::ssm_ad() {
  diag_ready_ = false;
  int n = 0;
  for (int ip = 1; ip <= *fmi->nflowpack; ++ip)
    if (fmi->iatp(ip) == 0) n += entry_count(ip);
  *nbound = n;
}

// The rate is hcof * c - rhs, so it agrees with the matrix terms at the current concentration. A
// flow of 2 with an auxiliary value of 5 gives rhs -10, hcof 0 and rate 10. A flow of -2 from a
// cell at 3 gives, for AUX, hcof -2, rhs 0 and rate -6; for AUXMIXED with an auxiliary value of 1,
// it gives rhs 2, hcof 0 and rate -2. An entry without a cell, or whose cell has no positive
// IBOUND, yields zeros.
void GwtSsmType::ssm_term(int ip, int i, double* rrate, double* rhsval, double* hcofval) const {
  const auto& pb = fmi->package_budgets[static_cast<std::size_t>(ip - 1)];
  const int n = pb.nodes(i);
  double rate = 0.0, rhs = 0.0, hcof = 0.0;
  if (n > 0 && ibound(n) > 0) {
    const double q = pb.pbud_get_flow(i);
    const int iaux = iauxpak(ip);
    const int k = iaux < 0 ? -iaux : iaux;
    // A column beyond the package's auxiliary values carries no concentration.
    const double caux = (k > 0 && k <= pb.aux_values.size1()) ? pb.aux_values(k, i) : 0.0;
    // omega is 1 when the cell's own unknown concentration applies, which puts the term on the
    // diagonal, and 0 when the concentration is given, which puts it on the right-hand side.
    double ctmp = 0.0, omega = 0.0;
    if (q >= 0.0) {
      ctmp = caux;
    } else if (iaux < 0 && caux < cnew(n)) {
      ctmp = caux;
    } else {
      ctmp = cnew(n);
      omega = 1.0;
    }
    hcof = q * omega;
    rhs = -q * ctmp * (1.0 - omega);
    rate = hcof * ctmp - rhs;
  }
  if (rrate) *rrate = rate;
  if (rhsval) *rhsval = rhs;
  if (hcofval) *hcofval = hcof;
}

// Passes of one step must visit the same entries in the same order, since ssm_fc matches them to
// diag_ by a running index. IBOUND is therefore not tested here: an entry in an inactive cell
// keeps its place and gets zeros from ssm_term.
template <class F>
void GwtSsmType::for_each_cell_entry(F f) const {
  for (int ip = 1; ip <= *fmi->nflowpack; ++ip) {
    if (fmi->iatp(ip) != 0) continue;
    const int nent = entry_count(ip);
    for (int i = 1; i <= nent; ++i) {
      const int n = entry_node(ip, i);
      if (n > 0) f(ip, i, n);
    }
  }
}

void GwtSsmType::ssm_fc(const Array1<double>& amatsln, const Array1<int>& idxglo, const Array1<double>& rhs) {
  // ia(n) is the position of cell n's diagonal in the model's connections, and idxglo maps it to
  // the solution matrix. The list is formed once and serves the later fills of the step.
  if (!diag_ready_) {
    const Array1<int>& ia = dis->con->ia;
    diag_.clear();
    for_each_cell_entry([&](int, int, int n) { diag_.push_back(idxglo(ia(n))); });
    diag_ready_ = true;
  }
  // The cells lie far apart in the matrix: their diagonals are asked for a few entries ahead.
  constexpr std::size_t ahead = 16;
  const std::size_t count = diag_.size();
  std::size_t j = 0;
  for_each_cell_entry([&](int ip, int i, int n) {
    if (j + ahead < count) __builtin_prefetch(amatsln.data() + (diag_[j + ahead] - 1), 1);
    double r = 0.0, h = 0.0;
    ssm_term(ip, i, nullptr, &r, &h);
    // j must advance once per entry, as in the pass that built the list; leaving out an entry here
    // would put the later terms on wrong diagonals.
    amatsln(diag_[j++]) += h;
    rhs(n) += r;
  });
}

void GwtSsmType::ssm_cq(const Array1<double>& flowja) {
  const Array1<int>& ia = dis->con->ia;
  for_each_cell_entry([&](int ip, int i, int n) {
    double rate = 0.0;
    ssm_term(ip, i, &rate, nullptr, nullptr);
    flowja(ia(n)) += rate;
  });
}

void GwtSsmType::ssm_bd(int isuppress_output, BudgetType& model_budget) {
  const double delt = *tdis().DELT;
  const std::string label = fixed_len("SSM", LENPACKAGENAME);
  for (int ip = 1; ip <= *fmi->nflowpack; ++ip) {
    if (fmi->iatp(ip) != 0) continue;
    double rin = 0.0, rout = 0.0;
    const int nent = entry_count(ip);
    for (int i = 1; i <= nent; ++i) {
      double rate = 0.0;
      ssm_term(ip, i, &rate, nullptr, nullptr);
      // Both sums are kept positive: rates of 10, -6 and -2 give rin 10 and rout 8.
      if (rate < 0.0) {
        rout -= rate;
      } else {
        rin += rate;
      }
    }
    // A package's further term (UZF-GWD) is named as in the flow model's budget.
    const auto k = static_cast<std::size_t>(ip - 1);
    const bool further = k < fmi->term_owner.size() && fmi->term_owner[k] != 0;
    model_budget.budget_add_single(rin, rout, delt, further ? fmi->package_terms[k] : fmi->package_names[k],
                                   isuppress_output, label);
  }
}

// Serves both saving and printing: npkg_save passes 0 for the print flag, npkg_print passes 0 for
// the save unit.
void GwtSsmType::ssm_ot_flow(int icbcfl, int ibudfl, int icbcun) {
  const bool print = ibudfl != 0 && *iprflow != 0 && outputtab;
  if (print) {
    const auto& t = tdis();
    outputtab->table_set_kstpkper(*t.KSTP, *t.KPER);
    int nrows = 0;
    for_each_cell_entry([&](int, int, int) { ++nrows; });
    if (nrows > 0) outputtab->table_set_maxbound(nrows);
    outputtab->table_set_title("SSM PACKAGE (" + rtrim(packName) + ") FLOW RATES");
  }
  const int ibinun = npkg_save_unit(icbcfl, icbcun);
  if (ibinun > 0) {
    // The header announces NBOUND records, so the loop below has to write one per entry, even for
    // an entry without a cell.
    dis->record_srcdst_list_header(kSsmText, name_model, name_model, name_model, packName, 0, {}, ibinun, *nbound,
                                   *iout);
  }
  if (*nbound > 0) {
    for (int ip = 1; ip <= *fmi->nflowpack; ++ip) {
      if (fmi->iatp(ip) != 0) continue;
      const std::string& pname = fmi->package_names[static_cast<std::size_t>(ip - 1)];
      for (int i = 1; i <= entry_count(ip); ++i) {
        const int n = entry_node(ip, i);
        double rate = 0.0;
        ssm_term(ip, i, &rate, nullptr, nullptr);
        if (print && n > 0) {
          std::string cellid;
          dis->noder_to_string(n, cellid);
          outputtab->table_add_term(i);
          outputtab->table_add_term(std::string_view(cellid).substr(0, 20));
          outputtab->table_add_term(rate);
          outputtab->table_add_term(std::string_view(fixed_len(pname, LENPACKAGENAME)));
        }
        // An entry without a cell keeps its 0: there is no user cell to convert it to.
        if (ibinun > 0) dis->record_srcdst_list_entry(ibinun, n, i, rate, 0, {}, n > 0, false);
      }
    }
  }
  if (print) unit_write(*iout, " ");
}

// The swap also gives back the vector's memory, while the borrowed views are only emptied.
void GwtSsmType::ssm_da() {
  std::vector<int>().swap(diag_);
  diag_ready_ = false;
  ibound = {};
  cnew = {};
  fmi = nullptr;
  table_release(outputtab);
  npkg_da();
}

// ---- the model's phases ---------------------------------------------------------------------

void GwtSsmType::npkg_df(const ModelStep&) {
  ssm_df();
}

void GwtSsmType::npkg_ar(const ModelStep& s) {
  ssm_ar(*s.dis, s.ibound, s.x);
}

void GwtSsmType::npkg_ad(const ModelStep&) {
  ssm_ad();
}

void GwtSsmType::npkg_fc(const ModelStep& s) {
  ssm_fc(s.amatsln, s.idxglo, s.rhs);
}

void GwtSsmType::npkg_cq(const ModelStep& s) {
  ssm_cq(s.flowja);
}

void GwtSsmType::npkg_bd(const ModelStep& s) {
  ssm_bd(s.isuppress_output, *s.budget);
}

void GwtSsmType::npkg_save(const ModelStep& s) {
  ssm_ot_flow(s.icbcfl, 0, s.icbcun);
}

void GwtSsmType::npkg_print(const ModelStep& s) {
  ssm_ot_flow(s.icbcfl, s.ibudfl, 0);
}

}  // namespace qv
