// End-to-end run of the unsaturated zone: a kinematic wave from a constant infiltration into a
// zone at its residual water content reaches the water table when its front has travelled the
// zone's thickness, and the model's recharge jumps from nothing to the infiltration then.
#include <cmath>
#include <string>

#include "models/model_run.hpp"

namespace qv {
namespace {

class UzfColumn : public test::ModelCase {};

// THTR 0.05, THTS 0.35, VKS 1, EPS 4 and FINF 0.1: the wetting front carries the water content
// at which the flux is 0.1 and moves at 0.1 over the rise of water content, 0.592760; it
// covers the 10 down to the water table at t = 16.870240, in step 17 of the steps of 1. The
// general head's conductance of 1e9 keeps the water table within 1e-8 of 0 whatever arrives; the
// water the rise of the water table takes from the zone (0.17 of 1e-8 over the 100 of area)
// adds its 1e-8 of the recharge.
TEST_F(UzfColumn, WettingFrontArrivesInStepSeventeen) {
  copy_case("uzf_column");
  const test::RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const double area = 100.0, finf = 0.1;
  const double theta = 0.05 + 0.3 * std::pow(finf, 0.25);
  const double arrival = 10.0 / (finf / (theta - 0.05));
  ASSERT_NEAR(arrival, 16.870240, 5e-7);

  const auto budget = read_budget("column.cbc");
  ASSERT_EQ(budget.size(), 22u);
  for (const auto& step : budget) {
    const test::BudgetTerm* rch = step.find("UZF-GWRCH");
    ASSERT_NE(rch, nullptr) << step.kstp;
    ASSERT_EQ(rch->flows.size(), 1u);
    const double got = rch->flows[0];
    if (step.kstp <= 16) {
      EXPECT_EQ(got, 0.0) << step.kstp;
    } else if (step.kstp == 17) {
      EXPECT_NEAR(got, 0.012976 * area, 5e-7 * area);
      // Of the step's infiltration, what came after the arrival.
      EXPECT_TRUE(test::near(finf * area * (17.0 - arrival), got, 0.0, 1e-7));
      RecordProperty("step_17_recharge", test::figure(got));
    } else {
      EXPECT_TRUE(test::near(finf * area, got, 0.0, 1e-7)) << step.kstp;
    }
  }
  expect_budget_file_closes("column.cbc");
  // The package's own budget: what infiltrates and is not yet recharge is stored in the zone.
  const auto uzf = read_budget("column.uzf.cbc");
  ASSERT_EQ(uzf.size(), 22u);
  for (const auto& step : uzf) {
    const test::BudgetTerm* inf = step.find("INFILTRATION");
    ASSERT_NE(inf, nullptr);
    EXPECT_TRUE(test::near(finf * area, inf->flows.at(0), 1e-12, 1e-12)) << step.kstp;
  }
  expect_budget_file_closes("column.uzf.cbc");
}

}  // namespace
}  // namespace qv
