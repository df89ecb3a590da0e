// A well rate that follows a time series changes every time step to the series' average over
// that step, as the budget file shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

class WellTimeSeries : public test::ModelCase {};

TEST_F(WellTimeSeries, RateIsTheStepAverageOfTheSeries) {
  copy_case("confined_1d");
  edit("sim.tdis", "1.0  1  1.0", "4.0  3  1.0");  // steps of 4/3
  edit("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  WEL6  flow.wel\n");
  dir.write("flow.wel",
            "BEGIN OPTIONS\n  TS6 FILEIN pump.ts6\nEND OPTIONS\n"
            "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n"
            "BEGIN PERIOD 1\n  1 2 20  pumping\nEND PERIOD\n");
  // Linear from 0 at time 0 to -40 at time 4, then held.
  dir.write("pump.ts6",
            "BEGIN ATTRIBUTES\n  NAME pumping\n  METHOD LINEAR\nEND ATTRIBUTES\n"
            "BEGIN TIMESERIES\n  0.0  0.0\n  4.0  -40.0\n  10.0  -40.0\nEND TIMESERIES\n");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto steps = read_budget("flow.cbc");
  ASSERT_EQ(steps.size(), 3u);
  const double dt = 4.0 / 3.0;
  for (int k = 0; k < 3; ++k) {
    const test::BudgetTerm* wel = steps[static_cast<std::size_t>(k)].find("WEL");
    ASSERT_NE(wel, nullptr);
    ASSERT_EQ(wel->flows.size(), 1u);
    // The average of the line over [k dt, (k+1) dt] is its value at the middle of the step.
    const double expected = -10.0 * (k + 0.5) * dt;
    EXPECT_TRUE(test::near(expected, wel->flows[0], 1e-12, 1e-12)) << "step " << k + 1;
    EXPECT_LT(std::abs(steps[static_cast<std::size_t>(k)].percent_discrepancy()), 1e-6);
  }
}

}  // namespace
}  // namespace qv
