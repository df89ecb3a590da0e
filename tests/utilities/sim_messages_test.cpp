/*
 * Checks how a run ends: which reports reach the screen and the listing, in what order, and which
 * exit status follows from convergence failures and stored messages. The tests put messages and
 * convergence flags into the shared run state, then let sim_final_message or sim_write_summaries
 * turn them into a report. Ending a run throws StopRun, so the status can be caught and compared.
 * A ScreenCapture must exist before the output it is to collect is written.
 */
#include "utilities/sim_messages.hpp"

#include "test_support.hpp"
#include "utilities/file_units.hpp"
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
    // Hides whatever the initialisation prints. It lasts only until the end of SetUp, so a test
    // that inspects the screen makes its own capture.
    ScreenCapture quiet;
    sim_init_messages();
  }
  int final_status() {
    try {
      sim_final_message();
    } catch (const StopRun& s) {
      return s.status();
    }
    // Reached only if the final message returns without throwing; -1 is none of the statuses 0, 1
    // and 2 that the tests compare with.
    return -1;
  }
};

TEST_F(SimMessagesTest, FailedStepWithoutContinueEndsWithStatusOne) {
  ScreenCapture cap;
  simvars().sim_converged = 0;
  EXPECT_FALSE(sim_check_convergence());
  EXPECT_EQ(final_status(), 1);
  // The failed step appears as a numbered error although the test stored none. No failure text was
  // noted, so there is no second entry naming the solution.
  std::vector<std::string> want = {"", "ERROR REPORT:", "", "  1. Simulation convergence failure occurred 1 time(s).",
                                   " Premature termination of simulation."};
  EXPECT_EQ(cap.lines(), want);
}

TEST_F(SimMessagesTest, ContinueTurnsFailuresIntoWarning) {
  ScreenCapture cap;
  simvars().sim_continue = 1;
  for (int i = 0; i < 2; ++i) {
    // The flag is set to 0 before each check, so both steps count as failed. With sim_continue
    // set, the check returns true and the count moves from the errors to the warnings, which
    // leaves the status at 0.
    simvars().sim_converged = 0;
    EXPECT_TRUE(sim_check_convergence());
  }
  EXPECT_EQ(final_status(), 0);
  const auto lines = cap.lines();
  EXPECT_NE(cap.str().find("WARNING REPORT:"), std::string::npos);
  EXPECT_NE(cap.str().find("  1. Simulation convergence failure occurred 2 time(s)."), std::string::npos);
  EXPECT_EQ(lines.back(), " Normal termination of simulation.");
}

// The end of the run names where it first failed for good: not a step solved again shorter
// after its first attempt failed, and of one step the first solution that failed in it.
TEST_F(SimMessagesTest, FirstFailedStepIsNamedAfterTheCount) {
  ScreenCapture cap;
  simvars().sim_continue = 1;
  // Plays one time step: the failure texts are noted first, then the check decides from the final
  // flag whether they count. The flag has to be set in between, since a later attempt may have
  // converged.
  const auto step = [](std::initializer_list<const char*> failures, int converged) {
    for (const char* f : failures) sim_note_convergence_failure(f);
    simvars().sim_converged = converged;
    EXPECT_TRUE(sim_check_convergence());
  };
  // This step fails once and then converges, so its text must be forgotten. The third step fails
  // for good with two texts, and the first of them, model B, is kept. The fourth raises the count
  // to 2 but must not replace the name.
  step({"Solution 1 of model A did not converge for stress period 1 and time step 1."}, 1);
  step({}, 1);
  step({"Solution 2 of model B did not converge for stress period 1 and time step 3.",
        "Solution 3 of model C did not converge for stress period 1 and time step 3."},
       0);
  step({"Solution 2 of model B did not converge for stress period 1 and time step 4."}, 0);
  EXPECT_EQ(final_status(), 0);
  const std::string said = cap.str();
  EXPECT_NE(said.find("  1. Simulation convergence failure occurred 2 time(s).\n"
                      "  2. First failure: Solution 2 of model B did not converge for stress period\n"
                      "     1 and time step 3.\n"),
            std::string::npos)
      << said;
}

TEST_F(SimMessagesTest, OneFailedStepIsNamedAsTheFailure) {
  ScreenCapture cap;
  sim_note_convergence_failure("Solution 1 of model A did not converge for stress period 2 and time step 5.");
  simvars().sim_converged = 0;
  EXPECT_FALSE(sim_check_convergence());
  EXPECT_EQ(final_status(), 1);
  // A single failure is introduced by "Failure:" instead of "First failure:". Long texts wrap, and
  // the next line is indented by five blanks to stand under the text.
  EXPECT_NE(cap.str().find("  2. Failure: Solution 1 of model A did not converge for stress period 2 and\n"
                           "     time step 5.\n Premature termination of simulation.\n"),
            std::string::npos)
      << cap.str();
}

TEST_F(SimMessagesTest, LineCountErrorsNameEachMissingAndRepeatedItem) {
  // Items are numbered from 1 and a count of 1 is correct. So item 2 (count 0), item 3 (count 3)
  // and item 5 (count 0) give three errors, while items 1 and 4 must give none.
  const std::vector<int> counts = {1, 0, 3, 1, 0};
  sim_store_line_count_errors(
      counts, [](int i) { return "none for " + std::to_string(i); },
      [](int i, int c) { return std::to_string(c) + " for " + std::to_string(i); });
  EXPECT_EQ(sim_count_errors(), 3);
  ScreenCapture cap;
  EXPECT_NE(final_status(), 0);
  const std::string out = cap.str();
  const auto a = out.find("none for 2"), b = out.find("3 for 3"), c = out.find("none for 5");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  // Positions in the output show that the errors are reported in item order, not the missing ones
  // first.
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_EQ(out.find("for 1"), std::string::npos);
  EXPECT_EQ(out.find("for 4"), std::string::npos);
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
    // Reached only if the call returned. FAIL() also leaves the test at once, so the unit form
    // below runs only after the text form has stopped the run.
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

TEST_F(SimMessagesTest, FailedStepReportInListingAndFilesClosed) {
  test::TempDir dir;
  ScreenCapture cap;
  dir.write("keep.txt", "x\n");
  ASSERT_EQ(unit_open(998, "keep.txt", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  // openfile replaces the 0 with the unit it opens. That unit must be set as sim_listing_unit
  // before the convergence check, because the check itself writes the first expected line.
  int lst = 0;
  openfile(lst, 0, "sim.lst", "LISTING", std::nullopt, std::nullopt, std::string_view("REPLACE"));
  simvars().sim_listing_unit = lst;
  simvars().sim_converged = 0;
  EXPECT_FALSE(sim_check_convergence());
  EXPECT_EQ(final_status(), 1);
  EXPECT_FALSE(unit_is_open(lst));  // units from 1000 are closed at the end
  EXPECT_TRUE(unit_is_open(998));   // units below 1000 are not
  const std::vector<std::string> want = {
      " Simulation convergence failure. Simulation will terminate after output and deallocation.",
      "",
      "ERROR REPORT:",
      "",
      "  1. Simulation convergence failure occurred 1 time(s).",
      " Premature termination of simulation."};
  EXPECT_EQ(test::split_lines(dir.read("sim.lst")), want);
  // The line written by the convergence check goes to the listing alone; from the blank line
  // before the error report on, screen and listing agree.
  const std::vector<std::string> screen(want.begin() + 1, want.end());
  EXPECT_EQ(cap.lines(), screen);
}

TEST_F(SimMessagesTest, MaximumNumberOfErrors) {
  ScreenCapture cap;
  // Only the first error fits in the store. The other two are just counted, which gives the "2
  // additional" line. The closing line depends on convergence and the status on the errors, so a
  // normal termination here still ends with 2.
  sim_set_max_errors(1);
  sim_store_error("first");
  sim_store_error("second");
  sim_store_error("third");
  EXPECT_EQ(sim_count_errors(), 1);
  EXPECT_EQ(sim_messages().sim_warnings.max_message, 1000);  // the other stores keep theirs
  sim_set_converged();
  EXPECT_EQ(final_status(), 2);
  const std::vector<std::string> want = {"",
                                         "ERROR REPORT:",
                                         "",
                                         "  1. first",
                                         "",
                                         " 2 additional error(s) detected but not printed.",
                                         " Normal termination of simulation."};
  EXPECT_EQ(cap.lines(), want);
}

TEST_F(SimMessagesTest, ReportsInOrderAndSummaryModeHidesNotesAndWarnings) {
  for (int level : {1, 0}) {
    run_state_reset();
    {
      ScreenCapture quiet;
      sim_init_messages();
    }
    simvars().screen_level = level;
    ScreenCapture cap;
    sim_store_note("a note");
    sim_store_warning("a warning");
    // The second argument is a text to look for among the stored warnings. It is found in the
    // first one, so this warning is dropped and the count stays 1.
    sim_store_warning("a warning again", std::string_view("a warning"));
    sim_store_error("an error");
    test::TempDir dir;
    dir.write("f.txt", "x\n");
    ASSERT_EQ(unit_open(1000, "f.txt", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
    sim_store_error_unit(1000, false);
    EXPECT_EQ(sim_count_notes(), 1);
    EXPECT_EQ(sim_count_warnings(), 1);
    sim_write_summaries(std::string_view("Stop message."));
    std::vector<std::string> want;
    // At level 0 the notes and warnings are still stored and counted, as the checks above show;
    // only their printing is left out. Errors and unit errors print at both levels.
    if (level == 1) {
      want = {"", "NOTES:", "", "  1. a note", "", "WARNING REPORT:", "", "  1. a warning"};
    }
    for (const char* l : {"", "ERROR REPORT:", "", "  1. an error", "", "UNIT ERROR REPORT:", "",
                          "  1. ERROR OCCURRED WHILE READING FILE 'f.txt'", " Stop message."}) {
      want.push_back(l);
    }
    EXPECT_EQ(cap.lines(), want) << "screen level " << level;
    EXPECT_EQ(simvars().return_code, 2);
  }
}

// A kept warning is reported with the text it was last given, in its place among the others;
// a warning refused by a full store gives no number, and its updates change nothing.
TEST_F(SimMessagesTest, KeptWarningIsReportedWithItsLastText) {
  sim_store_warning("first");
  const int k = sim_store_warning_kept("count 1");
  // The number is the warning's place counted from 1. The update at that place loses its trailing
  // blanks, and number 9, which no warning has, is ignored.
  EXPECT_EQ(k, 2);
  sim_store_warning("third");
  sim_update_warning(k, "count 2   ");
  sim_update_warning(9, "no such warning");
  ScreenCapture cap;
  sim_write_summaries();
  const std::vector<std::string> want = {"", "WARNING REPORT:", "", "  1. first", "  2. count 2", "  3. third"};
  EXPECT_EQ(cap.lines(), want);

  // Three warnings are stored, so a maximum of 3 makes the store full without removing any.
  sim_messages().sim_warnings.msg_set_max(3);
  EXPECT_EQ(sim_store_warning_kept("refused"), 0);
  EXPECT_EQ(sim_count_warnings(), 3);
}

TEST_F(SimMessagesTest, TerminatingErrorBeforeListingGoesToScreen) {
  ScreenCapture cap;
  try {
    sim_store_error("no listing yet", true);
    FAIL();
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 2);
  }
  // The run stops inside the store call, so the report ends with a blank line and has no
  // termination line.
  EXPECT_EQ(cap.lines(), (std::vector<std::string>{"", "ERROR REPORT:", "", "  1. no listing yet", ""}));
}

TEST_F(SimMessagesTest, DeprecationText) {
  test::TempDir dir;
  dir.write("sub/model.ims", "x\n");
  unit_open(1001, "sub/model.ims", "FORMATTED", "SEQUENTIAL", "OLD", "READ");
  // The file name is looked up from the unit, which must be open. Only its last part is shown,
  // without sub/, and a full stop is added after the advice.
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
