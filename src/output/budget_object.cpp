/*
 * Keeps the flow balance of a package's control volumes and prints, saves or reloads it step by
 * step. A package sizes the object with budobj_df, sets up its terms from rows made by budterm_row
 * and, if wanted, adds the flow table after that, because the columns come from the texts of the
 * terms. Each step the filled terms are summed into the budget, spread over the rows of the flow
 * table and written as records in the order of terms. An object made by budobj_cr_bfr takes its
 * terms from a budget file instead, where that order ties a record to its term.
 */
#include "output/budget_object.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "discretization/dis_base.hpp"
#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

bool is_flowja(const BudgetTermType& t) {
  return trim(t.term_text) == "FLOW-JA-FACE";
}

// Both sides are trimmed, so padded record texts from a file match names given without blanks;
// otherwise the match is exact, case included.
bool in_list(std::span<const std::string> list, const std::string& text) {
  for (const auto& s : list)
    if (trim(s) == trim(text)) return true;
  return false;
}

}  // namespace

std::unique_ptr<BudgetObjectType> budobj_cr(std::string_view name) {
  auto b = std::make_unique<BudgetObjectType>();
  b->object_name = fixed_len(name, 16);
  budget_cr(b->budget, "the package " + trim(name));
  return b;
}

void BudgetObjectType::budobj_df(int ncv, int nbudterm, int iflowja, int nsto,
                                 std::optional<std::string_view> bddim_opt,
                                 std::optional<std::string_view> labeltitle_opt,
                                 std::optional<std::string_view> bdzone_opt) {
  cv_count = ncv;
  term_count = nbudterm;
  idf1 = iflowja;
  idf2 = nsto;
  // Fresh terms replace the earlier ones, so budobj_setup_terms has to come after this call. A
  // negative count gives none.
  terms.assign(static_cast<std::size_t>(std::max(nbudterm, 0)), BudgetTermType{});
  budget.budget_df(nbudterm, object_name, bddim_opt ? *bddim_opt : "L**3",
                   labeltitle_opt ? *labeltitle_opt : "PACKAGE NAME", bdzone_opt ? *bdzone_opt : "ENTIRE MODEL");
}

// The result is the nbudterm that budobj_df needs for the same rows to fit in budobj_setup_terms.
int BudgetObjectType::budobj_count_terms(std::span<const BudgetTermRow> rows) {
  return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const BudgetTermRow& r) { return r.present; }));
}

// Absent rows take no position, so the terms have no gaps. With first = 2 and three rows of which
// the second is absent, the first and third become terms[2] and terms[3] and 4 is returned, ready
// to be the first of a further table. A row too many throws from terms.at.
int BudgetObjectType::budobj_setup_terms(std::span<const BudgetTermRow> rows, int first) {
  int k = first;
  for (const BudgetTermRow& r : rows)
    if (r.present) budobj_setup_term(terms.at(static_cast<std::size_t>(k++)), r);
  return k;
}

void BudgetObjectType::budobj_setup_term(BudgetTermType& term, const BudgetTermRow& r) {
  constexpr auto width = static_cast<std::size_t>(LENBUDTXT);
  std::vector<std::string> aux = r.aux;
  if (!r.aux_from_input)
    for (std::string& a : aux) a = right_field(a, width);
  // convert_id1 is false because first ids number the package's own control volumes; id2_cells
  // decides for the second ids. The term copies the texts, so the views in the row have to last
  // just until this call returns.
  term.budterm_initialize(right_field(r.text, width), r.id1_model, r.id1_package, r.id2_model, r.id2_package, r.maxlist,
                          false, r.id2_cells, static_cast<int>(aux.size()), aux, r.id1_ordered);
}

// Sets the flag outright: in a chain of two only_if calls the last one decides, so joint
// conditions belong in one p.
BudgetTermRow BudgetTermRow::only_if(bool p) const {
  BudgetTermRow r = *this;
  r.present = p;
  return r;
}

// Replaces the names, it does not add to them; their number becomes the aux_count of the term.
BudgetTermRow BudgetTermRow::with_aux(std::vector<std::string> names) const {
  BudgetTermRow r = *this;
  r.aux = std::move(names);
  return r;
}

// The row keeps views of model, not copies, so the text behind it has to outlive the set-up of the
// term.
BudgetTermRow BudgetTermRow::to_cells(std::string_view model) const {
  BudgetTermRow r = *this;
  r.id2_model = model;
  r.id2_package = model;
  r.id2_cells = true;
  return r;
}

BudgetTermRow BudgetTermRow::unordered() const {
  BudgetTermRow r = *this;
  r.id1_ordered = false;
  return r;
}

BudgetTermRow budterm_row(std::string_view text, std::string_view model, std::string_view package, int maxlist) {
  return {.text = text,
          .id1_model = model,
          .id1_package = package,
          .id2_model = model,
          .id2_package = package,
          .maxlist = maxlist};
}

// Lays out the columns in the order in which budobj_write_flowtable fills them; a change of order
// in one has to be made in the other.
void BudgetObjectType::budobj_flowtable_df(int iout, std::optional<std::string_view> cellidstr) {
  with_cellid = cellidstr.has_value();
  cellid_term = 0;
  flow_term_count = 0;
  // NUMBER, IN - OUT and PERCENT DIFFERENCE make 3, CELLID a fourth. With CELLID, one FLOW-JA-FACE
  // term and two other shown terms, ncol ends at 4 + 2 + 1 + 1 = 8.
  int ncol = with_cellid ? 4 : 3;
  flow_term_index.clear();
  for (int i = 1; i <= term_count; ++i) {
    const std::string text = trim(terms[static_cast<std::size_t>(i - 1)].term_text);
    // An AUXILIARY term gets no column, and as the flow table works through flow_term_index, its
    // flows stay out of IN - OUT too.
    if (text == "AUXILIARY") continue;
    ncol += text == "FLOW-JA-FACE" ? 2 : 1;
    ++flow_term_count;
    flow_term_index.push_back(i);
    // A position among the shown terms, not in terms: if term 1 is AUXILIARY and term 2 matches,
    // cellid_term is 1 and flow_term_index[0] is 2. When several terms match, the last one counts.
    if (with_cellid && text == trim(*cellidstr)) cellid_term = flow_term_count;
  }
  table_cr(flow_table, object_name, rtrim(object_name) + " PACKAGE - SUMMARY OF FLOWS FOR EACH CONTROL VOLUME");
  flow_table->table_df(cv_count, ncol, iout, true);
  flow_table->table_initialize_column("NUMBER", 10, 1);
  if (with_cellid) flow_table->table_initialize_column("CELLID", 20, 0);
  for (int i : flow_term_index) {
    const BudgetTermType& t = terms[static_cast<std::size_t>(i - 1)];
    if (is_flowja(t)) {
      flow_table->table_initialize_column("INFLOW", 12, 1);
      flow_table->table_initialize_column("OUTFLOW", 12, 1);
    } else {
      std::string heading = trim(t.term_text);
      // Just the first dash becomes a blank: A-B-C is headed A B-C.
      if (const auto dash = heading.find('-'); dash != std::string::npos) heading[dash] = ' ';
      flow_table->table_initialize_column(heading, 12, 1);
    }
  }
  flow_table->table_initialize_column("IN - OUT", 12, 1);
  flow_table->table_initialize_column("PERCENT DIFFERENCE", 12, 1);
}

void BudgetObjectType::budobj_accumulate_terms() {
  const double delt = tdis().DELT ? *tdis().DELT : 0.0;
  budget.budget_reset();
  for (const auto& t : terms) {
    // Flows between control volumes of one package leave one and enter another; adding them would
    // swell the totals in and out without changing the balance.
    if (is_flowja(t)) continue;
    double ratin = 0.0, ratout = 0.0;
    t.budterm_accumulate_flow(ratin, ratout);
    budget.budget_add_single(ratin, ratout, delt, t.term_text);
  }
}

void BudgetObjectType::budobj_write_budtable(int kstp, int kper, int iout) {
  budget.budget_ot(kstp, kper, iout);
}

void BudgetObjectType::budobj_write_flowtable(DisBaseType* dis, int kstp, int kper,
                                              std::span<const std::string> cellids) {
  if (!flow_table) return;
  // The entries of each shown term by control volume, in entry order. A term's entries need not
  // come by increasing first id (the two entries of an outlet between lakes are (in, out) then
  // (out, in)), so every entry is placed by its own first id.
  const auto ncv = static_cast<std::size_t>(std::max(cv_count, 0));
  row_entries.resize(static_cast<std::size_t>(flow_term_count));
  for (int j = 1; j <= flow_term_count; ++j) {
    const BudgetTermType& t = terms[static_cast<std::size_t>(flow_term_index[static_cast<std::size_t>(j - 1)] - 1)];
    auto& rows = row_entries[static_cast<std::size_t>(j - 1)];
    // Emptied on each call, or the entries of an earlier step would be counted again.
    rows.assign(ncv, {});
    for (int i = 1; i <= t.entry_count; ++i) {
      const int id1 = t.budterm_get_id1(i);
      // An entry whose first id is outside 1 to cv_count has no row and is left out of this table.
      if (id1 >= 1 && id1 <= cv_count) rows[static_cast<std::size_t>(id1 - 1)].push_back(i);
    }
  }
  flow_table->table_set_kstpkper(kstp, kper);
  for (int c = 1; c <= cv_count; ++c) {
    const auto row = static_cast<std::size_t>(c - 1);
    flow_table->table_add_term_int(c);
    if (with_cellid) {
      // A text given by the caller wins, then the cell of the CELLID term; NONE stays when that
      // term has no entry here, its second id is below 1 or there is no grid.
      std::string cellid = "NONE";
      if (static_cast<std::size_t>(c) <= cellids.size()) {
        cellid = cellids[static_cast<std::size_t>(c - 1)];
      } else if (cellid_term > 0) {
        const BudgetTermType& t =
            terms[static_cast<std::size_t>(flow_term_index[static_cast<std::size_t>(cellid_term - 1)] - 1)];
        const auto& mine = row_entries[static_cast<std::size_t>(cellid_term - 1)][row];
        // A control volume joined to several cells shows the cell of its first entry.
        const int k = mine.empty() ? 0 : t.budterm_get_id2(mine.front());
        if (k >= 1 && dis) dis->noder_to_string(k, cellid);
      }
      flow_table->table_add_term_str(cellid);
    }
    double qin = 0.0, qout = 0.0;
    for (int j = 1; j <= flow_term_count; ++j) {
      const BudgetTermType& t = terms[static_cast<std::size_t>(flow_term_index[static_cast<std::size_t>(j - 1)] - 1)];
      double inflow = 0.0, outflow = 0.0, net = 0.0;
      // The column of an ordinary term shows the net flow, but the balance uses gross flows:
      // entries of 5 and -2 print as 3 while qin grows by 5 and qout falls by 2.
      for (const int i : row_entries[static_cast<std::size_t>(j - 1)][row]) {
        const double q = t.budterm_get_flow(i);
        (q < 0.0 ? outflow : inflow) += q;
        net += q;
        (q < 0.0 ? qout : qin) += q;
      }
      if (is_flowja(t)) {
        flow_table->table_add_term_real(inflow);
        flow_table->table_add_term_real(outflow);
      } else {
        flow_table->table_add_term_real(net);
      }
    }
    const double diff = qin + qout;
    // qout is zero or negative, so this is the average size of inflow and outflow. With qin = 10
    // and qout = -9, diff is 1, mean 9.5 and percent about 10.53; with no outflow at all it
    // reaches 200. A row without flows has mean 0 and is given 0 instead of a division by zero.
    const double mean = (qin - qout) / 2.0;
    const double percent = mean > 0.0 ? 100.0 * diff / mean : 0.0;
    flow_table->table_add_term_real(diff);
    flow_table->table_add_term_real(percent);
    // A control volume whose flows do not close is said at the end of the run.
    if (std::fabs(percent) > BUDGET_DISCREPANCY_LIMIT) {
      ++flow_rows_over;
      // Compared by size, so a deficit can be the worst as well as a surplus; of equal ones the
      // earliest stays.
      if (std::fabs(percent) > std::fabs(flow_worst_percent)) {
        flow_worst_percent = percent;
        flow_worst_cv = c;
        flow_worst_kstp = kstp;
        flow_worst_kper = kper;
      }
    }
  }
}

void BudgetObjectType::budobj_save_flows(DisBaseType* dis, int ibinun, int kstp, int kper, double delt, double pertim,
                                         double totim, int iout) {
  // Terms without entries are saved too, which keeps the sequence of records the same in each
  // step, as budobj_fill_from_bfr demands.
  for (const auto& t : terms) t.budterm_save_flows(dis, ibinun, kstp, kper, delt, pertim, totim, iout);
}

void BudgetObjectType::budobj_da() {
  for (auto& t : terms) t.budterm_da();
  terms.clear();
  row_entries.clear();
  flow_term_index.clear();
  table_release(flow_table);
  if (file_reader) file_reader.reset();
  // The figures were gathered while printing, so they still hold after the terms are gone. Setting
  // the count back to 0 below keeps a second call from warning again.
  if (flow_rows_over > 0) {
    sim_store_warning("The flows of control volume " + itoa(flow_worst_cv) + " of the package " + trim(object_name) +
                      " do not close: the percent difference of its flow table is above " +
                      fmt_g0(BUDGET_DISCREPANCY_LIMIT) + " in " + itoa(flow_rows_over) +
                      (flow_rows_over == 1 ? " printed row" : " printed rows") + ", the most " +
                      trim(fmt_f(flow_worst_percent, 15, 2)) + " at time step " + itoa(flow_worst_kstp) +
                      " of stress period " + itoa(flow_worst_kper) + ".");
    flow_rows_over = 0;
  }
  budget.budget_da();
}

// Goes through budobj_da first because the warning about rows that do not close is issued there;
// resetting the pointer alone would lose it.
void budobj_release(std::unique_ptr<BudgetObjectType>& budobj) {
  if (!budobj) return;
  budobj->budobj_da();
  budobj.reset();
}

void BudgetObjectType::budobj_bfr_init(int ibinun, int iout, int& ncv, int& nbudterm) {
  file_reader = std::make_unique<BudgetFileReaderType>();
  ncv = file_reader->bfr_initialize(ibinun, iout);
  nbudterm = file_reader->terms_per_step;
}

// Leaves the terms without entries: the scan gives just their number and texts, and
// budobj_fill_from_bfr sizes them as records arrive. The first step has to be filled by that call,
// as budobj_bfr_advance reads nothing in step 1 of period 1.
std::unique_ptr<BudgetObjectType> budobj_cr_bfr(std::string_view name, int ibinun, int iout,
                                                std::span<const std::string> colconv1,
                                                std::span<const std::string> colconv2) {
  auto b = budobj_cr(name);
  int ncv = 0, nbudterm = 0;
  b->budobj_bfr_init(ibinun, iout, ncv, nbudterm);
  b->cv_count = ncv;
  b->term_count = nbudterm;
  b->terms.assign(static_cast<std::size_t>(nbudterm), BudgetTermType{});
  b->budget.budget_df(nbudterm, b->object_name, "L**3", "PACKAGE NAME", "ENTIRE MODEL");
  for (int i = 0; i < nbudterm; ++i) {
    const std::string& text = b->file_reader->step_texts[static_cast<std::size_t>(i)];
    auto& t = b->terms[static_cast<std::size_t>(i)];
    // Set before the first fill, which converts ids by these flags and leaves them unchanged for
    // later steps.
    if (in_list(colconv1, text)) t.convert_id1 = true;
    if (in_list(colconv2, text)) t.convert_id2 = true;
  }
  return b;
}

void BudgetObjectType::budobj_fill_from_bfr(DisBaseType* dis, int iout) {
  BudgetFileReaderType& r = *file_reader;
  int kstp = 0, kper = 0;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const bool read = r.bfr_read_record(iout);
    const std::string expected = i < r.step_texts.size() ? trim(r.step_texts[i]) : std::string();
    // Tested before the text, so that a step cut short is reported as such and not as a wrong
    // term. If the fourth record of a five-term step already carries the next kstp, the message
    // says 3 of 5.
    if (!read || (i > 0 && (r.kstp != kstp || r.kper != kper))) {
      sim_store_error("    ***ERROR.  BUDGET FILE ENDS INSIDE TIME STEP " + itoa(kstp) + " OF STRESS PERIOD " +
                      itoa(kper) + ": THE STEP HOLDS " + itoa(static_cast<long long>(i)) + " OF THE " +
                      itoa(static_cast<long long>(terms.size())) + " TERMS OF A TIME STEP.");
      sim_store_error_unit(r.unit, true);
    }
    if (trim(r.text) != expected) {
      sim_store_error("    ***ERROR.  BUDGET FILE TERM " + trim(r.text) + " FOUND WHERE " + expected +
                      " WAS EXPECTED: THE TERMS OF EVERY TIME STEP MUST BE THOSE OF THE FIRST.");
      sim_store_error_unit(r.unit, true);
    }
    // The first record fixes the step that the remaining ones must share.
    if (i == 0) {
      kstp = r.kstp;
      kper = r.kper;
    }
    terms[i].budterm_fill_from_bfr(r, dis);
  }
}

// Take a file with just the last step of each period. In step 1 of period 2 next_kper is 2, so the
// record is read; in step 2 it is 3, so the terms stay; in step 1 of period 3 it equals kper and
// reading resumes. The product is 1 only when step and period are both 1.
bool BudgetObjectType::budobj_bfr_keeps() const {
  const TdisState& td = tdis();
  const int kstp = td.KSTP ? *td.KSTP : 0;
  const int kper = td.KPER ? *td.KPER : 0;
  const BudgetFileReaderType& r = *file_reader;
  // The file's next record belongs to a later period: the file holds fewer steps of this period
  // than the run (only its last step, say), and every remaining step uses the terms read last.
  const bool next_is_later_period = r.next_kper > kper;
  return kstp * kper == 1 || r.at_end || next_is_later_period;
}

bool BudgetObjectType::budobj_bfr_advance(DisBaseType* dis, int iout) {
  const TdisState& td = tdis();
  const int kstp = td.KSTP ? *td.KSTP : 0;
  const int kper = td.KPER ? *td.KPER : 0;
  const BudgetFileReaderType& r = *file_reader;
  if (!budobj_bfr_keeps()) {
    if (iout > 0) {
      unit_write(iout, "");
      unit_write(iout, " " + object_name + " READING BUDGET TERMS FOR KSTP " + itoa(kstp) + " KPER " + itoa(kper));
    }
    budobj_fill_from_bfr(dis, iout);
    return false;
  }
  if (iout > 0) {
    unit_write(iout, "");
    unit_write(iout, " " + trim(object_name) + " SETTING BUDGET TERMS FOR KSTP " + itoa(kstp) + " AND KPER " +
                         itoa(kper) + " TO BUDGET FILE TERMS FROM KSTP " + itoa(r.kstp) + " AND KPER " + itoa(r.kper));
  }
  // Keeping terms because the next record is of a later period returns false, as does the first
  // step even at the end of the file.
  return kstp * kper != 1 && r.at_end;
}

}  // namespace qv
