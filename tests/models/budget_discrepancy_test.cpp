// A budget that does not close is said at the end of the run, whatever the heads came to: a
// row of ten convertible cells under Newton, drained at its end by a well of 60 m3/d in periods
// 1 and 3 that the cells cannot give (the input is ill-posed), takes heads of -1e39 and below
// from step 4 on, and its budget is off by up to 199 percent. The run goes on and ends normally
// as before, with the numbers as they were, and one warning names the model, the worst step and
// its figure. The same row drained by 6 m3/d closes and says nothing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

struct DiscrepancyRun {
  const char* label;
  const char* rate;     // the well's rate in periods 1 and 3
  const char* warning;  // "" for none
};

void PrintTo(const DiscrepancyRun& c, std::ostream* os) {
  *os << c.label;
}

class BudgetDiscrepancyRun : public ModelCase, public ::testing::WithParamInterface<DiscrepancyRun> {
 protected:
  void build(const std::string& rate) {
    dir.write("qvsim.nam",
              "BEGIN TIMING\n  TDIS6  sim.tdis\nEND TIMING\nBEGIN MODELS\n  GWF6  flow.nam  flow\nEND MODELS\n"
              "BEGIN EXCHANGES\nEND EXCHANGES\nBEGIN SOLUTIONGROUP 1\n  IMS6  sim.ims  flow\nEND SOLUTIONGROUP\n");
    dir.write("sim.tdis",
              "BEGIN DIMENSIONS\n  NPER  4\nEND DIMENSIONS\nBEGIN PERIODDATA\n  10.0  5  1.0\n  10.0  5  1.0\n"
              "  10.0  5  1.0\n  10.0  5  1.0\nEND PERIODDATA\n");
    dir.write("sim.ims",
              "BEGIN OPTIONS\n  COMPLEXITY  SIMPLE\nEND OPTIONS\n"
              "BEGIN NONLINEAR\n  OUTER_DVCLOSE  1e-7\n  OUTER_MAXIMUM  500\nEND NONLINEAR\n"
              "BEGIN LINEAR\n  LINEAR_ACCELERATION  BICGSTAB\n  INNER_DVCLOSE  1e-7\n  INNER_RCLOSE  1e-7\n"
              "  INNER_MAXIMUM  1000\nEND LINEAR\n");
    dir.write("flow.nam",
              "BEGIN OPTIONS\n  NEWTON\nEND OPTIONS\nBEGIN PACKAGES\n  DIS6  flow.dis\n  NPF6  flow.npf\n"
              "  IC6   flow.ic\n  STO6  flow.sto\n  CHD6  flow.chd\n  WEL6  flow.wel\n  RCH6  flow.rch\n"
              "END PACKAGES\n");
    dir.write(
        "flow.dis",
        "BEGIN DIMENSIONS\n  NLAY 1\n  NROW 1\n  NCOL 10\nEND DIMENSIONS\nBEGIN GRIDDATA\n  DELR\n    CONSTANT 10.0\n"
        "  DELC\n    CONSTANT 10.0\n  TOP\n    CONSTANT 10.0\n  BOTM\n    CONSTANT 0.0\nEND GRIDDATA\n");
    dir.write("flow.npf", "BEGIN GRIDDATA\n  ICELLTYPE\n    CONSTANT 1\n  K\n    CONSTANT 5.0\nEND GRIDDATA\n");
    dir.write("flow.ic", "BEGIN GRIDDATA\n  STRT\n    CONSTANT 6.0\nEND GRIDDATA\n");
    dir.write("flow.sto",
              "BEGIN GRIDDATA\n  ICONVERT\n    CONSTANT 1\n  SS\n    CONSTANT 0.0\n  SY\n    CONSTANT 0.2\n"
              "END GRIDDATA\nBEGIN PERIOD 1\n  TRANSIENT\nEND PERIOD\n");
    dir.write("flow.chd",
              "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 1 6.0\nEND PERIOD\n"
              "BEGIN PERIOD 2\n  1 1 1 8.0\nEND PERIOD\nBEGIN PERIOD 3\n  1 1 1 6.0\nEND PERIOD\n"
              "BEGIN PERIOD 4\n  1 1 1 9.0\nEND PERIOD\n");
    dir.write("flow.wel", "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 10 " + rate +
                              "\nEND PERIOD\nBEGIN PERIOD 2\nEND PERIOD\nBEGIN PERIOD 3\n  1 1 10 " + rate +
                              "\nEND PERIOD\nBEGIN PERIOD 4\nEND PERIOD\n");
    dir.write("flow.rch",
              "BEGIN DIMENSIONS\n  MAXBOUND 3\nEND DIMENSIONS\nBEGIN PERIOD 1\nEND PERIOD\n"
              "BEGIN PERIOD 2\n  1 1 8 0.05\n  1 1 9 0.05\n  1 1 10 0.05\nEND PERIOD\nBEGIN PERIOD 3\nEND PERIOD\n"
              "BEGIN PERIOD 4\n  1 1 10 0.02\nEND PERIOD\n");
  }
};

TEST_P(BudgetDiscrepancyRun, IsAWarningAtTheEnd) {
  const DiscrepancyRun& c = GetParam();
  build(c.rate);
  const RunResult r = run_as_program();
  EXPECT_FALSE(r.trapped) << r.screen;
  EXPECT_EQ(r.status, 0) << r.listing;
  const std::string words = listing_words(r.listing);
  EXPECT_NE(words.find("Normal termination of simulation."), std::string::npos);
  if (*c.warning) {
    // In the warning report of the listing and of the screen, once.
    const auto at = words.find("WARNING REPORT:");
    ASSERT_NE(at, std::string::npos) << r.listing;
    EXPECT_NE(words.find(c.warning, at), std::string::npos) << c.warning << "\n" << r.listing;
    EXPECT_EQ(words.find("does not close"), words.rfind("does not close"));
    EXPECT_NE(listing_words(r.screen).find(c.warning), std::string::npos) << r.screen;
  } else {
    EXPECT_EQ(words.find("does not close"), std::string::npos) << r.listing;
  }
}

const DiscrepancyRun kRuns[] = {
    {"well_the_cells_cannot_feed", "-60.0",
     "The budget of model FLOW does not close: its percent discrepancy is above 1 in 17 time steps, the most "
     "198.71 (rates) at time step 5 of stress period 2."},
    {"well_the_cells_feed", "-6.0", ""},
};

INSTANTIATE_TEST_SUITE_P(Runs, BudgetDiscrepancyRun, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
