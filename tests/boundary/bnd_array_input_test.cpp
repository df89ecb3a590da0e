#include "boundary/bnd_array_input.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "discretization/dis_fixture.hpp"

namespace qv {
namespace {

// A column of three layers (two columns of cells, one row); reduced node of layer k in column
// 1 is 2k - 1 without removed cells.
class HighestActiveCell : public test::DisFixture {
 protected:
  Array1<int> ibound_of(const std::vector<int>& column1) {
    store_.assign(static_cast<std::size_t>(*dis->nodes), 1);
    for (std::size_t k = 0; k < column1.size(); ++k) store_[2 * k] = column1[k];
    return Array1<int>(store_.data(), static_cast<int>(store_.size()));
  }
  std::vector<int> store_;
};

TEST_F(HighestActiveCell, TableOfColumns) {
  read_dis(test::dis_file(3, 1, 2, test::constant_griddata(3)));
  struct Case {
    std::vector<int> ibound;  // layers 1..3 of column 1
    int top_layer;
    int expected_layer;
  };
  const std::vector<Case> cases = {
      {{1, 1, 1}, 1, 1},      {{0, 1, 1}, 1, 2},     {{0, 0, 1}, 1, 3},    {{0, 0, 0}, 1, 3},
      {{0, -1, 1}, 1, 2},     {{1, 0, 1}, 1, 1},     {{1, 0, 1}, 2, 3},    {{-1, 0, 1}, 1, 1},
      {{10000, 1, 1}, 1, 1},  {{0, 10000, 1}, 1, 2}, {{0, 0, -3}, 1, 3},   {{1, 1, 0}, 3, 3},
  };
  for (const Case& c : cases) {
    const Array1<int> ib = ibound_of(c.ibound);
    EXPECT_EQ(bnd_highest_active_cell(*dis, ib, 2 * c.top_layer - 1), 2 * c.expected_layer - 1)
        << "ibound " << c.ibound[0] << " " << c.ibound[1] << " " << c.ibound[2] << " from layer " << c.top_layer;
  }
}

TEST_F(HighestActiveCell, ComesBackUpWhenTheUpperCellIsRewetted) {
  read_dis(test::dis_file(3, 1, 2, test::constant_griddata(3)));
  const Array1<int> ib = ibound_of({0, 1, 1});
  EXPECT_EQ(bnd_highest_active_cell(*dis, ib, 1), 3);
  ib(1) = 1;
  EXPECT_EQ(bnd_highest_active_cell(*dis, ib, 1), 1);
}

TEST_F(HighestActiveCell, SearchPassesThroughARemovedPassThroughCell) {
  // Layer 2 of column 1 is a pass-through cell: layer 1 connects straight to layer 3.
  read_dis(test::dis_file(3, 1, 2, test::constant_griddata(3, "  IDOMAIN LAYERED\n    CONSTANT 1\n    INTERNAL\n"
                                                                "      -1 1\n    CONSTANT 1\n")));
  ASSERT_EQ(*dis->nodes, 5);
  store_ = {0, 1, 1, 1, 1};  // reduced nodes: (1,1) (1,2) (2,2) (3,1) (3,2)
  const Array1<int> ib(store_.data(), 5);
  EXPECT_EQ(bnd_highest_active_cell(*dis, ib, 1), 4);
}

TEST(TakesArealFlux, OnlyActiveCellsNotUnderALake) {
  for (auto [ib, takes] : std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {0, false}, {-1, false},
                                                            {-7, false}, {10000, false}, {9999, true}}) {
    EXPECT_EQ(bnd_takes_areal_flux(ib), takes) << ib;
  }
}

}  // namespace
}  // namespace qv
