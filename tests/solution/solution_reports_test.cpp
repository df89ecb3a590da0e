/*
 * Checks the text reports of the numerical solution: CSV headers and rows, listing tables and the
 * matrix dump. The helper tests pass small hand-made arrays straight to the slnrep functions. The
 * fixture tests add chain models, then read the options that open the output files, then solve a
 * step or fill the convergence records by hand, and at last read the files back as lines. Expected
 * rows come partly from fixed strings and partly from counters the solution still holds after the
 * solve, so the order of solves and reads matters.
 */
#include "solution/solution_reports.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "solution/solution_doubles.hpp"
#include "utilities/number_format.hpp"

namespace qv {
namespace {

using test::SlnChainModel;

// Splits at the commas and keeps empty fields, so a line with n commas gives n + 1 fields. The
// push after the loop keeps the last column even when it is empty. The column counts below rely on
// this, because a row without a package has an empty field in the middle.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : line) {
    if (ch == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  out.push_back(cur);
  return out;
}

TEST(SolutionReportHelpers, Headers) {
  EXPECT_EQ(slnrep::outer_header(),
            "total_inner_iterations,totim,kper,kstp,nouter,inner_iterations,solution_outer_dvmax,"
            "solution_outer_dvmax_model,solution_outer_dvmax_package,solution_outer_dvmax_node");
  const std::string common =
      "total_inner_iterations,totim,kper,kstp,nouter,ninner,solution_inner_dvmax,solution_inner_"
      "dvmax_model,"
      "solution_inner_dvmax_node,solution_inner_drmax,solution_inner_drmax_model,solution_inner_"
      "drmax_node,"
      "solution_inner_alpha";
  // One model: no per-model columns; CG: no omega.
  EXPECT_EQ(slnrep::inner_header(1, {"GWF_1           "}), common);
  EXPECT_EQ(slnrep::inner_header(2, {"GWF_1"}), common + ",solution_inner_omega");
  // Trailing blanks of a model name are dropped before it becomes a column prefix. With two
  // models, each one adds four columns: change, its node, residual, its node.
  EXPECT_EQ(slnrep::inner_header(2, {"LEFT  ", "RIGHT"}),
            common +
                ",solution_inner_omega,LEFT_inner_dvmax,LEFT_inner_dvmax_node,LEFT_inner_drmax,"
                "LEFT_inner_drmax_node,RIGHT_inner_dvmax,RIGHT_inner_dvmax_node,RIGHT_inner_drmax,"
                "RIGHT_inner_drmax_node");
}

TEST(SolutionReportHelpers, OuterIterationsFromInnerCounts) {
  // An outer iteration starts wherever the inner count returns to 1, so the records group as 1 2
  // 3, 1 2, 1, 1 and are numbered 1 1 1 2 2 3 4. The second argument limits how many records are
  // used: 6 leaves out the last group and 0 gives an empty result.
  std::vector<int> it = {1, 2, 3, 1, 2, 1, 1};
  const Array1<int> v(it.data(), static_cast<int>(it.size()));
  EXPECT_EQ(slnrep::outer_numbers(v, 6), (std::vector<int>{1, 1, 1, 2, 2, 3}));
  EXPECT_EQ(slnrep::outer_numbers(v, 7), (std::vector<int>{1, 1, 1, 2, 2, 3, 4}));
  EXPECT_TRUE(slnrep::outer_numbers(v, 0).empty());
}

TEST(SolutionReportHelpers, LargestOverModelsKeepsTheFirstOfEqualMagnitudes) {
  // Two models, two records (column-major: model fastest).
  std::vector<double> val = {-2.0, 2.0, 0.0, 0.0};
  // Rows 5 and 9 belong to record 1, rows 6 and 10 to record 2. They all differ, so the row
  // returned tells which entry was picked.
  std::vector<int> rows = {5, 9, 6, 10};
  const Array2<double> v(val.data(), 2, 2);
  const Array2<int> r(rows.data(), 2, 2);
  double value = 1.0;
  int row = 0;
  // The magnitudes of -2.0 and 2.0 are equal, so the first model wins and the sign of its value is
  // kept.
  slnrep::largest_over_models(v, r, 1, value, row);
  EXPECT_EQ(value, -2.0);
  EXPECT_EQ(row, 5);
  // All zero: value 0 and the row of before.
  slnrep::largest_over_models(v, r, 2, value, row);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(row, 5);
}

class SolutionReports : public test::SlnFixture {
 protected:
  SlnChainModel* a = nullptr;
  SlnChainModel* b = nullptr;
  // Joins cell 3 of the first model to cell 1 of the second. Solution rows 1 to 3 are then the
  // first model's and rows 4 and 5 the second's. Call it before read(), as the tests here do.
  void two_models() {
    a = &add_model("GWF_1", 3);
    b = &add_model("GWF_2", 2);
    a->b = {1.0, 0.0, 0.0};
    b->b = {0.0, 2.0};
    add_exchange(*a, 3, *b, 1, 1.0);
  }
};

TEST_F(SolutionReports, InnerLinesReadTheRecordsOfTheirOuterIteration) {
  two_models();
  NumericalSolutionType& s = read(options("CSV_INNER_OUTPUT FILEOUT inner.csv\n"));
  // Stops the test before records 13 to 15 are written if the arrays have no room for them.
  ASSERT_GE(*s.NITERMAX, 15);
  // Records 13 to 15 of the step: the largest change of record 14 is a tie between the models.
  auto put = [&](int c, int it, double dv1, int l1, double dv2, int l2, double dr1, int r1, double dr2, int r2) {
    // Fills record c: its inner count, then change and residual with their solution rows for both
    // models. The arrays count records from 1 while caccel counts from 0, hence c - 1. The caccel
    // text holds a comma itself, so it supplies two fields of the line.
    s.ITINNER(c) = it;
    s.CONVDVMAX(1, c) = dv1;
    s.CONVLOCDV(1, c) = l1;
    s.CONVDVMAX(2, c) = dv2;
    s.CONVLOCDV(2, c) = l2;
    s.CONVDRMAX(1, c) = dr1;
    s.CONVLOCDR(1, c) = r1;
    s.CONVDRMAX(2, c) = dr2;
    s.CONVLOCDR(2, c) = r2;
    s.caccel[static_cast<std::size_t>(c - 1)] = fixed_len("0.5," + itoa(c), 31);
  };
  put(13, 1, 0.5, 2, -0.75, 4, 0.0, 0, 0.0, 0);
  put(14, 2, -0.25, 3, 0.25, 5, 1e-3, 1, 0.0, 0);
  put(15, 3, 0.0, 0, 0.0, 0, 0.0, 0, -2e-3, 5);
  const int iu = *s.ICSVINNEROUT;
  // After the unit come totim 2.5, period 1, step 3, outer iteration 4, the number of records 3,
  // the running total 41 of the first line and the first record 13.
  s.sln_write_model_convergence(iu, 2.5, 1, 3, 4, 3, 41, 13);
  const std::vector<std::string> l = file_lines("inner.csv");
  ASSERT_EQ(l.size(), 3u);
  // Model 2 wins because 0.75 exceeds 0.5 in magnitude. Its solution row 4 is its own node 1,
  // written as 201; row 2 of model 1 appears as 102.
  EXPECT_EQ(l[0], "41,2.5,1,3,4,1,-0.75,2,201,0,0,0,0.5,13,0.5,102,0,0,-0.75,201,0,0");
  // The tie goes to the first model; model 2's residual row 0 gives node 0.
  EXPECT_EQ(l[1], "42,2.5,1,3,4,2,-0.25,1,103,0.001,1,101,0.5,14,-0.25,103,0.001,101,0.25,202,0,0");
  // No change recorded: the location stays that of the line before.
  EXPECT_EQ(l[2], "43,2.5,1,3,4,3,0,1,103,-0.002,2,202,0.5,15,0,0,0,0,0,0,-0.002,202");
}

TEST_F(SolutionReports, CsvFilesOfASolvedStep) {
  two_models();
  NumericalSolutionType& s = read(options("CSV_OUTER_OUTPUT FILEOUT outer.csv\nCSV_INNER_OUTPUT FILEOUT inner.csv\n") +
                                  linear("LINEAR_ACCELERATION BICGSTAB\n"));
  set_step(1, 1, 1.0, 1.5);
  EXPECT_EQ(solve_step(), 1);
  // Copied before the second solve, because the counter covers one attempt. The file then holds
  // one header and n1 + n2 rows.
  const int n1 = *s.IOUTTOT_TIMESTEP;
  EXPECT_GE(n1, 2);
  // The first step again (a repeated attempt) does not repeat the headers.
  a->b = {2.0, 0.0, 0.0};
  EXPECT_EQ(solve_step(), 1);
  const int n2 = *s.IOUTTOT_TIMESTEP;
  const std::vector<std::string> outer = file_lines("outer.csv");
  ASSERT_EQ(outer.size(), 1u + static_cast<std::size_t>(n1 + n2));
  EXPECT_EQ(outer[0], slnrep::outer_header());
  int total = 0;
  for (std::size_t i = 1; i < outer.size(); ++i) {
    const std::vector<std::string> f = fields(outer[i]);
    ASSERT_EQ(f.size(), 10u) << outer[i];
    // The running total in the first column must equal the sum of the inner iterations so far, and
    // it carries on through the repeated attempt, whereas the outer number in f[4] starts again at
    // 1 after n1 rows.
    total += std::stoi(f[5]);
    EXPECT_EQ(f[0], itoa(total));
    EXPECT_EQ(f[1], "1.5");
    EXPECT_EQ(f[2], "1");
    EXPECT_EQ(f[3], "1");
    EXPECT_EQ(f[4], itoa(i <= static_cast<std::size_t>(n1) ? static_cast<int>(i) : static_cast<int>(i) - n1));
    EXPECT_EQ(f[8], "");  // the solution's own change, no package
  }
  // The first record of the repeated attempt is its change and the row it names (a
  // change of 0 ties with the package change of 0, and the tie reports the package).
  const std::vector<std::string> f = fields(outer[static_cast<std::size_t>(n1) + 1]);
  // HNCG and LRCH hold the values of the last solve, so they are compared with row n1 + 1, the
  // first one of the second attempt.
  ASSERT_NE(s.HNCG(1), 0.0);
  int im = 0, node = 0;
  s.sln_get_row_model(s.LRCH(1, 1), im, node);
  EXPECT_EQ(f[6], fmt_g0(s.HNCG(1)));
  EXPECT_EQ(f[7], itoa(im));
  EXPECT_EQ(f[9], itoa(node));
  const std::vector<std::string> inner = file_lines("inner.csv");
  ASSERT_EQ(inner.size(), 1u + static_cast<std::size_t>(total));
  EXPECT_EQ(inner[0], slnrep::inner_header(2, {"GWF_1", "GWF_2"}));
  // Fourteen fields up to omega, then four for each of the two models.
  for (std::size_t i = 1; i < inner.size(); ++i) EXPECT_EQ(fields(inner[i]).size(), 14u + 8u) << inner[i];
}

TEST_F(SolutionReports, OuterRecordNamesTheModelThatReportedThePackage) {
  two_models();
  // The first model reports a package change; the second (the last of the list) does not.
  a->cc = [](int, int&, std::string& cpak, int& ipak, double& dpak) {
    cpak = "WEL-1";
    ipak = 4;
    dpak = 5.0;
  };
  read(options("CSV_OUTER_OUTPUT FILEOUT outer.csv\nPRINT_OPTION SUMMARY\n") + nonlinear("OUTER_MAXIMUM 2\n"));
  // The package change stays at 5.0, so the solve cannot converge in the two outer iterations
  // allowed: it returns 0 and leaves a header and two rows.
  EXPECT_EQ(solve_step(), 0);
  const std::vector<std::string> outer = file_lines("outer.csv");
  ASSERT_EQ(outer.size(), 3u);
  const std::vector<std::string> f = fields(outer[2]);
  ASSERT_EQ(f.size(), 10u);
  EXPECT_EQ(f[6], "5");
  EXPECT_EQ(f[7], "1");
  EXPECT_EQ(f[8], "WEL");
  EXPECT_EQ(f[9], "4");
  // The listing names the same model.
  int rows = 0;
  for (const std::string& line : listing())
    if (line.rfind(" Package", 0) == 0) {
      ++rows;
      // The expected ending is 15 characters long, and trailing blanks are cut first so that
      // substr takes the true end.
      EXPECT_EQ(rtrim(line).substr(rtrim(line).size() - 15), "1_GWF-WEL-(4)-1") << line;
    }
  EXPECT_EQ(rows, 2);
}

TEST_F(SolutionReports, PrintAllWritesTheInnerTableToEveryListing) {
  two_models();
  NumericalSolutionType& s = read(options("PRINT_OPTION ALL\n"));
  EXPECT_EQ(solve_step(), 1);
  const int ntot = *s.ITERTOT_TIMESTEP;
  ASSERT_GT(ntot, 0);
  const std::string sep = " " + std::string(10 + 10 + 10 + 15 + 34 + 15 + 34 + 6, '-');
  auto table_of = [&](const std::vector<std::string>& l) {
    // If the title is absent the result is empty, and the size check below fails before a line is
    // indexed.
    auto it = std::find(l.begin(), l.end(), " SLN_1 INNER ITERATION SUMMARY");
    return std::vector<std::string>(it, l.end());
  };
  for (const std::string& file : {std::string("gwf_1.lst"), std::string("gwf_2.lst"), std::string("listing.lst")}) {
    const std::vector<std::string> t = table_of(file == "listing.lst" ? listing() : file_lines(file));
    ASSERT_GE(t.size(), static_cast<std::size_t>(ntot) + 6u) << file;
    EXPECT_EQ(t[1], sep) << file;
    // Title, separator, heading lines, separator, then the rows, numbered 1.. ntot.
    std::size_t k = 2;
    while (k < t.size() && t[k] != sep) ++k;
    // The search began at 2 to pass the first separator, so k is the one under the headings. Row r
    // is at k + r and the closing separator at k + ntot + 1. The 11 characters are a blank and a
    // number of width 10.
    for (int r = 1; r <= ntot; ++r) EXPECT_EQ(t[k + r].substr(0, 11), " " + fmt_i(r, 10)) << file;
    EXPECT_EQ(t[k + ntot + 1], sep) << file;
  }
  // Model 2's own table shows its own rows only.
  const std::vector<std::string> t2 = table_of(file_lines("gwf_2.lst"));
  for (const std::string& line : t2)
    if (line.find("1_GWF-") != std::string::npos) ADD_FAILURE() << line;
}

TEST_F(SolutionReports, MatrixDump) {
  SlnChainModel& m = add_model("GWF_1", 2);
  m.b = {1.0, 0.5};
  NumericalSolutionType& s = read("");
  s.sln_reset();
  m.nummodel_fc(1, s.AMAT, *s.NJA, 1);
  s.sln_save("matrix.txt");
  // Row pointers 1 3 5 give both rows two entries, the diagonal first, hence columns 1 2 and then
  // 2 1. The sources 1.0 and 0.5 appear negated in the right-hand side, and x is zero because
  // nothing was solved.
  EXPECT_EQ(test::split_lines(dir.read("matrix.txt")),
            (std::vector<std::string>{" ia", " 1 3 5", " ja", " 1 2 2 1", " amat", " -2 1 -2 1", " rhs", " -1 -0.5",
                                      " x", " 0 0"}));
}

}  // namespace
}  // namespace qv
