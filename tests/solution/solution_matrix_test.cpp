/*
 * Checks the slnmat array kernels against small hand-computed arrays, then the matrix that a
 * numerical solution builds over chain models and link exchanges. The kernels take raw pointers,
 * yet the row pointers and column numbers in those arrays stay 1-based, and each row's diagonal is
 * its first entry. In the fixture tests models and exchanges must be added before define, which
 * hands them to the solution and runs its define phase. After that the tests call the fills and
 * the reset directly on the shared AMAT and RHS, with no solve.
 */
#include "solution/solution_matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "solution/solution_doubles.hpp"

namespace qv {
namespace {

using test::SlnChainModel;
using test::SlnLinkExchange;

// The scan runs front to back: in 1, -1, 1.5, -1.5 the value 1 survives -1, gives way to 1.5, and
// 1.5 survives -1.5. Exact comparison works because the result is one of the elements or 0.
TEST(SolutionKernels, AbsmaxKeepsTheFirstOfEqualMagnitudesAndItsSign) {
  struct Case {
    std::vector<double> v;
    double expected;
  };
  const Case cases[] = {
      {{0.0, 1e-17, -3.0, 3.0}, -3.0},  // 1e-17 does not replace 0; 3 does not replace -3
      {{0.0, 3e-16}, 3e-16},            // above 2.220446049250313e-16 it does
      {{0.0, 2e-16}, 0.0},
      {{-2.0}, -2.0},
      {{1.0, -1.0, 1.5, -1.5}, 1.5},
      {{0.0, 0.0}, 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(slnmat::absmax(static_cast<int>(c.v.size()), c.v.data()), c.expected);
  // With a count of 0 there is no element to read, so a null array is accepted and the answer is
  // 0.
  EXPECT_EQ(slnmat::absmax(0, nullptr), 0.0);
}

// Ties go the other way than in absmax: changes of 0.5 and -0.5 give -0.5 in row 2.
TEST(SolutionKernels, DxmaxTakesTheLastOfEqualChangesOverActiveRows) {
  struct Case {
    std::vector<int> active;
    std::vector<double> x, xold;
    double value;
    int row;
  };
  const Case cases[] = {
      {{1, 1}, {0.5, -0.5}, {0.0, 0.0}, -0.5, 2},
      {{0, 0}, {3.0, 4.0}, {0.0, 0.0}, 0.0, 1},                // no active row
      {{0, 1, 1}, {9.0, 1.0, 1.0}, {0.0, 1.0, 1.0}, 0.0, 3},   // zero changes: the last active row
      {{1, 0, 1}, {1.0, 9.0, -0.5}, {0.0, 0.0, 0.0}, 1.0, 1},  // inactive rows never count
  };
  for (const Case& c : cases) {
    // Both outputs start at -7 so that a pass without active rows must still write them; the
    // second case expects 0 and row 1.
    double v = -7.0;
    int row = -7;
    slnmat::dxmax(static_cast<int>(c.x.size()), c.active.data(), c.x.data(), c.xold.data(), v, row);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(row, c.row);
    // The pass that also forms the change gives the same, and the change as change() gives it.
    const int n = static_cast<int>(c.x.size());
    // Equality also covers inactive rows: change() writes 0 there, so a 9 left in dx would fail.
    std::vector<double> dx(c.x.size(), 9.0), expected(c.x.size(), 9.0);
    slnmat::change(n, c.active.data(), c.x.data(), c.xold.data(), expected.data());
    v = -7.0;
    row = -7;
    slnmat::dxmax_change(n, c.active.data(), c.x.data(), c.xold.data(), dx.data(), v, row);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(dx, expected);
  }
}

TEST(SolutionKernels, ChangeAndResidualSkipInactiveRows) {
  // Rows: [2 -1; -1 2] with x = (1, 3), rhs = (0, 1): residuals -1 and 4.
  const std::vector<int> ia = {1, 3, 5}, ja = {1, 2, 2, 1};
  // Row 2 stores column 2 before column 1, so its residual is 2*3 - 1*1 - 1 = 4. The norm over
  // both rows is sqrt(1 + 16).
  const std::vector<double> amat = {2.0, -1.0, 2.0, -1.0}, rhs = {0.0, 1.0}, x = {1.0, 3.0}, xold = {0.5, 1.0};
  std::vector<int> active = {1, 1};
  EXPECT_DOUBLE_EQ(slnmat::residual_l2(2, ia.data(), ja.data(), active.data(), amat.data(), rhs.data(), x.data()),
                   std::sqrt(17.0));
  // An inactive row drops out of the norm, but its x still enters the other rows: without x(1) =
  // 1, row 2 would give 5.
  active = {0, 1};
  EXPECT_DOUBLE_EQ(slnmat::residual_l2(2, ia.data(), ja.data(), active.data(), amat.data(), rhs.data(), x.data()), 4.0);
  // A negative flag counts as inactive too, which leaves no row and a norm of 0.
  active = {0, -1};
  EXPECT_EQ(slnmat::residual_l2(2, ia.data(), ja.data(), active.data(), amat.data(), rhs.data(), x.data()), 0.0);
  std::vector<double> dx(2, 9.0);
  active = {1, 0};
  slnmat::change(2, active.data(), x.data(), xold.data(), dx.data());
  EXPECT_EQ(dx, (std::vector<double>{0.5, 0.0}));
}

TEST(SolutionKernels, BacktrackingStepScalesTheChangeOfActiveRows) {
  std::vector<int> active = {1, 0, 1};
  std::vector<double> x = {2.0, 5.0, -4.0}, xold = {1.0, 1.0, 0.0};
  // The answer is a magnitude: row 3 changes by -4, which scales to 0.4. It has to be asked before
  // scale_change, which overwrites x.
  EXPECT_DOUBLE_EQ(slnmat::largest_scaled_change(3, active.data(), 0.1, x.data(), xold.data()), 0.4);
  // Each active x becomes xold + 0.1 * (x - xold), so 2 turns into 1 + 0.1 = 1.1, while inactive
  // row 2 keeps its 5.
  slnmat::scale_change(3, active.data(), 0.1, x.data(), xold.data());
  EXPECT_DOUBLE_EQ(x[0], 1.1);
  EXPECT_EQ(x[1], 5.0);
  EXPECT_DOUBLE_EQ(x[2], -0.4);
}

// Rows: inactive, active with a zero diagonal, active with a tiny one, active with a normal one.
TEST(SolutionKernels, PrepareRowsCountsTheActiveZeroDiagonalsItFixes) {
  const std::vector<int> ia = {1, 3, 5, 6, 7}, active = {0, 1, 1, 1};
  std::vector<double> amat = {5.0, 2.0, 0.0, 3.0, 1.0e-16, 4.0}, rhs = {1.0, 1.0, 1.0, 1.0};
  const std::vector<double> x = {2.0, 3.0, 4.0, 5.0};
  std::vector<double> xtemp(4, 0.0);
  // The inactive row becomes the identity with its x on the right-hand side and is not counted. A
  // zero or tiny diagonal becomes -1 and the right-hand side takes -1 * x along, which keeps the
  // row balanced at the present x: 1 - 3 = -2 in row 2 and 1 - 4 = -3 in row 3.
  EXPECT_EQ(slnmat::prepare_rows(4, ia.data(), active.data(), amat.data(), rhs.data(), x.data(), xtemp.data()), 2);
  EXPECT_EQ(amat, (std::vector<double>{1.0, 0.0, -1.0, 3.0, -1.0, 4.0}));
  EXPECT_EQ(rhs, (std::vector<double>{2.0, -2.0, -3.0, 1.0}));
  EXPECT_EQ(xtemp, x);
  // Done again, the identity row stays as it is and the fixed diagonals are no longer zero.
  EXPECT_EQ(slnmat::prepare_rows(4, ia.data(), active.data(), amat.data(), rhs.data(), x.data(), xtemp.data()), 0);
}

// A run is (first position, count), 1-based: {3, 2} spares positions 3 and 4. One malformed run
// voids the others as well, since {2, 3} and {4, 1} share position 4 and everything is cleared.
TEST(SolutionKernels, ZeroOutsideSparesOnlyWellFormedRuns) {
  struct Case {
    const char* label;
    std::vector<std::pair<int, int>> runs;
    std::vector<double> expected;
  };
  const std::vector<double> none(6, 0.0);
  const Case cases[] = {
      {"no run", {}, none},
      {"one run", {{3, 2}}, {0, 0, 3, 4, 0, 0}},
      {"runs out of order, at both ends", {{5, 2}, {1, 1}}, {1, 0, 0, 0, 5, 6}},
      {"touching runs", {{2, 2}, {4, 1}}, {0, 2, 3, 4, 0, 0}},
      {"empty run", {{4, 0}}, none},
      {"whole array", {{1, 6}}, {1, 2, 3, 4, 5, 6}},
      {"overlap clears all", {{2, 3}, {4, 1}}, none},
      {"beyond the end clears all", {{5, 3}}, none},
      {"before the start clears all", {{0, 2}}, none},
      {"negative count clears all", {{3, -1}}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<double> v{1, 2, 3, 4, 5, 6};
    std::vector<std::pair<int, int>> runs = c.runs;
    slnmat::zero_outside(v.data(), 6, runs);
    EXPECT_EQ(v, c.expected);
  }
}

class SolutionMatrix : public test::SlnFixture {};

TEST_F(SolutionMatrix, DiagonalIsFirstInEveryRowAlsoWhereExchangesCouple) {
  SlnChainModel& a = add_model("GWF_1", 3);
  SlnChainModel& b = add_model("GWF_2", 2);
  b.diag_last = true;  // this model adds its diagonals after the neighbours
  // Rows of the second model follow those of the first, so its cell 2 is row 5. The exchanges
  // couple rows 3 and 5, then rows 1 and 4.
  add_exchange(a, 3, b, 2, 0.5);
  add_exchange(a, 1, b, 1, 0.25);
  NumericalSolutionType& s = define("");
  EXPECT_EQ(*s.NEQ, 5);
  // 3 + 2 diagonals, 2*2 + 1*2 model neighbours, 2 exchanges both ways.
  EXPECT_EQ(*s.NJA, 5 + 6 + 4);
  EXPECT_EQ(s.JA.size(), *s.NJA);
  EXPECT_EQ(s.AMAT.size(), *s.NJA);
  // The pointer behind the last row closes that row's range: 15 entries make it 16.
  EXPECT_EQ(s.IA(6), *s.NJA + 1);
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(s.JA(s.IA(n)), n) << "row " << n;
    // Behind the diagonal the columns ascend, so row 3 reads 3, 2, 5. The check starts at the
    // third entry because the second has only the diagonal before it.
    for (int p = s.IA(n) + 2; p < s.IA(n + 1); ++p) EXPECT_LT(s.JA(p - 1), s.JA(p)) << "row " << n;
  }
  // The models and exchanges were asked for their connections, then their positions.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"GWF_1 ac", "GWF_2 ac", "X ac", "X ac", "GWF_1 mc", "GWF_2 mc", "X mc", "X mc"}));
  // After an assembly the first entry of each row holds the row's diagonal coefficient.
  s.sln_reset();
  // Every fill adds to what AMAT holds, so the reset has to come first.
  for (SlnLinkExchange* e : exchanges) e->numexg_fc(1, s.IA, s.AMAT, s.RHS, 1);
  a.nummodel_fc(1, s.AMAT, *s.NJA, 1);
  b.nummodel_fc(1, s.AMAT, *s.NJA, 1);
  // Each value is minus the sum of d0, c per neighbour and the exchange's ce. Row 2 has two
  // neighbours and no exchange, hence -3. With nl at 0, x plays no part.
  const double diag[] = {-(1.0 + 1.0 + 0.25), -(1.0 + 2.0), -(1.0 + 1.0 + 0.5), -(1.0 + 1.0 + 0.25),
                         -(1.0 + 1.0 + 0.5)};
  for (int n = 1; n <= 5; ++n) EXPECT_DOUBLE_EQ(s.AMAT(s.IA(n)), diag[n - 1]) << "row " << n;
}

TEST_F(SolutionMatrix, ResetClearsMatrixAndRightHandSide) {
  SlnChainModel& a = add_model("GWF_1", 3);
  a.b = {1.0, 2.0, 3.0};
  NumericalSolutionType& s = define("");
  // The fill puts -2, -3 and -2 on the diagonals, so the reset has something to clear. The model's
  // overwrites list is empty, so it claims nothing.
  a.nummodel_fc(1, s.AMAT, *s.NJA, 1);
  s.sln_reset();
  for (double v : s.AMAT) EXPECT_EQ(v, 0.0);
  for (double v : s.RHS) EXPECT_EQ(v, 0.0);
}

// Two models of 3 and 2 cells: the second one's entries are the positions IA(4) .. IA(6) - 1.
TEST_F(SolutionMatrix, ResetLeavesWhatTheModelsSayTheirFillsOverwrite) {
  SlnChainModel& a = add_model("GWF_1", 3);
  SlnChainModel& b = add_model("GWF_2", 2);
  NumericalSolutionType& s = define("");
  // The first model has 3 + 4 = 7 entries, so b_first is 8, and b_count is 2 + 2 = 4.
  const int b_first = s.IA(4), b_count = s.IA(6) - s.IA(4);
  struct Case {
    const char* label;
    std::vector<int> a_says, b_says;
  };
  // An answer gives first entry, entry count, first row and row count in the solution's numbering.
  // The two runs are independent: the last case spares entries 2 to 4, which span rows 1 and 2,
  // but only row 2 of the right-hand side.
  const Case cases[] = {
      {"none", {}, {}},
      {"the second model", {}, {b_first, b_count, 4, 2}},
      {"both models", {1, b_first - 1, 1, 3}, {b_first, b_count, 4, 2}},
      {"part of the rows", {2, 3, 2, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    a.overwrites = c.a_says;
    b.overwrites = c.b_says;
    a.overwrites_asked = b.overwrites_asked = 0;
    for (double& v : s.AMAT) v = 7.0;
    // -0 equals 0 in a comparison, so a spared row still passes the check against 0.0 and only its
    // sign bit shows that it was not written.
    for (double& v : s.RHS) v = -0.0;
    s.sln_reset();
    EXPECT_EQ(a.overwrites_asked, 1);
    EXPECT_EQ(b.overwrites_asked, 1);
    // One extra element lets the flags be addressed by 1-based position.
    std::vector<bool> spared_a(static_cast<std::size_t>(*s.NJA + 1), false), spared_r(6, false);
    for (const std::vector<int>* says : {&c.a_says, &c.b_says}) {
      if (says->empty()) continue;
      for (int p = (*says)[0]; p < (*says)[0] + (*says)[1]; ++p) spared_a[static_cast<std::size_t>(p)] = true;
      for (int n = (*says)[2]; n < (*says)[2] + (*says)[3]; ++n) spared_r[static_cast<std::size_t>(n)] = true;
    }
    for (int p = 1; p <= *s.NJA; ++p) EXPECT_EQ(s.AMAT(p), spared_a[static_cast<std::size_t>(p)] ? 7.0 : 0.0) << p;
    for (int n = 1; n <= 5; ++n) {
      // Cleared means +0, also where the row held -0.
      EXPECT_EQ(std::signbit(s.RHS(n)), spared_r[static_cast<std::size_t>(n)]) << n;
      EXPECT_EQ(s.RHS(n), 0.0);
    }
  }
}

// An exchange fills into the models' rows before the models do: nothing may stay uncleared.
TEST_F(SolutionMatrix, ResetClearsEverythingWhenAnExchangeFills) {
  SlnChainModel& a = add_model("GWF_1", 3);
  SlnChainModel& b = add_model("GWF_2", 2);
  add_exchange(a, 3, b, 1, 0.5);
  NumericalSolutionType& s = define("");
  // Together the models claim all 13 entries and all 5 rows, so any claim that was honoured would
  // leave a 7 behind.
  a.overwrites = {1, s.IA(4) - 1, 1, 3};
  b.overwrites = {s.IA(4), *s.NJA - s.IA(4) + 1, 4, 2};
  for (double& v : s.AMAT) v = 7.0;
  for (double& v : s.RHS) v = 7.0;
  s.sln_reset();
  for (double v : s.AMAT) EXPECT_EQ(v, 0.0);
  for (double v : s.RHS) EXPECT_EQ(v, 0.0);
  // With an exchange present the models are not even asked.
  EXPECT_EQ(a.overwrites_asked, 0);
  EXPECT_EQ(b.overwrites_asked, 0);
}

TEST_F(SolutionMatrix, RowLookupsFindTheModelOfARow) {
  add_model("GWF_1", 10);
  add_model("GWF_2", 5);
  NumericalSolutionType& s = define("");
  std::string text = "old";
  // Row 12 lies behind the 10 rows of the first model, so it is cell 2 of the second; the double
  // numbers that node 100 * 2 + 2 = 202.
  s.sln_get_row_string(12, text);
  EXPECT_EQ(text, "2_GWF-(2)");
  s.sln_get_row_string(10, text);
  EXPECT_EQ(text, "1_GWF-(10)");
  int im = -1, node = -1;
  s.sln_get_row_model(12, im, node);
  EXPECT_EQ(im, 2);
  EXPECT_EQ(node, 202);
  // Row 16 is the first beyond the 15 rows. For a row outside the range the string is emptied,
  // whereas the model lookup leaves both outputs as they were.
  for (int row : {16, 0, -3}) {
    text = "old";
    s.sln_get_row_string(row, text);
    EXPECT_EQ(text, "") << row;
    im = 7;
    node = 8;
    s.sln_get_row_model(row, im, node);
    EXPECT_EQ(im, 7) << row;
    EXPECT_EQ(node, 8) << row;
  }
}

TEST_F(SolutionMatrix, CastsGiveOnlyNumericalSolutions) {
  // Derives from the base solution only, so the cast has a valid object to turn down; the empty
  // overrides just make it constructible.
  class OtherSolution : public BaseSolutionType {
    void sln_df() override {}
    void sln_ar() override {}
    void sln_calculate_delt() override {}
    void sln_ad() override {}
    void sln_ca(int&, int) override {}
    void sln_ot() override {}
    void sln_fp() override {}
    void sln_da() override {}
  };
  add_model("GWF_1", 2);
  define("");
  solution_list().list_add(std::make_unique<OtherSolution>());
  EXPECT_EQ(sln_get_from_list(solution_list(), 1), sln);
  EXPECT_EQ(sln_get_from_list(solution_list(), 2), nullptr);
  // Index 3 is past the two list items and gives null, just as an item of the wrong type does.
  EXPECT_EQ(sln_get_from_list(solution_list(), 3), nullptr);
  EXPECT_EQ(sln_cast(nullptr), nullptr);
}

}  // namespace
}  // namespace qv
