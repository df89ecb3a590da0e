/*
 * Turns the history of inner iterations kept by the numerical solution into comma-separated
 * records and a printed summary table, and can dump the linear system as text. The slnrep helpers
 * build lines and pick extremes without touching the solution, while the member functions read the
 * history arrays and turn solution rows into model and node numbers. History records are counted
 * from 1 and arrays per model are indexed (model, record). The order in which values are appended
 * must stay in step with the header builders and the table columns, since nothing here ties a
 * value to its column name.
 */
#include "solution/solution_reports.hpp"

#include <algorithm>
#include <cmath>

#include "model/numerical_model.hpp"
#include "solution/ims_linear.hpp"
#include "solution/numerical_solution.hpp"
#include "utilities/file_units.hpp"
#include "utilities/number_format.hpp"
#include "utilities/strings.hpp"
#include "utilities/table.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace slnrep {

// Values are joined without quoting or escaping, so one that holds a comma spreads over several
// columns. An empty list gives an empty line.
std::string csv_join(const std::vector<std::string>& values) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) line += ',';
    line += values[i];
  }
  return line;
}

std::string outer_header() {
  return csv_join({"total_inner_iterations", "totim", "kper", "kstp", "nouter", "inner_iterations",
                   "solution_outer_dvmax", "solution_outer_dvmax_model", "solution_outer_dvmax_package",
                   "solution_outer_dvmax_node"});
}

std::string inner_header(int imslinear, const std::vector<std::string>& model_names) {
  std::vector<std::string> names = {"total_inner_iterations",
                                    "totim",
                                    "kper",
                                    "kstp",
                                    "nouter",
                                    "ninner",
                                    "solution_inner_dvmax",
                                    "solution_inner_dvmax_model",
                                    "solution_inner_dvmax_node",
                                    "solution_inner_drmax",
                                    "solution_inner_drmax_model",
                                    "solution_inner_drmax_node",
                                    "solution_inner_alpha"};
  if (imslinear == 2) names.push_back("solution_inner_omega");
  // With one model the solution-wide columns already say everything. The four suffixes follow the
  // order in which sln_write_model_convergence appends each model's values.
  if (model_names.size() > 1) {
    for (const std::string& m : model_names) {
      const std::string base = trim(m);
      for (const char* suffix : {"_inner_dvmax", "_inner_dvmax_node", "_inner_drmax", "_inner_drmax_node"})
        names.push_back(base + suffix);
    }
  }
  return csv_join(names);
}

// Recovers the outer iteration of each record from the inner counter alone: a counter that does
// not rise means a new outer iteration began. Inner numbers 1, 2, 3, 1, 1, 2 give 1, 1, 1, 2, 3,
// 3. The test is <= rather than < so that consecutive outer iterations of one inner iteration each
// are told apart.
std::vector<int> outer_numbers(const Array1<int>& itinner, int n) {
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(std::max(n, 0)));
  int outer = 1;
  for (int k = 1; k <= n; ++k) {
    if (k > 1 && itinner(k) <= itinner(k - 1)) ++outer;
    out.push_back(outer);
  }
  return out;
}

// Keeps the sign of the winner, and the first model wins a tie: -3 then 3 gives -3. When the whole
// column is zero, row is not assigned, so the caller's earlier row stays in place and must have
// been initialised.
void largest_over_models(const Array2<double>& values, const Array2<int>& rows, int k, double& value, int& row) {
  value = 0.0;
  for (int m = 1; m <= values.size1(); ++m) {
    if (std::fabs(values(m, k)) > std::fabs(value)) {
      value = values(m, k);
      row = rows(m, k);
    }
  }
}

}  // namespace slnrep

namespace {

// The user node of a solution row, 0 for a row that no model holds.
int user_node(NumericalSolutionType& s, int row) {
  // sln_get_row_model leaves its outputs alone when no model holds the row, so the zero set here
  // is what gets reported.
  int im = 0, nodeu = 0;
  s.sln_get_row_model(row, im, nodeu);
  return nodeu;
}

}  // namespace

void NumericalSolutionType::sln_write_csv() {
  // Written once per run, at the first time step: a repeated first step (a Picard pass or a
  // retry with a shorter step) does not repeat them.
  if (csv_headers_written_) return;
  csv_headers_written_ = true;
  // The column names are no record: a run refused in the advance of its first step leaves the
  // last run's files as they were.
  if (*ICSVOUTEROUT > 0) unit_write_heading(*ICSVOUTEROUT, slnrep::outer_header());
  if (*ICSVINNEROUT > 0) {
    std::vector<std::string> names;
    // Names go in list order, the order of the model index in the history arrays' columns.
    for (int i = 1; i <= modellist.list_count(); ++i) names.push_back(model(i)->name);
    unit_write_heading(*ICSVINNEROUT, slnrep::inner_header(imslinear_method_, names));
  }
}

// Writes iter records starting at history position kstart, numbered from istart in the running
// total. With istart 41, kstart 5 and iter 3, positions 5, 6 and 7 are written as totals 41, 42,
// 43 and inner iterations 1, 2, 3.
void NumericalSolutionType::sln_write_model_convergence(int iu, double totim, int kper, int kstp, int kiter, int iter,
                                                        int istart, int kstart) {
  const int nmod = *CONVNMOD;
  // Declared outside the loop, so a record whose values are all zero repeats the location found
  // for the record before it, or 0 if there was none.
  int locdv = 0, locdr = 0;
  int imdv = 0, nodedv = 0, imdr = 0, nodedr = 0;
  std::vector<std::string> v;
  for (int k = 1; k <= iter; ++k) {
    const int c = kstart + k - 1;
    // Records beyond the history kept are not there to report.
    if (c < 1 || c > ITINNER.size()) break;
    v.clear();
    v.push_back(itoa(istart + k - 1));
    v.push_back(fmt_g0(totim));
    v.push_back(itoa(kper));
    v.push_back(itoa(kstp));
    v.push_back(itoa(kiter));
    v.push_back(itoa(k));
    double dv = 0.0, dr = 0.0;
    slnrep::largest_over_models(CONVDVMAX, CONVLOCDV, c, dv, locdv);
    sln_get_row_model(locdv, imdv, nodedv);
    v.push_back(fmt_g0(dv));
    v.push_back(itoa(imdv));
    v.push_back(itoa(nodedv));
    slnrep::largest_over_models(CONVDRMAX, CONVLOCDR, c, dr, locdr);
    sln_get_row_model(locdr, imdr, nodedr);
    v.push_back(fmt_g0(dr));
    v.push_back(itoa(imdr));
    v.push_back(itoa(nodedr));
    // caccel is indexed from 0, unlike the history arrays, hence c - 1.
    v.push_back(trim(caccel[static_cast<std::size_t>(c - 1)]));
    if (nmod > 1) {
      for (int m = 1; m <= nmod; ++m) {
        v.push_back(fmt_g0(CONVDVMAX(m, c)));
        v.push_back(itoa(user_node(*this, CONVLOCDV(m, c))));
        v.push_back(fmt_g0(CONVDRMAX(m, c)));
        v.push_back(itoa(user_node(*this, CONVLOCDR(m, c))));
      }
    }
    unit_write(iu, slnrep::csv_join(v));
  }
}

void NumericalSolutionType::sln_write_inner_table(int iu, int im, int ntot) {
  // Keeps the loop and the table bound within the stored history; a negative count becomes 0 rows.
  ntot = std::clamp(ntot, 0, ITINNER.size());
  if (!innertab) {
    table_cr(innertab, name, rtrim(memoryPath) + " INNER ITERATION SUMMARY");
    innertab->table_df(ntot, 7, iu);
    innertab->table_initialize_column("TOTAL ITERATION", 10, 2);
    innertab->table_initialize_column("OUTER ITERATION", 10, 2);
    innertab->table_initialize_column("INNER ITERATION", 10, 2);
    innertab->table_initialize_column("MAXIMUM CHANGE", 15, 2);
    innertab->table_initialize_column("MAXIMUM CHANGE MODEL-(CELLID)", 34, 2);
    innertab->table_initialize_column("MAXIMUM RESIDUAL", 15, 2);
    innertab->table_initialize_column("MAXIMUM RESIDUAL MODEL-(CELLID)", 34, 2);
  } else {
    // The table outlives the call: its columns are defined once, and later calls only change the
    // row bound and the output unit.
    innertab->table_set_maxbound(ntot);
    innertab->table_set_iout(iu);
  }
  const std::vector<int> outer = slnrep::outer_numbers(ITINNER, ntot);
  int locdv = 0, locdr = 0;
  std::string text;
  for (int k = 1; k <= ntot; ++k) {
    double dv = 0.0, dr = 0.0;
    // An im from 1 to CONVNMOD reports that model alone; a larger one reports the extremes over
    // all models.
    if (im <= *CONVNMOD) {
      dv = CONVDVMAX(im, k);
      locdv = CONVLOCDV(im, k);
      dr = CONVDRMAX(im, k);
      locdr = CONVLOCDR(im, k);
    } else {
      slnrep::largest_over_models(CONVDVMAX, CONVLOCDV, k, dv, locdv);
      slnrep::largest_over_models(CONVDRMAX, CONVLOCDR, k, dr, locdr);
    }
    innertab->table_add_term_int(k);
    innertab->table_add_term_int(outer[static_cast<std::size_t>(k - 1)]);
    innertab->table_add_term_int(ITINNER(k));
    innertab->table_add_term_real(dv);
    sln_get_row_string(locdv, text);
    // The text is held to 34 characters to match the column width set above. A row outside every
    // model gives empty text, because sln_get_row_string clears it first.
    innertab->table_add_term_str(rtrim(fixed_len(text, 34)));
    innertab->table_add_term_real(dr);
    sln_get_row_string(locdr, text);
    innertab->table_add_term_str(rtrim(fixed_len(text, 34)));
  }
}

void NumericalSolutionType::sln_save(std::string_view filename) {
  int iu = io_next_free_unit();
  openfile(iu, 0, filename, "MATRIX", std::nullopt, std::nullopt, "REPLACE");
  // Prints a label line, then ten values to a line; 23 values make lines of 10, 10 and 3.
  auto write_values = [iu](const char* label, const auto& values, auto fmt) {
    unit_write(iu, std::string(" ") + label);
    std::string line;
    int count = 0;
    for (const auto& v : values) {
      line += ' ';
      line += fmt(v);
      if (++count == 10) {
        unit_write(iu, line);
        line.clear();
        count = 0;
      }
    }
    // Writes the last, partly filled line; nothing is left over when the count is a multiple of
    // ten.
    if (count) unit_write(iu, line);
  };
  auto i0 = [](int v) { return itoa(v); };
  auto g0 = [](double v) { return fmt_g0(v); };
  // Indices are written 1-based as stored, and the values as they stand at the call, including any
  // rows already rewritten for a linear solve.
  write_values("ia", IA, i0);
  write_values("ja", JA, i0);
  write_values("amat", AMAT, g0);
  write_values("rhs", RHS, g0);
  write_values("x", X, g0);
  unit_close(iu);
}

}  // namespace qv
