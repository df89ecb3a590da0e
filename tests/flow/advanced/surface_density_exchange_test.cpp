#include "flow/advanced/surface_density_exchange.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

// A feature of relative density 1.02 over a cell of 1.01, bottom at 1, cell at elevation 3,
// conductance 10; the results start at 0.
struct DensityCase {
  const char* name;
  double stage;
  double head;
  double cell_density;
  double flow;
  double hcof;
  double rhs;
};

class SurfaceDensityExchange : public ::testing::TestWithParam<DensityCase> {};

TEST_P(SurfaceDensityExchange, AddsTheDensityAndElevationParts) {
  const DensityCase& c = GetParam();
  double flow = 0.0, hcof = 0.0, rhs = 0.0;
  surface_density_exchange({1.02, c.cell_density, 1.0, 3.0}, c.stage, c.head, 10.0, 1.0, flow, hcof, rhs);
  EXPECT_NEAR(flow, c.flow, 1e-12);
  EXPECT_NEAR(hcof, c.hcof, 1e-12);
  EXPECT_NEAR(rhs, c.rhs, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfaceDensityExchange,
                         ::testing::Values(
                             // d1 = 10 * (1.015 - 1) = 0.15; elevation part 10 * (5.5 - 2) * (1.01 - 1.02) = -0.35.
                             DensityCase{"BothAbove", 6.0, 5.0, 1.01, -0.15 - 0.35, -0.15, -0.9 - 0.35},
                             // The stage is taken at the bottom with the cell's density on both sides.
                             DensityCase{"StageBelow", 0.5, 5.0, 1.01, 0.4, -0.1, -0.1},
                             // The head is taken at the bottom with the feature's density on both sides.
                             DensityCase{"HeadBelow", 6.0, 0.5, 1.01, -1.0, -0.2, -1.2},
                             DensityCase{"BothBelow", 0.5, 0.5, 1.01, 0.0, 0.0, 0.0},
                             // No cell density yet: nothing is added.
                             DensityCase{"CellDensityNotFilled", 6.0, 5.0, 0.0, 0.0, 0.0, 0.0}),
                         [](const ::testing::TestParamInfo<DensityCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qv
