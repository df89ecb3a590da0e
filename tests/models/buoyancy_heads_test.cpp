// The heads of a flow model with buoyancy are hydraulic heads, and a general head's `bhead` with
// a DENSITY auxiliary is the hydraulic head of water of that density: saline water at rest,
// held by two general heads of saline water at the same level in different layers, keeps one
// head in every cell and passes no water.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

class BuoyancyHeads : public test::ModelCase {};

TEST_F(BuoyancyHeads, SalineWaterAtRestHasOneHydraulicHead) {
  copy_case("maw_density");  // two layers of three cells, 20..10..0, linked to transport "tran"
  edit("flow.nam", "  CHD6  flow.chd\n", "  GHB6  flow.ghb\n");
  edit("flow.nam", "  MAW6  flow.maw\n", "");
  dir.write("tran.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT  35.0\nEND GRIDDATA\n");  // 1024.5 everywhere
  const auto write_ghb = [&](const std::string& density) {
    dir.write("flow.ghb",
              "BEGIN OPTIONS\n  AUXILIARY  DENSITY\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND  2\n"
              "END DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1  25.0  100.0  " +
                  density + "\n  2 1 3  25.0  100.0  " + density + "\nEND PERIOD\n");
  };
  // A closure the rounding of the asymmetric density terms can reach.
  edit("flow.ims", "INNER_RCLOSE   1.0e-11", "INNER_RCLOSE   1.0e-8");
  write_ghb("1024.5");
  auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  auto heads = read_heads("flow.hds");
  ASSERT_EQ(heads.size(), 2u);  // one record per layer
  for (const auto& layer : heads) {
    ASSERT_EQ(layer.values.size(), 3u);
    for (double h : layer.values) EXPECT_NEAR(25.0, h, 1e-9) << "layer " << layer.layer;
  }
  auto budget = read_budget("flow.cbc");
  ASSERT_EQ(budget.size(), 1u);
  const test::BudgetTerm* ghb = budget[0].find("GHB");
  ASSERT_NE(ghb, nullptr);
  ASSERT_EQ(ghb->flows.size(), 2u);
  for (double q : ghb->flows) EXPECT_NEAR(0.0, q, 1e-8);

  // Fresh boundary water at the same level is lighter: the saline aquifer drains through the
  // deeper boundary and takes fresh water through the upper one, so the heads differ.
  write_ghb("1000.0");
  r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  budget = read_budget("flow.cbc");
  ASSERT_EQ(budget.size(), 1u);
  ghb = budget[0].find("GHB");
  ASSERT_NE(ghb, nullptr);
  ASSERT_EQ(ghb->flows.size(), 2u);
  EXPECT_GT(ghb->flows[0], 1e-3);                         // into the aquifer at the upper boundary
  EXPECT_NEAR(0.0, ghb->flows[0] + ghb->flows[1], 1e-8);  // what enters one boundary leaves the other
}

}  // namespace
}  // namespace qv
