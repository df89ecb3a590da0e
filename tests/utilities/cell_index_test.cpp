#include "utilities/cell_index.hpp"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Every cell of a 2x3x4 grid round-trips, and nodes run columns fastest, then rows, then layers.
TEST(CellIndex, StructuredGridRoundTripInNodeOrder) {
  int expected = 0;
  for (int k = 1; k <= 2; ++k)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 4; ++j) {
        const int n = io_lrc_to_node(k, i, j, 2, 3, 4);
        EXPECT_EQ(n, ++expected);
        int r, c, l;
        io_node_to_lrc(n, 3, 4, 2, r, c, l);
        EXPECT_EQ(r, i);
        EXPECT_EQ(c, j);
        EXPECT_EQ(l, k);
      }
  EXPECT_EQ(io_lrc_to_node(2, 1, 1, 2, 3, 4), 13);
}

struct LrcCase {
  int lay, row, col, nlay, nrow, ncol;
};
class CellIndexOutside : public ::testing::TestWithParam<LrcCase> {};
TEST_P(CellIndexOutside, GivesMinusOne) {
  const auto& c = GetParam();
  EXPECT_EQ(io_lrc_to_node(c.lay, c.row, c.col, c.nlay, c.nrow, c.ncol), -1);
}
INSTANTIATE_TEST_SUITE_P(Cases, CellIndexOutside,
                         ::testing::Values(LrcCase{1, 4, 1, 2, 3, 4}, LrcCase{0, 1, 1, 2, 3, 4},
                                           LrcCase{3, 1, 1, 2, 3, 4}, LrcCase{1, 0, 1, 2, 3, 4},
                                           LrcCase{1, 1, 0, 2, 3, 4}, LrcCase{1, 1, 5, 2, 3, 4},
                                           LrcCase{1, 1, 1, 0, 3, 4}, LrcCase{1, 1, 1, 2, -3, 4},
                                           LrcCase{1, 1, 1, 2, 3, 0},
                                           // so large that the node would not fit 32 bits
                                           LrcCase{2000, 2000, 2000, 2000, 2000, 2000}));

TEST(CellIndex, NodeOutsideGridGivesMinusOnes) {
  for (int node : {0, 25, -3}) {
    int r = 0, c = 0, l = 0;
    io_node_to_lrc(node, 3, 4, 2, r, c, l);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(l, -1);
  }
  int r, c, l;
  io_node_to_lrc(12, 3, 4, 2, r, c, l);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 4);
}

TEST(CellIndex, LayerAndCell) {
  int cell, lay;
  io_node_to_lc(10, 10, 3, cell, lay);
  EXPECT_EQ(lay, 1);
  EXPECT_EQ(cell, 10);
  io_node_to_lc(11, 10, 3, cell, lay);
  EXPECT_EQ(lay, 2);
  EXPECT_EQ(cell, 1);
  io_node_to_lc(31, 10, 3, cell, lay);
  EXPECT_EQ(lay, -1);
  EXPECT_EQ(cell, -1);
  io_node_to_lc(0, 10, 3, cell, lay);
  EXPECT_EQ(cell, -1);
}

}  // namespace
}  // namespace qv
