#include "transport/gwt_kept_fill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

// A model of two cells (one connection) whose four entries sit at positions 3-6 of a solution
// matrix of seven, behind another model's.
struct Rows {
  std::vector<int> ia_s{1, 3, 5}, glo_s{3, 4, 5, 6};
  std::vector<double> a_s = std::vector<double>(7, 0.0), r_s = std::vector<double>(2, 0.0);
  Array1<int> ia{ia_s.data(), 3}, glo{glo_s.data(), 4};
  Array1<double> a{a_s.data(), 7}, r{r_s.data(), 2};
  bool blank() const { return GwtKeptFill::rows_blank(2, ia, glo, a, r); }
};

TEST(GwtKeptFill, RowsAreBlankOnlyWhenDiagonalsAndRightHandSidesHoldPlusZero) {
  Rows rows;
  EXPECT_TRUE(rows.blank());
  rows.a_s[0] = 5.0;  // the other model's entries do not count
  rows.a_s[3] = 2.0;  // nor the model's off-diagonals
  EXPECT_TRUE(rows.blank());
  rows.a_s[4] = -0.0;  // the second cell's diagonal
  EXPECT_FALSE(rows.blank());
  rows.a_s[4] = 0.0;
  rows.r_s[1] = 1e-300;
  EXPECT_FALSE(rows.blank());
  rows.r_s[1] = -0.0;
  EXPECT_FALSE(rows.blank());
}

TEST(GwtKeptFill, RestorePutsBackTheKeptBitsOfTheModelsEntriesOnly) {
  // The model's entries in one run of positions (put back as a block), and spread.
  for (const std::vector<int>& glo : {std::vector<int>{3, 4, 5, 6}, std::vector<int>{2, 4, 5, 7}}) {
    SCOPED_TRACE(glo[0]);
    Rows rows;
    rows.glo_s = glo;
    GwtKeptFill kept;
    rows.r_s = {-0.0, 0.1};
    kept.keep_rhs(2, rows.r);
    EXPECT_FALSE(kept.kept());
    const std::vector<double> entries{-3.0, 1.0 / 3.0, -0.0, 2.0};
    rows.a_s.assign(7, 9.0);
    for (int k = 0; k < 4; ++k) rows.a_s[static_cast<std::size_t>(glo[k] - 1)] = entries[k];
    kept.keep_matrix(4, rows.glo, rows.a);
    EXPECT_TRUE(kept.kept());
    rows.a_s.assign(7, 0.0);
    rows.r_s.assign(2, 0.0);
    kept.restore(rows.glo, rows.a, rows.r);
    std::vector<double> expected(7, 0.0);
    for (int k = 0; k < 4; ++k) expected[static_cast<std::size_t>(glo[k] - 1)] = entries[k];
    EXPECT_EQ(rows.a_s, expected);
    EXPECT_TRUE(std::signbit(rows.a_s[static_cast<std::size_t>(glo[2] - 1)]));
    EXPECT_TRUE(std::signbit(rows.r_s[0]));
    EXPECT_EQ(rows.r_s[1], 0.1);
    kept.clear();
    EXPECT_FALSE(kept.kept());
  }
}

// Entries kept in one run go back only at the positions asked for, with every right-hand side;
// spread entries all go back.
TEST(GwtKeptFill, RestoreAtPutsBackTheAskedPositionsOfOneRunOnly) {
  for (const std::vector<int>& glo : {std::vector<int>{3, 4, 5, 6}, std::vector<int>{2, 4, 5, 7}}) {
    SCOPED_TRACE(glo[0]);
    Rows rows;
    rows.glo_s = glo;
    GwtKeptFill kept;
    rows.r_s = {-0.0, 0.1};
    kept.keep_rhs(2, rows.r);
    const std::vector<double> entries{-3.0, 1.0 / 3.0, -0.0, 2.0};
    for (int k = 0; k < 4; ++k) rows.a_s[static_cast<std::size_t>(glo[k] - 1)] = entries[k];
    kept.keep_matrix(4, rows.glo, rows.a);
    rows.a_s.assign(7, 9.0);
    rows.r_s.assign(2, 9.0);
    kept.restore_at({glo[0], glo[2]}, rows.glo, rows.a, rows.r);
    std::vector<double> expected(7, 9.0);
    const bool one_run = glo[0] == 3;
    for (int k = 0; k < 4; ++k)
      if (!one_run || k == 0 || k == 2) expected[static_cast<std::size_t>(glo[k] - 1)] = entries[k];
    EXPECT_EQ(rows.a_s, expected);
    EXPECT_TRUE(std::signbit(rows.a_s[static_cast<std::size_t>(glo[2] - 1)]));
    EXPECT_TRUE(std::signbit(rows.r_s[0]));
    EXPECT_EQ(rows.r_s[1], 0.1);
  }
}

// Only entries kept in one run of positions are offered as a block the restore writes in full.
TEST(GwtKeptFill, BlockIsOfferedOnlyForEntriesKeptInOneRun) {
  struct Case {
    std::vector<int> glo;
    bool block;
  };
  const Case cases[] = {{{3, 4, 5, 6}, true}, {{2, 4, 5, 7}, false}, {{3, 4, 6, 5}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glo[2]);
    Rows rows;
    rows.glo_s = c.glo;
    GwtKeptFill kept;
    int first = -1, count = -1, rcount = -1;
    EXPECT_FALSE(kept.block(first, count, rcount));
    kept.keep_rhs(2, rows.r);
    kept.keep_matrix(4, rows.glo, rows.a);
    EXPECT_EQ(kept.block(first, count, rcount), c.block);
    if (c.block) {
      EXPECT_EQ(first, 3);
      EXPECT_EQ(count, 4);
      EXPECT_EQ(rcount, 2);
    }
    kept.clear();
    EXPECT_FALSE(kept.block(first, count, rcount));
  }
}

}  // namespace
}  // namespace qv
