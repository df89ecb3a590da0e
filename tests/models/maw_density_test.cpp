// End-to-end run of a multi-aquifer well in water of variable density: the exchange of each
// connection against the variable-density form of the well-cell flow, worked out from the
// heads of the run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "models/model_run.hpp"

namespace qv {
namespace {

class MawDensity : public test::ModelCase {};

// With relative densities rw of the well's water and rc of the cell's, the cell's elevation z
// (the middle of its saturated part) and the connection's conductance C, the flow from the
// cell into the well is
//   C (hc - hw) + C ((rw + rc) / 2 - 1) (hc - hw) + C (rc - rw) ((hw + hc) / 2 - z):
// the mean density of the two waters drives the head difference, and the density difference
// acts over the height of the mean head above the cell's centre.
TEST_F(MawDensity, ConnectionFlowsFollowTheVariableDensityForm) {
  copy_case("maw_density");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_NE(read_text("flow.lst").find("DENSITY TERMS HAVE BEEN ACTIVATED FOR MAW PACKAGE: MAW-1"), std::string::npos);

  const auto cells = read_heads("flow.hds");
  ASSERT_EQ(cells.size(), 2u);
  const auto well = read_heads("flow.maw.hds");
  ASSERT_EQ(well.size(), 1u);
  const double hw = well[0].values.at(0);
  const double cond = 5.0, rate = -3.0, rw = 1010.0 / 1000.0;
  struct Connection {
    int node;
    double hc, rc, z;
  };
  // The middle column: cell 2 of the fresh layer, cell 5 of the layer of 35 (1000 + 0.7 x 35).
  const Connection conn[2] = {{2, cells[0].values.at(1), 1.0, 15.0}, {5, cells[1].values.at(1), 1.0245, 5.0}};
  double want[2];
  for (int j = 0; j < 2; ++j) {
    const Connection& c = conn[j];
    want[j] = cond * (c.hc - hw) + cond * (0.5 * (rw + c.rc) - 1.0) * (c.hc - hw) +
              cond * (c.rc - rw) * (0.5 * (hw + c.hc) - c.z);
  }
  // The density terms carry a part of each exchange: both layers give more than their head
  // differences alone would, the saline one (denser than the well's water, its centre far
  // below the heads) most.
  EXPECT_GT(want[1] - cond * (conn[1].hc - hw), 0.5);
  EXPECT_GT(want[0] - cond * (conn[0].hc - hw), 0.02);

  const auto wells = read_budget("flow.maw.cbc");
  ASSERT_EQ(wells.size(), 1u);
  test::expect_budget_closes(wells, "maw_density_wells", 1e-10);
  const test::BudgetTerm* gwf = wells[0].find("GWF");
  ASSERT_NE(gwf, nullptr);
  ASSERT_EQ(gwf->flows.size(), 2u);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(gwf->nodes2.at(j), conn[j].node);
    EXPECT_TRUE(test::near(want[j], gwf->flows[j], 1e-10, 1e-9)) << "connection " << j + 1;
  }
  // The well's own balance: what the two connections give is what the well pumps.
  EXPECT_TRUE(test::near(-rate, want[0] + want[1], 1e-10, 1e-9));
  const test::BudgetTerm* wrate = wells[0].find("RATE");
  ASSERT_NE(wrate, nullptr);
  EXPECT_TRUE(test::near(rate, wrate->flows.at(0), 0.0, 1e-12));

  // The model's side of the same exchange, cell by cell.
  const auto model = read_budget("flow.cbc");
  ASSERT_EQ(model.size(), 1u);
  test::expect_budget_closes(model, "maw_density_model", 1e-10);
  const test::BudgetTerm* maw = model[0].find("MAW");
  ASSERT_NE(maw, nullptr);
  ASSERT_EQ(maw->flows.size(), 2u);
  for (int j = 0; j < 2; ++j) {
    EXPECT_EQ(maw->nodes.at(j), conn[j].node);
    EXPECT_TRUE(test::near(-want[j], maw->flows[j], 1e-10, 1e-9)) << "connection " << j + 1;
  }
}

// The well drawn below the bottom of its upper screen, with the flow correction: the upper
// connection's flow is limited to C (hc - b) at the screen bottom b, and of that correction
// C (hw - b) the density scales by the cell water's relative density, which is the saline one
// here (the layers swapped); the lower connection keeps the whole variable-density form.
TEST_F(MawDensity, CorrectedFlowBelowTheScreenTakesTheCellDensity) {
  copy_case("maw_density");
  edit("tran.ic", "    CONSTANT  0.0\n    CONSTANT  35.0\n", "    CONSTANT  35.0\n    CONSTANT  0.0\n");
  edit("flow.maw", "  SAVE_FLOWS\n", "  SAVE_FLOWS\n  FLOW_CORRECTION\n");
  edit("flow.maw", "RATE  -3.0", "RATE  -60.0");
  edit("flow.ims", "INNER_RCLOSE   1.0e-11", "INNER_RCLOSE   1.0e-9");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto cells = read_heads("flow.hds");
  ASSERT_EQ(cells.size(), 2u);
  const auto well = read_heads("flow.maw.hds");
  ASSERT_EQ(well.size(), 1u);
  const double hw = well[0].values.at(0);
  const double cond = 5.0, rw = 1.01, b = 10.0;
  const double h1 = cells[0].values.at(1), h2 = cells[1].values.at(1), r1 = 1.0245, r2 = 1.0;
  ASSERT_LT(hw, b);
  ASSERT_GT(h1, b);
  const double want1 = cond * (h1 - hw) + r1 * cond * (hw - b);
  const double want2 =
      cond * (h2 - hw) + cond * (0.5 * (rw + r2) - 1.0) * (h2 - hw) + cond * (r2 - rw) * (0.5 * (hw + h2) - 5.0);
  // Without the density the upper connection would give C (h1 - b).
  EXPECT_GT(std::fabs(want1 - cond * (h1 - b)), 0.1);
  const auto wells = read_budget("flow.maw.cbc");
  ASSERT_EQ(wells.size(), 1u);
  test::expect_budget_closes(wells, "maw_density_corrected", 1e-10);
  const test::BudgetTerm* gwf = wells[0].find("GWF");
  ASSERT_NE(gwf, nullptr);
  ASSERT_EQ(gwf->flows.size(), 2u);
  EXPECT_TRUE(test::near(want1, gwf->flows[0], 1e-10, 1e-9));
  EXPECT_TRUE(test::near(want2, gwf->flows[1], 1e-10, 1e-9));
  EXPECT_TRUE(test::near(60.0, want1 + want2, 1e-10, 1e-9));
  test::expect_budget_closes(read_budget("flow.cbc"), "maw_density_corrected_model", 1e-10);
}

}  // namespace
}  // namespace qv
