/*
 * Keeps a balance table whose entries are found by position: budget_reset starts at entry 1, each
 * add fills the next position, and budget_ot prints what was added. The amounts of a step stay in
 * place until the next reset, because that reset is what checks them; budget_da checks the last
 * step, which no reset follows. Cumulative amounts live through the resets and go back to the
 * step's start when the retry count changes. The order is therefore reset, adds, optional print,
 * and budget_da once at the end.
 */
#include "output/budget.hpp"

#include <cmath>

#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

constexpr double kLower = 0.1;
// The largest value that fits 17 characters in fixed form: 999999000000.0000 has 12 digits, the
// point and 4 decimals, which leaves no room for a sign.
constexpr double kUpperEntry = 9.99999e11;
// A tenth of the entry limit, because IN - OUT can be negative: 11 digits, the point, 4 decimals
// and a minus sign make 17 characters.
constexpr double kUpperNet = 9.99999e10;

// The text cut or padded to n characters, then its trailing blanks moved to the front.
std::string adjust_right(std::string_view text, std::size_t n) {
  const std::string t = rtrim(fixed_len(text, n));
  return std::string(n - t.size(), ' ') + t;
}

std::string adjust_left(std::string_view text, std::size_t n) {
  return fixed_len(ltrim(fixed_len(text, n)), n);
}

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}
std::string dashes(int n) {
  return std::string(static_cast<std::size_t>(n), '-');
}

}  // namespace

// Divides by the mean of the two totals, so in = 3 and out = 1 give 100 * 2 / 2 = 100. The test
// for a zero mean keeps an empty balance from dividing by zero.
double budget_percent(double in, double out) {
  const double mean = (in + out) / 2.0;
  return mean == 0.0 ? 0.0 : 100.0 * (in - out) / mean;
}

void budget_cr(BudgetType& budget, std::string_view name) {
  budget = BudgetType{};
  budget.budget_allocate_scalars();
  // Set after the assignment of a fresh BudgetType, which would otherwise wipe it.
  budget.owner = trim(name);
}

void BudgetType::budget_check_step() {
  if (!step_pending) return;
  // Cleared before the early returns below, so that a step is judged once even when both a later
  // reset and budget_da come here.
  step_pending = false;
  if (!checks_balance) return;
  const int n = next_entry - 1;
  if (n < 1) return;
  // The totals as the table sums them. Amounts so large that the sums could overflow are summed
  // over the largest, which leaves the ratio as it is and keeps the check from trapping.
  double big = 0.0;
  for (int i = 0; i < n; ++i)
    for (double v : amounts[static_cast<std::size_t>(i)]) big = std::max(big, std::fabs(v));
  if (!std::isfinite(big)) return;
  // With a largest amount of 4e300 the factor is 2.5e-301, so each scaled amount is at most about
  // 1 and the sums stay finite.
  const double scale = big > 1e290 ? 1.0 / big : 1.0;
  double cin = 0.0, cout = 0.0, rin = 0.0, rout = 0.0;
  for (int i = 0; i < n; ++i) {
    const auto& a = amounts[static_cast<std::size_t>(i)];
    cin += a[0] * scale;
    cout += a[1] * scale;
    rin += a[2] * scale;
    rout += a[3] * scale;
  }
  const double prate = budget_percent(rin, rout);
  const double pcum = budget_percent(cin, cout);
  const double worst = std::max(std::fabs(prate), std::fabs(pcum));
  // Written as a negated comparison so that a NaN in worst also leaves here and is not counted as
  // a step above the limit.
  if (!(worst > BUDGET_DISCREPANCY_LIMIT)) return;
  ++over_count;
  // The strict comparison keeps the earliest of equally bad steps. The figure keeps its sign:
  // rates at 1.5 and cumulative at -2.0 store -2.0 and mark it as cumulative.
  if (worst > std::fabs(worst_percent)) {
    worst_cumulative = std::fabs(pcum) > std::fabs(prate);
    worst_percent = worst_cumulative ? pcum : prate;
    worst_kstp = step_kstp;
    worst_kper = step_kper;
  }
}

void BudgetType::budget_warn_discrepancy() {
  // The last step has had no later reset to check it, so it is checked here before the count is
  // read.
  budget_check_step();
  if (over_count == 0) return;
  const std::string who = owner.empty() ? trim(budget_kind) : owner;
  sim_store_warning("The budget of " + who + " does not close: its percent discrepancy is above " +
                    fmt_g0(BUDGET_DISCREPANCY_LIMIT) + " in " + itoa(over_count) +
                    (over_count == 1 ? " time step" : " time steps") + ", the most " +
                    trim(fmt_f(worst_percent, 15, 2)) + (worst_cumulative ? " (cumulative)" : " (rates)") +
                    " at time step " + itoa(worst_kstp) + " of stress period " + itoa(worst_kper) + ".");
  // A second call finds a count of 0 and stores no second warning.
  over_count = 0;
}

void BudgetType::budget_allocate_scalars() {
  next_entry = 0;
  max_entries = 0;
  rate_discrepancy = 0.0;
  names_fixed = false;
  has_labels = false;
  budget_kind = blanks(20);
  units = blanks(5);
  label_title = blanks(16);
  zone = blanks(20);
}

// Sizes the three entry arrays to max_entries and discards whatever they held; a capacity below 1
// gives empty arrays. Callers that need the old entries must copy them first, as budget_resize
// does.
void BudgetType::budget_allocate_arrays() {
  const std::size_t n = max_entries < 1 ? 0 : static_cast<std::size_t>(max_entries);
  amounts.assign(n, {0.0, 0.0, 0.0, 0.0});
  entry_names.assign(n, blanks(16));
  row_labels.assign(n, blanks(16));
}

void BudgetType::budget_df(int maxsize, std::optional<std::string_view> bdtype, std::optional<std::string_view> bddim,
                           std::optional<std::string_view> labeltitle, std::optional<std::string_view> bdzone) {
  max_entries = maxsize;
  budget_allocate_arrays();
  budget_kind = fixed_len(bdtype ? *bdtype : "VOLUME", 20);
  units = fixed_len(bddim ? *bddim : "L**3", 5);
  label_title = fixed_len(labeltitle ? *labeltitle : "PACKAGE NAME", 16);
  zone = fixed_len(bdzone ? *bdzone : "ENTIRE MODEL", 20);
}

// Copies the entries out, reallocates and copies back as many as fit. Going from 3 to 5 keeps the
// first three and adds two with zero amounts and blank names.
void BudgetType::budget_resize(int maxsize) {
  const auto old_amounts = amounts;
  const auto old_names = entry_names;
  const auto old_labels = row_labels;
  max_entries = maxsize;
  budget_allocate_arrays();
  const std::size_t keep = std::min(old_amounts.size(), amounts.size());
  for (std::size_t i = 0; i < keep; ++i) {
    amounts[i] = old_amounts[i];
    entry_names[i] = old_names[i];
    row_labels[i] = old_labels[i];
  }
}

// Starts the forming of a table and decides what happens to the cumulative amounts. A new step
// serial saves them, a new retry count within the same step restores them, and a repeated reset of
// the same attempt leaves them alone. Must run before the adds of each attempt.
void BudgetType::budget_reset() {
  const SimControl& sc = simctl();
  if (sc.step_serial != step_serial) {
    // The step formed before stood: check it before this one starts.
    budget_check_step();
    step_pending = true;
    const TdisState& t = tdis();
    // Copied now because the check of this step runs later, at the next reset or at release, when
    // the clock may have moved on.
    step_kstp = t.KSTP ? *t.KSTP : 0;
    step_kper = t.KPER ? *t.KPER : 0;
    step_serial = sc.step_serial;
    step_attempt = sc.retry_count;
    step_start.resize(amounts.size());
    for (std::size_t i = 0; i < amounts.size(); ++i) step_start[i] = {amounts[i][0], amounts[i][1]};
  } else if (sc.retry_count != step_attempt) {
    // A failed attempt's amounts are dropped; entries the failed attempt added first start at 0.
    step_attempt = sc.retry_count;
    // An entry that stood at 100 when the step began and got 5 * 2 = 10 from the failed attempt
    // goes from 110 back to 100.
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      const std::array<double, 2> c = i < step_start.size() ? step_start[i] : std::array<double, 2>{0.0, 0.0};
      amounts[i][0] = c[0];
      amounts[i][1] = c[1];
    }
  }
  next_entry = 1;
  // Only the rates are cleared, so an entry not added again in this step shows zero rates but
  // keeps its cumulative amounts.
  for (auto& a : amounts) {
    a[2] = 0.0;
    a[3] = 0.0;
  }
}

// Fills the position next_entry and moves on. The caller must have made next_entry at least 1 and
// the arrays long enough, since the references below are taken without a check. On a name mismatch
// the entry is still stored, and the caller decides how to report it.
bool BudgetType::add_entry(double ratin, double ratout, double delt, std::string_view text,
                           std::optional<int> isupress_accumulate, std::optional<std::string_view> rowlabel,
                           std::string& mismatch) {
  auto& a = amounts[static_cast<std::size_t>(next_entry - 1)];
  std::string& name = entry_names[static_cast<std::size_t>(next_entry - 1)];
  bool ok = true;
  if (names_fixed) {
    const std::string stored = trim(name);
    // Cut to 16 characters like the stored name, or a longer text would never match itself. A
    // position never filled before holds a blank name, so after the first print a new non-blank
    // entry there is a mismatch.
    const std::string given = trim(fixed_len(text, 16));
    if (stored != given) {
      mismatch = "Error in AQUIVEN 6.Entries do not match: " + stored + given;
      ok = false;
    }
  }
  // A non-zero flag records the rates for this step but leaves the cumulative amounts as they are.
  if (!isupress_accumulate || *isupress_accumulate == 0) {
    a[0] += ratin * delt;
    a[1] += ratout * delt;
  }
  a[2] = ratin;
  a[3] = ratout;
  name = adjust_right(text, 16);
  if (rowlabel) {
    row_labels[static_cast<std::size_t>(next_entry - 1)] = adjust_left(*rowlabel, 16);
    has_labels = true;
  }
  next_entry += 1;
  return ok;
}

void BudgetType::budget_add_single(double ratin, double ratout, double delt, std::string_view text,
                                   std::optional<int> isupress_accumulate, std::optional<std::string_view> rowlabel) {
  // A table that was set up but not yet reset still has next_entry at 0, which would index before
  // the first entry.
  if (next_entry < 1) next_entry = 1;
  if (max_entries < next_entry) budget_resize(next_entry);
  std::string mismatch;
  if (!add_entry(ratin, ratout, delt, text, isupress_accumulate, rowlabel, mismatch)) sim_store_error(mismatch, true);
}

void BudgetType::budget_add_multi(std::span<const std::array<double, 2>> rates, double delt,
                                  std::span<const std::string> texts, std::optional<int> isupress_accumulate,
                                  std::optional<std::string_view> rowlabel) {
  const int n = static_cast<int>(texts.size());
  if (next_entry < 1) next_entry = 1;
  // The last position needed: starting at 3 with 4 texts fills positions 3 to 6, and 3 + 4 - 1 =
  // 6.
  if (max_entries < next_entry + n - 1) budget_resize(next_entry + n - 1);
  for (int i = 0; i < n; ++i) {
    // Texts beyond the end of rates get zero rates, so they still take their position in the
    // table.
    const auto& r =
        i < static_cast<int>(rates.size()) ? rates[static_cast<std::size_t>(i)] : std::array<double, 2>{0.0, 0.0};
    std::string mismatch;
    if (!add_entry(r[0], r[1], delt, texts[static_cast<std::size_t>(i)], isupress_accumulate, rowlabel, mismatch))
      sim_store_error(mismatch);
  }
  // The loop stores each mismatch without stopping, so all of them are reported before the run
  // ends here.
  if (sim_count_errors() > 0) sim_store_error("Could not add multi-entry", true);
}

void BudgetType::budget_ot(int kstp, int kper, int iout) {
  // Cleared before the early return, so a table without entries does not keep the figure of an
  // earlier print.
  rate_discrepancy = 0.0;
  const int n = next_entry - 1;
  if (n < 1) return;
  double cin = 0.0, cout = 0.0, rin = 0.0, rout = 0.0;
  for (int i = 1; i <= n; ++i) {
    cin += cumulative_in(i);
    cout += cumulative_out(i);
    rin += rate_in(i);
    rout += rate_out(i);
  }
  const bool wide = has_labels;
  auto put = [iout](const std::string& s) { unit_write(iout, s); };
  auto val = [](double v) { return budget_format_value(v, kUpperEntry, kLower); };

  put("");
  put("");
  put("  " + trim(budget_kind) + " BUDGET FOR " + trim(zone) + " AT END OF TIME STEP" + fmt_i(kstp, 5) +
      ", STRESS PERIOD" + fmt_i(kper, 4));
  // Matches the row width: 4 + 16 + 2 + 17 for the cumulative half and 6 + 16 + 2 + 17 for the
  // rates make 80, the 2 leading blanks plus 78 dashes. Labels add 5 + 16 = 21, hence 99.
  put("  " + dashes(wide ? 99 : 78));
  put("");
  std::string head = blanks(5) + "CUMULATIVE " + trim(budget_kind) + blanks(6) + trim(units) + blanks(7) +
                     "RATES FOR THIS TIME STEP" + blanks(6) + trim(units) + "/T";
  if (wide) head += blanks(10) + fixed_len(label_title, 16);
  put(head);
  std::string rule = blanks(5) + dashes(18) + blanks(17) + dashes(24);
  if (wide) rule += blanks(21) + dashes(16);
  put(rule);
  put("");

  // Both arguments are columns of amounts: 0 and 2 pair cumulative in with rate in, 1 and 3 do the
  // same for out.
  auto rows = [&](int cum, int rate) {
    for (int i = 1; i <= n; ++i) {
      const auto idx = static_cast<std::size_t>(i - 1);
      const std::string& name = entry_names[idx];
      std::string line = blanks(4) + name + " =" + val(amounts[idx][static_cast<std::size_t>(cum)]) + blanks(6) + name +
                         " =" + val(amounts[idx][static_cast<std::size_t>(rate)]);
      if (wide) line += blanks(5) + row_labels[idx];
      put(line);
    }
  };

  put(blanks(11) + "IN:" + blanks(38) + "IN:");
  put(blanks(11) + "---" + blanks(38) + "---");
  rows(0, 2);
  put("");
  put(blanks(12) + "TOTAL IN =" + val(cin) + blanks(14) + "TOTAL IN =" + val(rin));
  put("");
  put(blanks(10) + "OUT:" + blanks(37) + "OUT:");
  put(blanks(10) + dashes(4) + blanks(37) + dashes(4));
  rows(1, 3);
  put("");
  put(blanks(11) + "TOTAL OUT =" + val(cout) + blanks(13) + "TOTAL OUT =" + val(rout));
  put("");
  put(blanks(12) + "IN - OUT =" + budget_format_value(cin - cout, kUpperNet, kLower) + blanks(14) +
      "IN - OUT =" + budget_format_value(rin - rout, kUpperNet, kLower));
  const double pcum = budget_percent(cin, cout);
  const double prate = budget_percent(rin, rout);
  put("");
  put(" PERCENT DISCREPANCY =" + fmt_f(pcum, 15, 2) + blanks(5) + "PERCENT DISCREPANCY =" + fmt_f(prate, 15, 2));
  put("");
  rate_discrepancy = prate;
  // From here on add_entry compares each name with the one stored at its position.
  names_fixed = true;
}

void BudgetType::budget_da() {
  // Must come before the arrays are cleared, since the check of the last step reads amounts.
  budget_warn_discrepancy();
  amounts.clear();
  entry_names.clear();
  row_labels.clear();
  amounts.shrink_to_fit();
  entry_names.shrink_to_fit();
  row_labels.shrink_to_fit();
  next_entry = 0;
  max_entries = 0;
}

// Flows of -3, 5 and 0 give rate_in 5 and rate_out 3; both results are magnitudes, as the entries
// of a table expect.
void budget_sum_in_out(std::span<const double> flows, double& rate_in, double& rate_out) {
  rate_in = 0.0;
  rate_out = 0.0;
  for (double q : flows) {
    if (q < 0.0)
      rate_out -= q;
    else
      rate_in += q;
  }
}

std::string budget_format_value(double value, double upper, double lower) {
  const double a = std::fabs(value);
  if (value == 0.0 || std::isnan(value) || (a >= lower && a < upper)) return fmt_f(value, 17, 4);
  // Exponents of 100 and more need a third digit at either end of the range; 1e-99 still takes
  // two.
  if (a >= 1e100 || a <= 1e-100) return fmt_e(value, 17, 4, 3);
  return fmt_e(value, 17, 4);
}

}  // namespace qv
