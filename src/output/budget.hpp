#pragma once
// BudgetType: the volumetric (or mass) balance table of one model, exchange or package. Each
// step the owner resets it, adds one entry per flow term (a rate in, a rate out as a magnitude
// and the step length, so that cumulative amounts grow) and, when asked, prints the table with
// totals and percent discrepancies to a listing unit it is given. It owns no file and registers
// nothing in the memory manager: every field is a plain member.
//
// A time step that adaptive time stepping tries again is formed once per attempt; only the
// attempt that stands adds to the cumulative amounts. The first reset of a step keeps the
// cumulative amounts of the step's start, and the first reset of each later attempt of that
// step (simctl's step serial and retry count tell them apart) puts them back.
//
// Entries are numbered from 1. After the first printed table the order and names of the entries
// are fixed; an entry that arrives with another name than the one stored at its position is an
// error that ends the run.
//
// A budget that does not close is said: every step that stands is checked as its table would
// print it, and a table whose rate or cumulative percent discrepancy went above 1 in any step
// stores one warning when it is released, naming its owner (the name given to budget_cr), the
// worst step and its figure. The figures themselves are left as they are.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class BudgetType {
 public:
  int next_entry = 0;             // position of the next entry; entries of this step: next_entry - 1
  int max_entries = 0;            // capacity of the entry arrays
  double rate_discrepancy = 0.0;  // rate percent discrepancy of the last printed table
  bool names_fixed = false;       // true once a table has been printed
  // Per entry (index i - 1): 1 cumulative in, 2 cumulative out, 3 rate in, 4 rate out.
  std::vector<std::array<double, 4>> amounts;
  std::vector<std::string> entry_names;  // 16 characters, right-adjusted
  std::string budget_kind;               // 20 characters
  std::string units;                     // 5 characters
  std::vector<std::string> row_labels;   // 16 characters, left-adjusted
  std::string label_title;               // 16 characters
  std::string zone;                      // 20 characters
  bool has_labels = false;               // an entry was added with a row label: wide layout
  // Cumulative in and out of each entry at the start of the step being formed, the step's
  // serial and the attempt last reset.
  std::vector<std::array<double, 2>> step_start;
  long long step_serial = -1;
  int step_attempt = 0;
  // The check of the discrepancies: who owns the table, the step being formed, the worst step
  // above the limit and how many steps went above it.
  std::string owner;
  bool checks_balance = true;  // false for a record of one side only (the movers' file terms)
  int step_kstp = 0, step_kper = 0;
  bool step_pending = false;
  int over_count = 0;
  double worst_percent = 0.0;
  bool worst_cumulative = false;
  int worst_kstp = 0, worst_kper = 0;

  void budget_df(int maxsize, std::optional<std::string_view> bdtype = std::nullopt,
                 std::optional<std::string_view> bddim = std::nullopt,
                 std::optional<std::string_view> labeltitle = std::nullopt,
                 std::optional<std::string_view> bdzone = std::nullopt);
  void budget_ot(int kstp, int kper, int iout);
  void budget_da();
  void budget_reset();
  void budget_add_single(double ratin, double ratout, double delt, std::string_view text,
                         std::optional<int> isupress_accumulate = std::nullopt,
                         std::optional<std::string_view> rowlabel = std::nullopt);
  // rates(1, i) in and rates(2, i) out for each of the texts.size() entries.
  void budget_add_multi(std::span<const std::array<double, 2>> rates, double delt, std::span<const std::string> texts,
                        std::optional<int> isupress_accumulate = std::nullopt,
                        std::optional<std::string_view> rowlabel = std::nullopt);
  void budget_allocate_scalars();
  void budget_allocate_arrays();
  void budget_resize(int maxsize);
  // Checks the step formed last (when it stood and has entries) against the limit, once.
  void budget_check_step();
  // The warning of a table that went above the limit, stored once; called by budget_da.
  void budget_warn_discrepancy();

  // Accessors of one entry (1-based).
  double cumulative_in(int i) const { return amounts.at(i - 1)[0]; }
  double cumulative_out(int i) const { return amounts.at(i - 1)[1]; }
  double rate_in(int i) const { return amounts.at(i - 1)[2]; }
  double rate_out(int i) const { return amounts.at(i - 1)[3]; }

 private:
  // Steps 2 to 6 of adding one entry; false when the name does not match the fixed one.
  bool add_entry(double ratin, double ratout, double delt, std::string_view text,
                 std::optional<int> isupress_accumulate, std::optional<std::string_view> rowlabel,
                 std::string& mismatch);
};

// An empty budget: counts 0, texts blank, no arrays. The name is what the discrepancy warning
// calls the table's owner ("model FLOW", "the package LAKE-1").
void budget_cr(BudgetType& budget, std::string_view name);
// The percent discrepancy of a pair of totals as the table prints it: 100 (in - out) / mean, 0
// when the mean is 0.
double budget_percent(double in, double out);
// The limit of the percent discrepancy above which a table warns.
inline constexpr double BUDGET_DISCREPANCY_LIMIT = 1.0;
// rate_in: sum of the values >= 0; rate_out: minus the sum of the values < 0.
void budget_sum_in_out(std::span<const double> flows, double& rate_in, double& rate_out);
// The 17-character text of one amount: fixed with 4 decimals when 0 or lower <= |v| < upper
// (and for NaN), else scientific with 4 decimals and a two- or three-digit exponent.
std::string budget_format_value(double value, double upper, double lower);

}  // namespace qv
