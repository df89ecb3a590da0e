#pragma once
// The convergence reports of a numerical solution besides its outer-iteration summary table:
// the header lines of the outer- and inner-iteration comma-separated files, the inner-iteration
// lines, the inner-iteration summary table of the listing files (print option ALL) and the
// matrix dump. The solution's operations sln_write_csv, sln_write_model_convergence,
// sln_write_inner_table and sln_save (solution_reports.cpp) are built on these helpers.
#include <string>
#include <string_view>
#include <vector>

#include "utilities/memory/array_views.hpp"

namespace qv::slnrep {

// The header of the outer-iteration file.
std::string outer_header();
// The header of the inner-iteration file: omega with BiCGSTAB (imslinear 2), four columns per
// model when there are two models or more.
std::string inner_header(int imslinear, const std::vector<std::string>& model_names);
// Values joined by single commas.
std::string csv_join(const std::vector<std::string>& values);
// The outer-iteration count of each of the first n inner iterations of a step: a new outer
// iteration begins whenever the inner count does not grow (itinner 1, 2, 3, 1, 2, 1 gives
// 1, 1, 1, 2, 2, 3).
std::vector<int> outer_numbers(const Array1<int>& itinner, int n);
// Over the models of record k, the value of largest magnitude and its row: a value replaces
// the current one only when strictly larger in magnitude (from 0), so the first of equal
// maxima wins; row is left as it came when no model has a nonzero value.
void largest_over_models(const Array2<double>& values, const Array2<int>& rows, int k, double& value, int& row);

}  // namespace qv::slnrep
