#include "utilities/sim_messages.hpp"

#include "test_support.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/stop_run.hpp"

namespace qv {
namespace {

using test::CleanRun;
using test::ScreenCapture;

class SimMessagesTest : public CleanRun {
 protected:
  void SetUp() override {
    CleanRun::SetUp();
    ScreenCapture quiet;
    sim_init_messages();
  }
  int final_status() {
    try {
      sim_final_message();
    } catch (const StopRun& s) {
      return s.status();
    }
    return -1;
  }
};

TEST_F(SimMessagesTest, FailedStepWithoutContinueEndsWithStatusOne) {
  ScreenCapture cap;
  simvars().sim_converged = 0;
  EXPECT_FALSE(sim_check_convergence());
  EXPECT_EQ(final_status(), 1);
  std::vector<std::string> want = {"",
                                   "ERROR REPORT:",
                                   "",
                                   "  1. Simulation convergence failure occurred 1 time(s).",
                                   " Premature termination of simulation.",
                                   " Premature termination of simulation."};
  EXPECT_EQ(cap.lines(), want);
}

TEST_F(SimMessagesTest, ContinueTurnsFailuresIntoWarning) {
  ScreenCapture cap;
  simvars().sim_continue = 1;
  for (int i = 0; i < 2; ++i) {
    simvars().sim_converged = 0;
    EXPECT_TRUE(sim_check_convergence());
  }
  EXPECT_EQ(final_status(), 0);
  const auto lines = cap.lines();
  EXPECT_NE(cap.str().find("WARNING REPORT:"), std::string::npos);
  EXPECT_NE(cap.str().find("  1. Simulation convergence failure occurred 2 time(s)."), std::string::npos);
  EXPECT_EQ(lines.back(), " Normal termination of simulation.");
}

TEST_F(SimMessagesTest, NormalEndWithoutMessages) {
  ScreenCapture cap;
  sim_set_converged();
  EXPECT_EQ(final_status(), 0);
  EXPECT_EQ(cap.lines(), std::vector<std::string>{" Normal termination of simulation."});
}

TEST_F(SimMessagesTest, StoredErrorGivesStatusTwo) {
  ScreenCapture cap;
  sim_set_converged();
  sim_store_error("bad value");
  EXPECT_EQ(final_status(), 2);
}

TEST_F(SimMessagesTest, TerminatingErrorNeverEndsWithZero) {
  ScreenCapture cap;
  sim_set_max_errors(0);  // the store refuses the text
  try {
    sim_store_error("lost", true);
    FAIL();
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 2);
  }
  try {
    sim_store_error_unit(1234, true);
    FAIL();
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 2);
  }
}

TEST_F(SimMessagesTest, StopAfterInformationOptionKeepsZero) {
  ScreenCapture cap;
  try {
    sim_stop_with_error();
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 0);
  }
}

TEST_F(SimMessagesTest, DeprecationText) {
  test::TempDir dir;
  dir.write("sub/model.ims", "x\n");
  unit_open(1001, "sub/model.ims", "FORMATTED", "SEQUENTIAL", "OLD", "READ");
  sim_store_deprecation("LINEAR", "INNER_HCLOSE", "6.1.1", std::string_view("Use INNER_DVCLOSE"), 1001);
  EXPECT_EQ(sim_messages().sim_warnings.text(1),
            "LINEAR BLOCK VARIABLE 'INNER_HCLOSE' IN FILE 'model.ims' WAS DEPRECATED IN VERSION 6.1.1. "
            "Use INNER_DVCLOSE.");
}

TEST_F(SimMessagesTest, UnitErrorNamesFullPath) {
  test::TempDir dir;
  dir.write("sub/a.dis", "x\n");
  unit_open(1002, "sub/a.dis", "FORMATTED", "SEQUENTIAL", "OLD", "READ");
  sim_store_error_unit(1002, false);
  EXPECT_EQ(sim_messages().sim_unit_errors.text(1), "ERROR OCCURRED WHILE READING FILE 'sub/a.dis'");
}

}  // namespace
}  // namespace qv
