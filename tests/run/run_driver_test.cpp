#include "run/run_driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../simulation/sim_doubles.hpp"
#include "test_support.hpp"
#include "utilities/sim_messages.hpp"

namespace qv {
namespace {

// One flow model in one solution. The model is named in lower case here and in upper case in the
// solution line, so the two match only when case is ignored. The empty EXCHANGES block has to
// stay, because a name file without that block is an error.
const char* const kNam1 =
    "BEGIN OPTIONS\n"
    "END OPTIONS\n"
    "BEGIN TIMING\n"
    "  TDIS6 sim.tdis\n"
    "END TIMING\n"
    "BEGIN MODELS\n"
    "  gwf6 flow.nam flow\n"
    "END MODELS\n"
    "BEGIN EXCHANGES\n"
    "END EXCHANGES\n"
    "BEGIN SOLUTIONGROUP 1\n"
    "  IMS6 sim.ims FLOW\n"
    "END SOLUTIONGROUP\n";

// The period count is given apart from the period lines so that a test can make them disagree,
// such as one line with NPER 2. A period line holds length, number of steps and step multiplier.
// Both texts must end with a line break, since the END line follows directly.
std::string tdis_file(const std::string& periods, int nper, const std::string& options = "") {
  return "BEGIN OPTIONS\n" + options + "END OPTIONS\nBEGIN DIMENSIONS\n  NPER " + std::to_string(nper) +
         "\nEND DIMENSIONS\nBEGIN PERIODDATA\n" + periods + "END PERIODDATA\n";
}

class RunDriver : public test::CleanRun {
 protected:
  test::TempDir dir;
  test::SimDoubles doubles{true};
  // Holds the text of the latest run; each call of run() replaces it.
  std::string screen;

  void SetUp() override {
    test::CleanRun::SetUp();
    dir.write("sim.ims", "");
    dir.write("sim2.ims", "");
  }
  // Puts the program name in front of the arguments and returns the exit status. A test that calls
  // it more than once has to reset the run state in between.
  int run(std::vector<std::string> args = {}) {
    test::ScreenCapture cap;
    args.insert(args.begin(), "qvsim");
    // The pointers refer to the strings in args, which therefore stay unchanged until run_main
    // returns.
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    const int status = run_main(static_cast<int>(argv.size()), argv.data());
    // Stored before the status is returned, so a failing ASSERT on the status can show the screen
    // text.
    screen = cap.str();
    return status;
  }
  std::vector<std::string> lines(const std::string& file) { return test::split_lines(dir.read(file)); }
  // Compares whole lines, so leading and trailing blanks in the expected text matter.
  int count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
  }
  bool has(const std::string& s) { return screen.find(s) != std::string::npos; }
  // An error text that the run stored (the report wraps long ones on the screen).
  bool stored(const std::string& s) {
    // Both stores are searched, so a test need not know which of them received the text. Message
    // numbers start at 1.
    const auto& m = sim_messages();
    for (const MessageType* store : {&m.sim_errors, &m.sim_unit_errors})
      for (int k = 1; k <= store->msg_count(); ++k)
        if (store->text(k).find(s) != std::string::npos) return true;
    return false;
  }
};

// With length 7, three steps and multiplier 2 the first step is 7 * (2 - 1) / (2^3 - 1) = 1, and
// the next ones are 2 and 4.
TEST_F(RunDriver, NormalRunOfThreeGrowingSteps) {
  dir.write("qvsim.nam", kNam1);
  dir.write("sim.tdis", tdis_file("  7.0 3 2.0\n", 1));
  ASSERT_EQ(run(), 0) << screen;
  EXPECT_TRUE(has(" Normal termination of simulation.")) << screen;
  EXPECT_TRUE(has("    Solving:  Stress period:     1    Time step:     3"));
  EXPECT_TRUE(has(" Run end date and time (yyyy/mm/dd hh:mm:ss): "));
  EXPECT_EQ(test::dlog().delts, (std::vector<double>{1.0, 2.0, 4.0}));
  const auto l = lines("flow.lst");
  EXPECT_EQ(count(l, "start timestep kper=\"1\" kstp=\"3\" mode=\"normal\""), 1);
  EXPECT_EQ(count(l, "end timestep"), 3);
  // Phases in order; every deallocation runs before any object is destroyed.
  const std::vector<std::string> expected = {
      "cr flow.nam FLOW", "df FLOW", "df SLN_1", "ar FLOW", "ar SLN_1", "rp FLOW",      "ca SLN_1",     "ot FLOW",
      "ot SLN_1",         "rp FLOW", "ca SLN_1", "ot FLOW", "ot SLN_1", "rp FLOW",      "ca SLN_1",     "ot FLOW",
      "ot SLN_1",         "fp FLOW", "fp SLN_1", "da FLOW", "da SLN_1", "destroy FLOW", "destroy SLN_1"};
  // Compares the complete log, so an added, missing or moved call fails. The four calls from "rp
  // FLOW" to "ot SLN_1" appear three times, once for each step.
  EXPECT_EQ(test::dlog().calls, expected);
  const auto sim = lines("qvsim.lst");
  EXPECT_EQ(count(sim, " END OF TDIS PERIODDATA"), 1);
  EXPECT_EQ(count(sim, "        1         7.000000          3                    2.000"), 1);
  EXPECT_EQ(count(sim, "    GWF6 model FLOW will be created as model 1"), 1);
  EXPECT_EQ(count(sim, " Normal termination of simulation."), 1);
}

// Models A and B share solution 1, and C is in solution 2. Exchange 1 stays within solution 1,
// while exchange 2 joins B with C and so must be added to both solutions. MXITER 2 is allowed here
// because the group has two solutions.
TEST_F(RunDriver, ExchangesAreLinkedToTheSolutionsOfTheirModels) {
  dir.write("qvsim.nam",
            "BEGIN TIMING\n TDIS6 sim.tdis\nEND TIMING\n"
            "BEGIN MODELS\n GWF6 a.nam A\n GWF6 b.nam B\n GWF6 c.nam C\nEND MODELS\n"
            "BEGIN EXCHANGES\n GWF6-GWF6 ab.exg A B\n GWF6-GWF6 bc.exg B C\nEND EXCHANGES\n"
            "BEGIN SOLUTIONGROUP 1\n MXITER 2\n IMS6 sim.ims A B\n IMS6 sim2.ims C\nEND SOLUTIONGROUP\n");
  dir.write("sim.tdis", tdis_file("  1.0 1 1.0\n", 1));
  ASSERT_EQ(run(), 0) << screen;
  const auto& c = test::dlog().calls;
  // Gives the number of logged calls when the text is absent, so a missing call on the left side
  // of a comparison fails it.
  auto pos = [&](const std::string& s) { return std::find(c.begin(), c.end(), s) - c.begin(); };
  EXPECT_LT(pos("add GWF-GWF_1 SLN_1"), pos("add GWF-GWF_2 SLN_1"));
  EXPECT_EQ(std::count(c.begin(), c.end(), "add GWF-GWF_2 SLN_1"), 1);
  EXPECT_EQ(std::count(c.begin(), c.end(), "add GWF-GWF_2 SLN_2"), 1);  // in both solutions
  EXPECT_EQ(std::count(c.begin(), c.end(), "add GWF-GWF_1 SLN_2"), 0);
  // The last solution is deallocated before the first model is destroyed, which keeps the two
  // phases apart with several objects as well.
  EXPECT_LT(pos("da SLN_2"), pos("destroy A"));
  const auto sim = lines("qvsim.lst");
  EXPECT_EQ(count(sim, "    GWF6-GWF6 exchange 2 will be created to connect model 2 with model 3"), 1);
  EXPECT_EQ(count(sim, "SOLUTION GROUP PICARD ITERATION:      1"), 1);
}

// The models come from models.txt through OPEN/CLOSE and must be numbered as if they stood in the
// block itself. Their names differ in case from the solution line and still have to match.
TEST_F(RunDriver, OptionsAndOpenCloseBlocks) {
  dir.write("qvsim.nam",
            "# simulation\nBEGIN OPTIONS\n  CONTINUE\n  NOCHECK\n  MAXERRORS 5\n  MEMORY_PRINT_OPTION summary\nEND "
            "OPTIONS\n" +
                std::string("BEGIN TIMING\n TDIS6 sim.tdis\nEND TIMING\n") +
                "BEGIN MODELS\n  OPEN/CLOSE models.txt\nEND MODELS\nBEGIN EXCHANGES\nEND EXCHANGES\n"
                "BEGIN SOLUTIONGROUP 1\n IMS6 sim.ims flow1 FLOW2\nEND SOLUTIONGROUP\n");
  dir.write("models.txt", "GWF6 a.nam FLOW1\nGWF6 b.nam flow2\n");
  dir.write("sim.tdis", tdis_file("  1.0 1 1.0\n", 1));
  ASSERT_EQ(run(), 0) << screen;
  // NOCHECK must reach the shared simulation state, not just the listing.
  EXPECT_EQ(simctl().sim_check, 0);
  const auto sim = lines("qvsim.lst");
  for (const char* line :
       {" READING SIMULATION OPTIONS", "    SIMULATION WILL CONTINUE EVEN IF THERE IS NONCONVERGENCE.",
        "    MODEL DATA WILL NOT BE CHECKED FOR ERRORS.", "    MAXIMUM NUMBER OF ERRORS THAT WILL BE STORED IS 5",
        " END OF SIMULATION OPTIONS", "    GWF6 model FLOW2 will be created as model 2",
        " END OF SIMULATION SOLUTIONGROUP"})
    EXPECT_EQ(count(sim, line), 1) << line;
  EXPECT_EQ(count(lines("flow2.lst"), "end timestep"), 1);
  const std::string lst = dir.read("qvsim.lst");
  // The expected texts stop after "IN ", so the unit that follows is left open.
  EXPECT_NE(lst.find("MEMORY MANAGER TOTAL STORAGE BY DATA TYPE, IN "), std::string::npos);
  EXPECT_NE(lst.find("SUMMARY INFORMATION ON VARIABLES STORED IN THE MEMORY MANAGER, IN "), std::string::npos);
}

// Two steps in period 1 and one in period 2 make three steps. Each is read and listed, but none
// writes output.
TEST_F(RunDriver, ValidateModeReadsEveryPeriodAndWritesNoOutput) {
  dir.write("qvsim.nam", kNam1);
  dir.write("sim.tdis", tdis_file("  1.0 2 1.0\n  2.0 1 1.0\n", 2));
  // Would fail each solve. The status is still 0, which shows that validation does not depend on
  // convergence.
  test::dlog().converge = [](int, int, int) { return false; };
  ASSERT_EQ(run({"-m", "validate"}), 0) << screen;
  const auto& c = test::dlog().calls;
  EXPECT_EQ(std::count(c.begin(), c.end(), "ot FLOW"), 0);
  EXPECT_EQ(std::count(c.begin(), c.end(), "rp FLOW"), 3);
  const auto l = lines("flow.lst");
  EXPECT_EQ(count(l, "start timestep kper=\"2\" kstp=\"1\" mode=\"validate\""), 1);
  EXPECT_EQ(count(l, " mode=\"validation\" -- Skipping matrix assembly and solution."), 3);
  EXPECT_EQ(count(l, "end timestep"), 3);
  EXPECT_TRUE(has(" Validating:  Stress period:     2    Time step:     1"));
}

// Step 2 of 3 fails: its output is still written, step 3 does not begin, and the deallocation runs
// as usual. This gives two "ca" and two "ot" entries but one "da".
TEST_F(RunDriver, FailedStepEndsTheRunAfterItsOutput) {
  dir.write("qvsim.nam", kNam1);
  dir.write("sim.tdis", tdis_file("  3.0 3 1.0\n", 1));
  // The second parameter is the number of the time step, so only step 2 fails.
  test::dlog().converge = [](int, int kstp, int) { return kstp != 2; };
  ASSERT_EQ(run(), 1);
  const auto& c = test::dlog().calls;
  EXPECT_EQ(std::count(c.begin(), c.end(), "ca SLN_1"), 2);
  EXPECT_EQ(std::count(c.begin(), c.end(), "ot FLOW"), 2);
  EXPECT_EQ(std::count(c.begin(), c.end(), "da FLOW"), 1);
  EXPECT_TRUE(has("  1. Simulation convergence failure occurred 1 time(s)."));
  EXPECT_TRUE(has(" Premature termination of simulation."));
  const auto sim = lines("qvsim.lst");
  EXPECT_EQ(count(sim, " Solution Group 1 did not converge for stress period 1 and time step 2"), 1);
  EXPECT_EQ(count(sim, " Simulation convergence failure. Simulation will terminate after output and deallocation."), 1);
}

// The same failure as in the test without CONTINUE. Here it becomes a warning, the third step is
// run and the status is 0.
TEST_F(RunDriver, ContinueGoesOnAfterAFailedStep) {
  std::string nam = kNam1;
  // Replacing zero characters inserts the option line just before END OPTIONS.
  nam.replace(nam.find("END OPTIONS"), 0, "  continue\n");
  dir.write("qvsim.nam", nam);
  dir.write("sim.tdis", tdis_file("  3.0 3 1.0\n", 1));
  test::dlog().converge = [](int, int kstp, int) { return kstp != 2; };
  ASSERT_EQ(run(), 0) << screen;
  EXPECT_TRUE(has("WARNING REPORT:"));
  EXPECT_TRUE(has("  1. Simulation convergence failure occurred 1 time(s)."));
  EXPECT_TRUE(has(" Normal termination of simulation."));
  EXPECT_EQ(test::dlog().delts.size(), 3u);
}

// One record for period 1: first step 1.0, minimum 0.3, maximum 10.0, and a factor of 2.0 both for
// changing the step and for shortening it after a failure.
const char* const kAts =
    "BEGIN DIMENSIONS\n  MAXATS 1\nEND DIMENSIONS\n"
    "BEGIN PERIODDATA\n  1  1.0  0.3  10.0  2.0  2.0\nEND PERIODDATA\n";

// The period line asks for one step of 2.0, but the adaptive record overrides it and starts with
// 1.0. The failed step that stands at the end ends the run with status 1.
TEST_F(RunDriver, FailedAdaptiveStepIsRetriedWithShorterSteps) {
  dir.write("qvsim.nam", kNam1);
  dir.write("sim.tdis", tdis_file("  2.0 1 1.0\n", 1, "  ATS6 FILEIN sim.ats\n"));
  dir.write("sim.ats", kAts);
  // The first step fails at 1.0 and at 0.5; 0.25 would be below DTMIN, so 0.5 stands.
  test::dlog().converge = [](int, int kstp, int) { return kstp != 1; };
  ASSERT_EQ(run(), 1) << screen;
  // Each solve logs its retry number: 0 for the first try, then 1 for the try with 1.0 / 2.0 =
  // 0.5.
  EXPECT_EQ(test::dlog().retries, (std::vector<int>{0, 1}));
  EXPECT_EQ(test::dlog().delts, (std::vector<double>{1.0, 0.5}));
  const auto sim = lines("qvsim.lst");
  EXPECT_EQ(count(sim, " Failed solution for step 1 and period 1 will be retried using time step of   0.5000000    "),
            1);
  EXPECT_EQ(count(sim, std::string(28, ' ') + "ATS IS OVERRIDING TIME STEPPING FOR THIS PERIOD"), 1);
  const auto title = std::find(sim.begin(), sim.end(), " ATS PERIOD DATA");
  // The lines two and four after the title are read next, so the listing must reach that far.
  ASSERT_LT(title + 4, sim.end());
  EXPECT_EQ(title[2], " RECORD     IPERATS       DT0       DTMIN      DTMAX      DTADJ    DTFAILADJ ");
  EXPECT_EQ(title[4], " 1          1           1.00       0.300      10.0       2.00       2.00     ");
}

// Each retry divides the step by dtfailadj, and none may go below dtmin. The number of retries is
// therefore the largest n with dt0 / dtfailadj^n >= dtmin.
TEST_F(RunDriver, RetriesAreBoundedByTheMinimumStep) {
  struct Case {
    double dt0, dtmin, dtfailadj;
  };
  // These allow 1, 6 and 3 retries. In the third case 5.0 / 1.5^3 is about 1.48 and still allowed,
  // while a fourth division gives about 0.99, below the minimum of 1.0.
  for (const Case& c : {Case{1.0, 0.3, 2.0}, Case{8.0, 0.01, 3.0}, Case{5.0, 1.0, 1.5}}) {
    // The runs share one process, so the state of the previous one has to go first. The log is
    // replaced before the hook is set, because a new log would drop the hook.
    run_state_reset();
    test::dlog() = test::DoubleLog{};
    test::dlog().converge = [](int, int, int) { return false; };
    dir.write("qvsim.nam", kNam1);
    dir.write("sim.tdis", tdis_file("  10.0 1 1.0\n", 1, "  ATS6 FILEIN sim.ats\n"));
    dir.write("sim.ats", "BEGIN DIMENSIONS\n MAXATS 1\nEND DIMENSIONS\nBEGIN PERIODDATA\n 1 " + std::to_string(c.dt0) +
                             " " + std::to_string(c.dtmin) + " 10.0 0.0 " + std::to_string(c.dtfailadj) +
                             "\nEND PERIODDATA\n");
    ASSERT_EQ(run(), 1) << screen;
    const int bound = static_cast<int>(std::floor(std::log(c.dt0 / c.dtmin) / std::log(c.dtfailadj)));
    // The first try is logged too, so there is one entry more than there are retries, numbered
    // from 0 to bound.
    EXPECT_EQ(static_cast<int>(test::dlog().retries.size()), bound + 1) << c.dt0;
    EXPECT_EQ(test::dlog().retries.back(), bound);
  }
}

// The first group fails and the second, which is the last, converges. The step is not retried, yet
// the failure still counts and the run ends with status 1.
TEST_F(RunDriver, OnlyTheLastGroupDecidesARetry) {
  dir.write("qvsim.nam",
            "BEGIN TIMING\n TDIS6 sim.tdis\nEND TIMING\n"
            "BEGIN MODELS\n GWF6 a.nam A\n GWF6 b.nam B\nEND MODELS\nBEGIN EXCHANGES\nEND EXCHANGES\n"
            "BEGIN SOLUTIONGROUP 1\n IMS6 sim.ims A\nEND SOLUTIONGROUP\n"
            "BEGIN SOLUTIONGROUP 2\n IMS6 sim2.ims B\nEND SOLUTIONGROUP\n");
  dir.write("sim.tdis", tdis_file("  2.0 1 1.0\n", 1, "  ATS6 FILEIN sim.ats\n"));
  dir.write("sim.ats", kAts);
  // The groups are solved in turn, so odd calls belong to the first and even calls to the second.
  int calls = 0;
  test::dlog().converge = [&calls](int, int, int) { return ++calls % 2 == 0; };  // SLN_1 fails, SLN_2 converges
  ASSERT_EQ(run(), 1) << screen;
  // One entry for each solution, both from the first try; a retry would add entries with 1.
  EXPECT_EQ(test::dlog().retries, (std::vector<int>{0, 0}));
}

TEST_F(RunDriver, ProposalsLengthenAdaptiveSteps) {
  dir.write("qvsim.nam", kNam1);
  dir.write("sim.tdis", tdis_file("  7.0 1 1.0\n", 1, "  ATS6 FILEIN sim.ats\n"));
  dir.write("sim.ats", kAts);
  test::dlog().propose_direction = 1;
  ASSERT_EQ(run(), 0) << screen;
  EXPECT_EQ(test::dlog().delts, (std::vector<double>{1.0, 2.0, 4.0}));
}

// Start and end messages must both be in the file, so the redirection has to last for the whole
// run.
TEST_F(RunDriver, SilentModeWritesTheScreenToAFile) {
  dir.write("qvsim.nam", kNam1);
  dir.write("sim.tdis", tdis_file("  1.0 1 1.0\n", 1));
  ASSERT_EQ(run({"-s"}), 0);
  EXPECT_EQ(screen, "");
  const std::string out = dir.read("qvsim.stdout");
  EXPECT_NE(out.find("qvsim: all screen output sent to qvsim.stdout"), std::string::npos);
  EXPECT_NE(out.find("AQUIVEN 6"), std::string::npos);
  EXPECT_NE(out.find(" Normal termination of simulation."), std::string::npos);
}

// The input files are valid, so the status comes from the argument alone. The empty list of step
// lengths shows that the run stops before its first time step.
TEST_F(RunDriver, IllegalLevelEndsTheRunWithStatusTwo) {
  dir.write("qvsim.nam", kNam1);
  dir.write("sim.tdis", tdis_file("  1.0 1 1.0\n", 1));
  ASSERT_EQ(run({"--level=loud"}), 2);
  EXPECT_TRUE(has("qvsim: illegal STDOUT level option - LOUD"));
  EXPECT_TRUE(test::dlog().delts.empty());
}

// On Linux, /dev/full can be opened but fails writes as if the disk were full. The run must notice
// this and report it instead of a normal end. Where the device does not exist the test is skipped.
TEST_F(RunDriver, ListingThatCannotBeWrittenIsNoNormalEnd) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no full device";
  dir.write("qvsim.nam", kNam1);
  dir.write("sim.tdis", tdis_file("  1.0 1 1.0\n", 1));
  // The link leads the listing to the device under its usual name, so the run opens it like any
  // other file.
  std::filesystem::create_symlink("/dev/full", dir.path() / "qvsim.lst");
  EXPECT_EQ(run(), 2);
  EXPECT_NE(screen.find("Error writing file 'qvsim.lst': not all of its output could be written."), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Normal termination"), std::string::npos);
}

// The folder holds the solution files from SetUp but no name file, and the status of the argument
// reader must become that of the run.
TEST_F(RunDriver, MissingNameFile) {
  ASSERT_EQ(run(), 2);
  EXPECT_TRUE(has("qvsim: qvsim.nam is not present in working directory."));
}

// With traps on, an invalid operation, a division by zero or an overflow raises a signal that ends
// the test program. The periods cover a growing step, a length of zero, and a long period with ten
// growing steps.
TEST_F(RunDriver, RunsUnderFloatingPointTraps) {
  dir.write("qvsim.nam", kNam1);
  dir.write("sim.tdis", tdis_file("  7.0 3 2.0\n  0.0 1 1.0\n  1e8 10 1.5\n", 3, "  TIME_UNITS days\n"));
  // Flags raised by earlier work are cleared first, because on some floating-point units a flag
  // that is already set can trap once traps are enabled.
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  const int status = run();
  // Traps go off before the check, so the test library and later tests do not run with them.
  fedisableexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(status, 0) << screen;
}

// The name becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores. Each text in errors has to be stored by the run.
struct NamError {
  const char* name;
  std::string nam;
  std::vector<std::string> errors;
};

// Valid blocks from which the cases build a name file, joined in the order timing, models,
// exchanges, solution group. A case replaces, repeats, moves or leaves out the block it tests.
// kGroup refers to the model FLOW, so a case with its own MODELS block has to keep that name when
// it is to get past the solution group.
const std::string kTiming = "BEGIN TIMING\n TDIS6 sim.tdis\nEND TIMING\n";
const std::string kModels = "BEGIN MODELS\n GWF6 f.nam FLOW\nEND MODELS\n";
const std::string kNoExg = "BEGIN EXCHANGES\nEND EXCHANGES\n";
const std::string kGroup = "BEGIN SOLUTIONGROUP 1\n IMS6 sim.ims FLOW\nEND SOLUTIONGROUP\n";

class RunDriverNamError : public RunDriver, public ::testing::WithParamInterface<NamError> {};

// The time discretization file is valid in each case, so the fault lies in the name file, which
// the report must name. No step may have been run.
TEST_P(RunDriverNamError, EndsNamingTheNameFile) {
  dir.write("qvsim.nam", GetParam().nam);
  dir.write("sim.tdis", tdis_file("  1.0 1 1.0\n", 1));
  ASSERT_EQ(run(), 2) << screen;
  // The stored errors are searched instead of the screen, where long texts are broken into several
  // lines.
  for (const auto& e : GetParam().errors) EXPECT_TRUE(stored(e)) << e << "\n" << screen;
  EXPECT_TRUE(has("ERROR OCCURRED WHILE READING FILE 'qvsim.nam'")) << screen;
  EXPECT_TRUE(test::dlog().delts.empty());
}

// Blocks have a fixed order, so OPTIONS after TIMING is reported as found in place of MODELS. Two
// unassigned models give two errors, which shows that the check goes on after the first. Names are
// compared without regard to case: FLOW and flow are duplicates, and an exchange between them
// joins a model with itself. A name may have 16 characters, so the one with 17 letters is too
// long. Group numbers must start at 1 and have no gaps, which is why a first group numbered 2
// fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunDriverNamError,
    ::testing::Values(
        NamError{"unknown_option",
                 "BEGIN OPTIONS\n FAST\nEND OPTIONS\n" + kTiming + kModels + kNoExg + kGroup,
                 {"    ****ERROR. UNKNOWN SIMULATION OPTION: FAST"}},
        NamError{"maxerrors_zero",
                 "BEGIN OPTIONS\n MAXERRORS 0\nEND OPTIONS\n" + kTiming + kModels + kNoExg + kGroup,
                 {"****ERROR. MAXERRORS MUST BE GREATER THAN 0.  FOUND 0"}},
        NamError{"memory_option",
                 "BEGIN OPTIONS\n MEMORY_PRINT_OPTION most\nEND OPTIONS\n" + kTiming + kModels + kNoExg + kGroup,
                 {"Unknown memory print option 'MOST."}},
        NamError{"no_tdis",
                 "BEGIN TIMING\nEND TIMING\n" + kModels + kNoExg + kGroup,
                 {"****ERROR. TDIS not found in TIMING block."}},
        NamError{"two_tdis",
                 "BEGIN TIMING\n TDIS6 sim.tdis\n TDIS6 sim.tdis\nEND TIMING\n" + kModels + kNoExg + kGroup,
                 {"****ERROR. TDIS6 MAY BE GIVEN ONLY ONCE IN THE TIMING BLOCK."}},
        NamError{"tdis_without_file_name",
                 "BEGIN TIMING\n TDIS6\nEND TIMING\n" + kModels + kNoExg + kGroup,
                 {"Missing file name in TIMING block entry: TDIS6"}},
        NamError{"ims_without_file_name",
                 kTiming + kModels + kNoExg + "BEGIN SOLUTIONGROUP 1\n IMS6\nEND SOLUTIONGROUP\n",
                 {"Missing file name in SOLUTIONGROUP block entry: IMS6"}},
        NamError{"no_timing", "", {"****ERROR.  Did not find TIMING block in simulation control file."}},
        NamError{"options_after_timing",
                 kTiming + "BEGIN OPTIONS\nEND OPTIONS\n" + kModels + kNoExg + kGroup,
                 {"Error: Required block \"MODELS\" not found. Found block \"OPTIONS\" instead."}},
        NamError{"unassigned",
                 kTiming + "BEGIN MODELS\n GWF6 f.nam FLOW\n GWF6 g.nam OTHER\n GWF6 h.nam THIRD\nEND MODELS\n" +
                     kNoExg + kGroup,
                 {"****ERROR.  Model was not assigned to a solution: OTHER",
                  "****ERROR.  Model was not assigned to a solution: THIRD"}},
        NamError{"groups_out_of_order",
                 kTiming + kModels + kNoExg + "BEGIN SOLUTIONGROUP 2\n IMS6 sim.ims FLOW\nEND SOLUTIONGROUP\n",
                 {"Solution groups are not listed consecutively.", "Found 2 when looking for 1"}},
        NamError{
            "mxiter_one_solution",
            kTiming + kModels + kNoExg + "BEGIN SOLUTIONGROUP 1\n MXITER 2\n IMS6 sim.ims FLOW\nEND SOLUTIONGROUP\n",
            {"ERROR. MXITER IS SET TO 2 BUT THERE IS ONLY ONE SOLUTION IN SOLUTION GROUP 1. SET MXITER TO 1 IN "
             "SIMULATION CONTROL FILE."}},
        NamError{
            "mxiter_zero",
            kTiming + kModels + kNoExg + "BEGIN SOLUTIONGROUP 1\n MXITER 0\n IMS6 sim.ims FLOW\nEND SOLUTIONGROUP\n",
            {"ERROR. MXITER MUST BE GREATER THAN 0.  FOUND 0 IN SOLUTION GROUP 1."}},
        NamError{"long_name",
                 kTiming + "BEGIN MODELS\n GWF6 f.nam ABCDEFGHIJKLMNOPQ\nEND MODELS\n" + kNoExg + kGroup,
                 {"ERROR. INVALID MODEL NAME: ABCDEFGHIJKLMNOPQ", "NAME LENGTH OF 17 EXCEEDS MAXIMUM LENGTH OF 16"}},
        NamError{"name_with_blank",
                 kTiming + "BEGIN MODELS\n GWF6 f.nam 'A B'\nEND MODELS\n" + kNoExg + kGroup,
                 {"ERROR. INVALID MODEL NAME: A B", "MODEL NAME CANNOT HAVE SPACES WITHIN IT."}},
        NamError{"missing_name",
                 kTiming + "BEGIN MODELS\n GWF6 f.nam\nEND MODELS\n" + kNoExg + kGroup,
                 {"MODEL NAME IS MISSING."}},
        NamError{"duplicate_name",
                 kTiming + "BEGIN MODELS\n GWF6 f.nam FLOW\n GWF6 g.nam flow\nEND MODELS\n" + kNoExg + kGroup,
                 {"ERROR. INVALID MODEL NAME: FLOW", "MODEL NAME IS ALREADY USED BY MODEL 1."}},
        NamError{"unknown_model_type",
                 kTiming + "BEGIN MODELS\n GWX6 f.nam FLOW\nEND MODELS\n" + kNoExg + kGroup,
                 {"****ERROR. UNKNOWN SIMULATION MODEL: GWX6"}},
        NamError{"transport_exchange",
                 kTiming +
                     "BEGIN MODELS\n GWF6 f.nam FLOW\n GWT6 t.nam TRAN\nEND MODELS\n"
                     "BEGIN EXCHANGES\n GWF6-GWT6 x.exg FLOW TRAN\nEND EXCHANGES\n" +
                     kGroup,
                 {"****ERROR. UNKNOWN SIMULATION EXCHANGES: GWF6-GWT6"}},
        NamError{"missing_exchanges",
                 kTiming + kModels + kGroup,
                 {"Error: Required block \"EXCHANGES\" not found. Found block \"SOLUTIONGROUP\" instead."}},
        NamError{"exchange_unknown_model",
                 kTiming + kModels + "BEGIN EXCHANGES\n GWF6-GWF6 x.exg FLOW NONE\nEND EXCHANGES\n" + kGroup,
                 {"Error in simulation control file.  Could not find model: NONE",
                  "MODELS OF THE SIMULATION NAME FILE: FLOW."}},
        NamError{"exchange_same_model",
                 kTiming + kModels + "BEGIN EXCHANGES\n GWF6-GWF6 x.exg FLOW flow\nEND EXCHANGES\n" + kGroup,
                 {"****ERROR. GWF6-GWF6 EXCHANGE 1 CONNECTS MODEL FLOW WITH ITSELF."}},
        NamError{"exchange_wrong_type",
                 kTiming +
                     "BEGIN MODELS\n GWF6 f.nam FLOW\n GWT6 t.nam TRAN\nEND MODELS\n"
                     "BEGIN EXCHANGES\n GWF6-GWF6 x.exg FLOW TRAN\nEND EXCHANGES\n" +
                     kGroup,
                 {"****ERROR. GWF6-GWF6 EXCHANGE 1 NEEDS A GWF6 MODEL AND A GWF6 MODEL.  FOUND GWF6 MODEL FLOW AND "
                  "GWT6 MODEL TRAN."}},
        NamError{"model_in_two_solutions",
                 kTiming + kModels + kNoExg +
                     "BEGIN SOLUTIONGROUP 1\n IMS6 sim.ims FLOW\n IMS6 sim2.ims FLOW\nEND SOLUTIONGROUP\n",
                 {"ERROR. MODEL FLOW IS ALREADY IN SOLUTION 1. A MODEL CAN BE IN ONE SOLUTION ONLY."}},
        NamError{"invalid_model_in_solution",
                 kTiming + kModels + kNoExg + "BEGIN SOLUTIONGROUP 1\n IMS6 sim.ims FLOW NONE\nEND SOLUTIONGROUP\n",
                 {"Error.  Invalid modelname: NONE", "MODELS OF THE SIMULATION NAME FILE: FLOW."}},
        NamError{"unknown_group_entry",
                 kTiming + kModels + kNoExg + "BEGIN SOLUTIONGROUP 1\n SMS6 sim.ims FLOW\nEND SOLUTIONGROUP\n",
                 {"****ERROR. UNKNOWN SOLUTIONGROUP ENTRY: SMS6"}},
        NamError{"group_without_solution",
                 kTiming + kModels + kNoExg + "BEGIN SOLUTIONGROUP 1\n MXITER 1\nEND SOLUTIONGROUP\n",
                 {"ERROR. THERE ARE NO SOLUTIONS FOR SOLUTION GROUP 1"}},
        NamError{"no_groups", kTiming + kModels + kNoExg, {"ERROR.  THERE ARE NO SOLUTION GROUPS."}},
        NamError{"group_without_number",
                 kTiming + kModels + kNoExg + "BEGIN SOLUTIONGROUP\n IMS6 sim.ims FLOW\nEND SOLUTIONGROUP\n",
                 {"Could not read variable of type INTEGER"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Other cases use GWT6 as a known model type. Its entry is taken out of the factory table here, so
// the same line has to end as an input error that names the file.
TEST_F(RunDriver, TransportModelLineIsAnInputErrorUntilTransportExists) {
  sim_factories().models.erase("GWT6");
  dir.write("qvsim.nam", kTiming + "BEGIN MODELS\n GWF6 f.nam FLOW\n GWT6 t.nam TRAN\nEND MODELS\n" + kNoExg + kGroup);
  dir.write("sim.tdis", tdis_file("  1.0 1 1.0\n", 1));
  ASSERT_EQ(run(), 2);
  EXPECT_TRUE(has("****ERROR. UNKNOWN SIMULATION MODEL: GWT6"));
  EXPECT_TRUE(has("ERROR OCCURRED WHILE READING FILE 'qvsim.nam'"));
}

// One error text is expected, and the name follows the same rules as in NamError.
struct TdisError {
  const char* name;
  std::string tdis;
  std::string error;
};

class RunDriverTdisError : public RunDriver, public ::testing::WithParamInterface<TdisError> {};

// The name file is valid, so the report must point to sim.tdis, the file it refers to.
TEST_P(RunDriverTdisError, EndsNamingTheTdisFile) {
  dir.write("qvsim.nam", kNam1);
  dir.write("sim.tdis", GetParam().tdis);
  // Written for each case so that the faulty ATS6 lines fail because of their wording and not
  // because the file is absent.
  dir.write("sim.ats", kAts);
  ASSERT_EQ(run(), 2) << screen;
  EXPECT_TRUE(stored(GetParam().error)) << screen;
  EXPECT_TRUE(has("ERROR OCCURRED WHILE READING FILE 'sim.tdis'")) << screen;
}

// A period of length zero is an error here because it is the only one and the total time becomes
// 0; next to longer periods it is accepted. In short_perioddata the block has one line where NPER
// asks for two. Both faulty ATS6 lines, without the keyword FILEIN and without a file name, give
// the same message.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunDriverTdisError,
    ::testing::Values(
        TdisError{"nstp_zero", tdis_file("  1.0 1 1.0\n  1.0 0 1.0\n", 2),
                  "NUMBER OF TIME STEPS LESS THAN ONE  FOR STRESS PERIOD 2"},
        TdisError{"nper_zero", tdis_file("", 0), "****ERROR. NPER MUST BE GREATER THAN 0.  FOUND 0"},
        TdisError{"all_zero", tdis_file("  0.0 1 1.0\n", 1), "TOTAL SIMULATION TIME IS ZERO."},
        TdisError{"unknown_unit", tdis_file("  1.0 1 1.0\n", 1, " TIME_UNITS weeks\n"),
                  "****ERROR. UNKNOWN TIME_UNITS: WEEKS"},
        TdisError{"unknown_option", tdis_file("  1.0 1 1.0\n", 1, " FAST\n"), "****ERROR. UNKNOWN TDIS OPTION: FAST"},
        TdisError{"ats_without_filein", tdis_file("  1.0 1 1.0\n", 1, " ATS6 FILE sim.ats\n"),
                  "ATS6 keyword must be followed by \"FILEIN\" then by filename."},
        TdisError{"ats_without_file_name", tdis_file("  1.0 1 1.0\n", 1, " ATS6 FILEIN\n"),
                  "ATS6 keyword must be followed by \"FILEIN\" then by filename."},
        TdisError{"no_dimensions", "BEGIN OPTIONS\nEND OPTIONS\n", "ERROR.  REQUIRED DIMENSIONS BLOCK NOT FOUND."},
        TdisError{"short_perioddata", tdis_file("  1.0 1 1.0\n", 2),
                  "ERROR.  PERIODDATA BLOCK HAS 1 LINE BUT NPER IS 2."},
        TdisError{"bad_number", tdis_file("  one 1 1.0\n", 1), "Error converting \"one\" to a real number"}),
    [](const auto& info) { return std::string(info.param.name); });

// The negative minimum stands in sim.ats, which is read through sim.tdis. The report must name the
// inner file and not the one that refers to it, and the text gives the record number as well.
TEST_F(RunDriver, AtsInputErrorsNameTheAtsFile) {
  dir.write("qvsim.nam", kNam1);
  dir.write("sim.tdis", tdis_file("  2.0 1 1.0\n", 1, "  ATS6 FILEIN sim.ats\n"));
  dir.write(
      "sim.ats",
      "BEGIN DIMENSIONS\n MAXATS 1\nEND DIMENSIONS\nBEGIN PERIODDATA\n 1 1.0 -0.3 10.0 2.0 2.0\nEND PERIODDATA\n");
  ASSERT_EQ(run(), 2) << screen;
  EXPECT_TRUE(stored("DTMIN MUST BE > ZERO.  FOUND  -0.3000000     FOR ATS PERIODDATA RECORD 1")) << screen;
  EXPECT_TRUE(has("ERROR OCCURRED WHILE READING FILE 'sim.ats'"));
}

}  // namespace
}  // namespace qv
