/*
 * Keeps the records of the adaptive stress periods in g_ats and turns them into step lengths.
 * ats_cr reads, prints and checks the records, then builds KPERATS, through which record_of finds
 * the record of a period for the stepping functions; a period without one leaves the caller's
 * values alone. Solutions' proposals go to ats_submit_delt, which keeps the smallest in DTSTABLE,
 * and ats_set_delt uses it for a step after the first and clears it. ats_set_endofperiod tells
 * when the period's time is used up, and ats_reset_delt shortens a failed step while
 * ats_retry_possible allows it.
 */
#include "simulation/ats.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "utilities/block_parser.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

AtsState g_ats;
constexpr const char* kPath = "ATS";

void lst(const std::string& line) {
  unit_write(simvars().sim_listing_unit, line);
}
std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}
std::string g15(double v) {
  return fmt_g_frac(v, 15, 7);
}

// The record of an adaptive period, 0 when the period is not adaptive.
int record_of(int kper) {
  const auto& a = g_ats;
  // KPERATS counts from 1, so a period outside 1 to its size has no record, and neither has any
  // period before the arrays are made.
  if (!a.allocated || a.KPERATS.empty() || kper < 1 || kper > a.KPERATS.size()) return 0;
  return a.KPERATS(kper);
}

BlockParserType g_parser;

void read_options() {
  // Without the block there is nothing to do, while DIMENSIONS and PERIODDATA are required.
  if (!g_parser.parser_open_block("OPTIONS")) return;
  lst(" PROCESSING ATS OPTIONS");
  // The package has no options.
  std::string kw;
  if (g_parser.parser_next_keyword(kw)) g_parser.parser_fail_unknown("    ****ERROR. UNKNOWN ATS OPTION: " + kw, {});
  lst(" END OF ATS OPTIONS");
}

void read_dimensions() {
  g_parser.parser_require_block("DIMENSIONS", " ERROR.  REQUIRED DIMENSIONS BLOCK NOT FOUND.");
  lst(" PROCESSING ATS DIMENSIONS");
  std::string kw;
  while (g_parser.parser_next_keyword(kw)) {
    if (kw == "MAXATS") {
      *g_ats.MAXATS = g_parser.parser_get_integer();
      lst(" " + itoa(*g_ats.MAXATS) + " ADAPTIVE TIME STEP RECORDS(S) WILL FOLLOW IN PERIODDATA");
    } else {
      g_parser.parser_fail_unknown("    ****ERROR. UNKNOWN ATS DIMENSION: " + kw, {"MAXATS"});
    }
  }
  lst(" END OF ATS DIMENSIONS");
  // The records' periods and step settings, before any of them is made.
  if (!mem_check_count("MAXATS", *g_ats.MAXATS, sizeof(int) + 5 * sizeof(double))) g_parser.parser_store_error_unit();
}

void read_perioddata() {
  auto& a = g_ats;
  g_parser.parser_require_block("PERIODDATA", " ERROR.  REQUIRED PERIODDATA BLOCK NOT FOUND.");
  lst(" READING ATS PERIODDATA");
  for (int n = 1; n <= *a.MAXATS; ++n) {
    // MAXATS lines: a block that ends early says how many it has (reading on past its END line
    // would report the end of the file or the next block instead).
    if (!g_parser.parser_next_line()) g_parser.parser_fail_short_block(n - 1, "MAXATS", *a.MAXATS);
    a.IPERATS(n) = g_parser.parser_get_integer();
    a.DT0(n) = g_parser.parser_get_double();
    a.DTMIN(n) = g_parser.parser_get_double();
    a.DTMAX(n) = g_parser.parser_get_double();
    a.DTADJ(n) = g_parser.parser_get_double();
    a.DTFAILADJ(n) = g_parser.parser_get_double();
  }
  g_parser.parser_terminate_block();
  // Errors stored by now stop the run before the table and the range checks use the records.
  if (sim_count_errors() > 0) {
    g_parser.parser_store_error_unit();
    util_stop_with_code(2);
  }
  lst(" END READING ATS PERIODDATA");
}

}  // namespace

// The order matters: the scalars must exist before MAXATS is read into one of them, and MAXATS and
// NPER size the arrays, which must exist before the records are read. The table is written ahead
// of the checks, so values they reject still show in the listing.
void ats_cr(int inunit, int nper) {
  ats_allocate_scalars();
  lst("");
  lst(" ATS -- ADAPTIVE TIME STEP PACKAGE,");
  lst(" VERSION 1 : 03/18/2021 - INPUT READ FROM UNIT " + itoa(inunit));
  g_ats.file = unit_file_name_kept(inunit);
  g_parser.parser_initialize(inunit, simvars().sim_listing_unit);
  read_options();
  *g_ats.NPER = nper;
  read_dimensions();
  ats_allocate_arrays();
  read_perioddata();
  ats_write_perioddata_table();
  ats_check_input();
  if (sim_count_errors() > 0) {
    g_parser.parser_store_error_unit();
    util_stop_with_code(2);
  }
  lst(" DONE PROCESSING ATS INPUT");
  ats_build_period_index();
  g_parser.parser_clear();
}

AtsState& ats() {
  return g_ats;
}

void ats_allocate_scalars() {
  mem_allocate(g_ats.NPER, "NPER", kPath);
  mem_allocate(g_ats.MAXATS, "MAXATS", kPath);
  mem_allocate(g_ats.DTSTABLE, "DTSTABLE", kPath);
  *g_ats.NPER = 0;
  *g_ats.MAXATS = 0;
  *g_ats.DTSTABLE = ATS_NOTHING_PROPOSED;
  g_ats.allocated = true;
}

// KPERATS has one entry per stress period and the other arrays one per record. Negative counts are
// taken as 0 here.
void ats_allocate_arrays() {
  auto& a = g_ats;
  const int nper = std::max(*a.NPER, 0), n = std::max(*a.MAXATS, 0);
  mem_allocate(a.KPERATS, nper, "KPERATS", kPath);
  mem_allocate(a.IPERATS, n, "IPERATS", kPath);
  mem_allocate(a.DT0, n, "DT0", kPath);
  mem_allocate(a.DTMIN, n, "DTMIN", kPath);
  mem_allocate(a.DTMAX, n, "DTMAX", kPath);
  mem_allocate(a.DTADJ, n, "DTADJ", kPath);
  mem_allocate(a.DTFAILADJ, n, "DTFAILADJ", kPath);
}

void ats_write_perioddata_table() {
  const auto& a = g_ats;
  if (*a.MAXATS < 1) return;
  std::unique_ptr<TableType> table;
  table_cr(table, "ATS", "ATS PERIOD DATA");
  table->table_df(*a.MAXATS, 7, simvars().sim_listing_unit);
  table->table_initialize_column("RECORD", 10, 0);
  table->table_initialize_column("IPERATS", 10, 0);
  for (const char* tag : {"DT0", "DTMIN", "DTMAX", "DTADJ", "DTFAILADJ"}) table->table_initialize_column(tag, 10, 1);
  for (int n = 1; n <= *a.MAXATS; ++n) {
    table->table_add_term_int(n);
    table->table_add_term_int(a.IPERATS(n));
    table->table_add_term_real(a.DT0(n));
    table->table_add_term_real(a.DTMIN(n));
    table->table_add_term_real(a.DTMAX(n));
    table->table_add_term_real(a.DTADJ(n));
    table->table_add_term_real(a.DTFAILADJ(n));
  }
  table->table_da();
}

// Stores each violation instead of stopping at the first, so one run reports them together; ats_cr
// stops afterwards. DT0 may be 0, which makes ats_set_delt keep the length it is given for the
// first step. DTADJ of 0 or 1 passes and turns proposals off, and DTFAILADJ of 0 or 1 turns
// retries off, since both are used only above 1.
void ats_check_input() {
  auto& a = g_ats;
  lst(" PROCESSING ATS INPUT");
  const std::string tail = " FOR ATS PERIODDATA RECORD ";
  for (int n = 1; n <= *a.MAXATS; ++n) {
    const std::string rec = tail + itoa(n);
    if (a.IPERATS(n) < 1) sim_store_error("IPERATS MUST BE GREATER THAN ZERO.  FOUND " + itoa(a.IPERATS(n)) + rec);
    // A warning is enough, because ats_build_period_index skips such a record.
    if (a.IPERATS(n) > *a.NPER) sim_store_warning("IPERATS GREATER THAN NPER.  FOUND " + itoa(a.IPERATS(n)) + rec);
    if (a.DT0(n) < 0.0) sim_store_error("DT0 MUST BE >= ZERO.  FOUND " + g15(a.DT0(n)) + rec);
    if (a.DTMIN(n) <= 0.0) sim_store_error("DTMIN MUST BE > ZERO.  FOUND " + g15(a.DTMIN(n)) + rec);
    if (a.DTMAX(n) <= 0.0) sim_store_error("DTMAX MUST BE > ZERO.  FOUND " + g15(a.DTMAX(n)) + rec);
    if (a.DTMIN(n) > a.DTMAX(n))
      sim_store_error("DTMIN MUST BE < DTMAX.  FOUND " + g15(a.DTMIN(n)) + g15(a.DTMAX(n)) + rec);
    if (a.DTADJ(n) != 0.0 && a.DTADJ(n) < 1.0)
      sim_store_error("DTADJ MUST BE 0 or >= 1.0.  FOUND " + g15(a.DTADJ(n)) + rec);
    if (a.DTFAILADJ(n) != 0.0 && a.DTFAILADJ(n) < 1.0)
      sim_store_error("DTFAILADJ MUST BE 0 or >= 1.0.  FOUND " + g15(a.DTFAILADJ(n)) + rec);
  }
}

// Inverts IPERATS: with NPER 3 and records for periods 2 and 5, KPERATS(2) becomes 1 and the
// second record is left out. When two records name the same period, the later one replaces the
// earlier.
void ats_build_period_index() {
  auto& a = g_ats;
  for (int n = 1; n <= *a.MAXATS; ++n) {
    const int k = a.IPERATS(n);
    if (k >= 1 && k <= *a.NPER) a.KPERATS(k) = n;
  }
}

bool ats_is_adaptive_period(int kper) {
  return record_of(kper) > 0;
}

void ats_write_period_info(int kper) {
  const auto& a = g_ats;
  const int n = record_of(kper);
  if (n < 1) return;
  lst(blanks(28) + "ATS IS OVERRIDING TIME STEPPING FOR THIS PERIOD");
  lst(blanks(28) + "INITIAL TIME STEP SIZE                 (DT0) = " + g15(a.DT0(n)));
  lst(blanks(28) + "MINIMUM TIME STEP SIZE               (DTMIN) = " + g15(a.DTMIN(n)));
  lst(blanks(28) + "MAXIMUM TIME STEP SIZE               (DTMAX) = " + g15(a.DTMAX(n)));
  lst(blanks(28) + "MULTIPLIER/DIVIDER FOR TIME STEP     (DTADJ) = " + g15(a.DTADJ(n)));
  lst(blanks(28) + "DIVIDER FOR FAILED TIME STEP     (DTFAILADJ) = " + g15(a.DTFAILADJ(n)));
  lst("");
}

// Without idir, dt itself is the proposal; -1 divides it by DTADJ and 1 multiplies it. With dt 10
// and DTADJ 2 these give 10, 5 and 20. Another idir gives 0, which is no proposal.
void ats_submit_delt(int kstp, int kper, double dt, std::string_view source, std::optional<int> idir) {
  auto& a = g_ats;
  const int n = record_of(kper);
  if (n < 1 || !(a.DTADJ(n) > 1.0)) return;
  double p;
  if (!idir) {
    p = dt;
  } else if (*idir == -1) {
    p = dt / a.DTADJ(n);
  } else if (*idir == 1) {
    p = dt * a.DTADJ(n);
  } else {
    p = 0.0;
  }
  // The step number decides only whether the line is written; a proposal made in step 1 counts as
  // well.
  if (kstp > 1 && p > 0.0) lst(" ATS: " + trim(source) + " submitted a preferred time step size of " + g15(p));
  // The smallest proposal wins, so the next step suits each solution that submitted one.
  // ATS_NOTHING_PROPOSED is large enough to lose to an ordinary first proposal.
  if (p > 0.0) *a.DTSTABLE = std::min(p, *a.DTSTABLE);
}

// When nothing was proposed for a later step, delt keeps the caller's value and is still held
// within DTMIN and DTMAX.
void ats_set_delt(int kstp, int kper, double pertim, double perlen, double& delt) {
  auto& a = g_ats;
  const int n = record_of(kper);
  if (n < 1) return;
  if (kstp == 1) {
    if (a.DT0(n) != 0.0) delt = a.DT0(n);
  } else if (*a.DTSTABLE != ATS_NOTHING_PROPOSED) {
    delt = *a.DTSTABLE;
    *a.DTSTABLE = ATS_NOTHING_PROPOSED;
  }
  delt = std::max(a.DTMIN(n), delt);
  delt = std::min(a.DTMAX(n), delt);
  // Must follow the two bounds, since it may break either to end exactly at PERLEN. With PERLEN
  // 100, DTMIN 3 and DTMAX 8, a step of 8 from time 90 would leave 2, less than DTMIN, so it grows
  // to 10. From time 98 the step is cut to 2.
  if (pertim + delt > perlen - a.DTMIN(n)) delt = perlen - pertim;
  lst(" ATS: time step set to " + g15(delt) + " for step " + itoa(kstp) + " and period " + itoa(kper));
}

// Sets the flag and never clears it, so the caller must pass it in as false for a step that may
// not be the last. With PERLEN 100 the time left may be about 1.8e-13 and still count as used up.
void ats_set_endofperiod(int kper, double pertim, double perlen, bool& endofperiod) {
  if (record_of(kper) < 1) return;
  // The period ends when its time is used up, to the rounding of the sum that reaches it (the
  // last step is cut to end at PERLEN). Not when less than DTMIN is left: a step a retry
  // shortened leaves the rest to one more step, however short, since ending the period there
  // would lose that time and shift every later one.
  if (perlen - pertim <= ATS_END_ROUNDING * std::fabs(perlen)) endofperiod = true;
}

// With DTFAILADJ 5 and DTMIN 2, a failed step of 10 can be retried at exactly 2, but a failed step
// of 2 cannot, as 0.4 is below DTMIN. Repeated failures therefore end after a finite number of
// retries.
bool ats_retry_possible(int kper, double delt) {
  const int n = record_of(kper);
  if (n < 1) return false;
  const auto& a = g_ats;
  if (std::find(a.retries_off.begin(), a.retries_off.end(), kper) != a.retries_off.end()) return false;
  return a.DTFAILADJ(n) > 1.0 && delt / a.DTFAILADJ(n) >= a.DTMIN(n);
}

void ats_retries_off(int kper, std::size_t bytes, unsigned long long left, std::string_view under) {
  auto& a = g_ats;
  // Later calls for the same period change nothing, which keeps the warning from being repeated.
  if (std::find(a.retries_off.begin(), a.retries_off.end(), kper) != a.retries_off.end()) return;
  a.retries_off.push_back(kper);
  const std::string text = "Failed time steps of stress period " + itoa(kper) +
                           " will not be tried again: the copy of the step's start that a retry needs (" +
                           itoa(static_cast<long long>(bytes)) + " bytes) does not fit in the memory available " +
                           std::string(under) + " (" + itoa(static_cast<long long>(left)) +
                           " bytes left). ATS6 file '" + a.file + "'.";
  lst(" WARNING: " + text);
  sim_store_warning(text);
}

// Writes delt and finishedTrying only when a retry follows; otherwise both stay as the caller set
// them, and the failed step stands.
void ats_reset_delt(int kstp, int kper, int lastStepFailed, double& delt, bool& finishedTrying) {
  const int n = record_of(kper);
  if (n < 1 || lastStepFailed == 0) return;
  const auto& a = g_ats;
  if (ats_retry_possible(kper, delt)) {
    finishedTrying = false;
    delt = delt / a.DTFAILADJ(n);
    lst(" Failed solution for step " + itoa(kstp) + " and period " + itoa(kper) +
        " will be retried using time step of " + g15(delt));
  }
}

// The memory is released before the state is replaced, as the pointers would be lost otherwise.
// The fresh state has allocated false, so a second call returns at once.
void ats_da() {
  auto& a = g_ats;
  if (!a.allocated) return;
  for (int** s : {&a.NPER, &a.MAXATS}) mem_deallocate(*s);
  mem_deallocate(a.DTSTABLE);
  for (Array1<int>* v : {&a.KPERATS, &a.IPERATS}) mem_deallocate(*v);
  for (Array1<double>* v : {&a.DT0, &a.DTMIN, &a.DTMAX, &a.DTADJ, &a.DTFAILADJ}) mem_deallocate(*v);
  a = AtsState{};
}

void ats_reset() {
  // The storage itself is released by the memory manager's own reset.
  g_ats = AtsState{};
  // The parser lives as long as the program, so it must be put back to its initial state along
  // with g_ats.
  g_parser = BlockParserType{};
}

}  // namespace qv
