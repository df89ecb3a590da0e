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
  Rows rows;
  GwtKeptFill kept;
  rows.r_s = {-0.0, 0.1};
  kept.keep_rhs(2, rows.r);
  EXPECT_FALSE(kept.kept());
  rows.a_s = {9.0, 9.0, -3.0, 1.0 / 3.0, -0.0, 2.0, 9.0};
  kept.keep_matrix(4, rows.glo, rows.a);
  EXPECT_TRUE(kept.kept());
  rows.a_s.assign(7, 0.0);
  rows.r_s.assign(2, 0.0);
  kept.restore(rows.glo, rows.a, rows.r);
  EXPECT_EQ(rows.a_s, (std::vector<double>{0.0, 0.0, -3.0, 1.0 / 3.0, 0.0, 2.0, 0.0}));
  EXPECT_TRUE(std::signbit(rows.a_s[4]));
  EXPECT_TRUE(std::signbit(rows.r_s[0]));
  EXPECT_EQ(rows.r_s[1], 0.1);
  kept.clear();
  EXPECT_FALSE(kept.kept());
}

}  // namespace
}  // namespace qv
