// An auxiliary multiplier (AUXMULTNAME) that follows a time series: a rate given as a number and
// a rate that follows a series are both multiplied by each step's multiplier, in every period,
// and the saved auxiliary column holds the step's multiplier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/model_run.hpp"

namespace qv {
namespace {

class AuxiliaryMultiplier : public test::ModelCase {};

TEST_F(AuxiliaryMultiplier, SeriesMultiplierScalesANumberAndASeriesEveryStep) {
  copy_case("confined_1d");
  // Two periods of three steps of one day.
  edit("sim.tdis", "NPER  1", "NPER  2");
  edit("sim.tdis", "  1.0  1  1.0\n", "  3.0  3  1.0\n  3.0  3  1.0\n");
  edit("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  WEL6  flow.wel\n");
  const std::string rows = "  1 2 20  -5.0  fac\n  1 2 21  pump  fac\nEND PERIOD\n";
  dir.write("flow.wel",
            "BEGIN OPTIONS\n  AUXILIARY  fac\n  AUXMULTNAME  fac\n  TS6  FILEIN  wel.ts\nEND OPTIONS\n"
            "BEGIN DIMENSIONS\n  MAXBOUND  2\nEND DIMENSIONS\n"
            "BEGIN PERIOD 1\n" +
                rows + "BEGIN PERIOD 2\n" + rows);
  // The multiplier steps 1, 2, 3 over the days of period 1 and is 4 in period 2.
  dir.write("wel.ts",
            "BEGIN ATTRIBUTES\n  NAMES  fac  pump\n  METHODS  STEPWISE  STEPWISE\nEND ATTRIBUTES\n"
            "BEGIN TIMESERIES\n  0.0  1.0  -1.0\n  1.0  2.0  -1.0\n  2.0  3.0  -1.0\n  3.0  4.0  -1.0\n"
            "  10.0  4.0  -1.0\nEND TIMESERIES\n");
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto steps = read_budget("flow.cbc");
  ASSERT_EQ(steps.size(), 6u);
  struct Expected {
    double multiplier, number_rate, series_rate;
  };
  // The block of period 2 is read after the step whose multiplier is 3: the product is still
  // the one of each step's multiplier.
  const Expected expected[6] = {{1.0, -5.0, -1.0},  {2.0, -10.0, -2.0}, {3.0, -15.0, -3.0},
                                {4.0, -20.0, -4.0}, {4.0, -20.0, -4.0}, {4.0, -20.0, -4.0}};
  for (std::size_t k = 0; k < 6; ++k) {
    const test::BudgetTerm* wel = steps[k].find("WEL");
    ASSERT_NE(wel, nullptr) << "step " << k + 1;
    ASSERT_EQ(wel->flows.size(), 2u);
    ASSERT_EQ(wel->aux_count, 1);
    EXPECT_EQ(wel->aux, (std::vector<double>{expected[k].multiplier, expected[k].multiplier})) << "step " << k + 1;
    EXPECT_EQ(wel->flows[0], expected[k].number_rate) << "step " << k + 1;
    EXPECT_EQ(wel->flows[1], expected[k].series_rate) << "step " << k + 1;
  }
}

}  // namespace
}  // namespace qv
