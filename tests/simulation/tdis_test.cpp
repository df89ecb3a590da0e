/*
 * Tests the division of simulation time into stress periods and steps, along with its input checks
 * and printed output. Most tests fill the time state directly through make_tdis, while TdisFile
 * goes through the reader tdis_cr. Time advances by a fixed pair of calls: tdis_set_counters moves
 * the period and step numbers, then tdis_set_timestep sets the step length and the elapsed times.
 * run_steps repeats that pair and keeps a snapshot after each one. Tests of printed text compare
 * whole lines, blanks included.
 */
#include "simulation/tdis.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "test_support.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

// One stress period: its length, number of steps and the factor from one step length to the next.
// {7.0, 3, 2.0} gives steps of 1, 2 and 4.
struct Period {
  double perlen;
  int nstp;
  double tsmult;
};

struct Step {
  int kper, kstp;
  double delt, pertim, totim;
  bool endofperiod;
};

// Registers the time state for the periods, as the TDIS6 reader leaves it.
void make_tdis(const std::vector<Period>& periods) {
  // The order matters: the scalars hold NPER, and NPER must be set before tdis_allocate_arrays,
  // which is given no size of its own.
  tdis_allocate_scalars();
  auto& t = tdis();
  *t.NPER = static_cast<int>(periods.size());
  tdis_allocate_arrays();
  // The time arrays count periods from 1 and the vector from 0, hence k - 1.
  for (int k = 1; k <= *t.NPER; ++k) {
    const Period& p = periods[static_cast<std::size_t>(k - 1)];
    t.PERLEN(k) = p.perlen;
    t.NSTP(k) = p.nstp;
    t.TSMULT(k) = p.tsmult;
    *t.TOTALSIMTIME += p.perlen;
  }
}

// Runs until TOTIM reaches TOTALSIMTIME. The cap of 1000 steps ends the loop if the time ever
// stops advancing, so a test fails instead of hanging.
std::vector<Step> run_steps() {
  auto& t = tdis();
  std::vector<Step> steps;
  while (*t.TOTALSIMTIME > *t.TOTIM && steps.size() < 1000) {
    tdis_set_counters();
    tdis_set_timestep();
    steps.push_back({*t.KPER, *t.KSTP, *t.DELT, *t.PERTIM, *t.TOTIM, *t.ENDOFPERIOD});
  }
  return steps;
}

class Tdis : public test::CleanRun {};

// The first step is 7 * (2 - 1) / (2^3 - 1) = 1, then 2 and 4. The end times are compared exactly,
// because a rounding remainder would leave TOTIM short of the total and cause another step.
TEST_F(Tdis, GeometricStepsEndThePeriodExactly) {
  make_tdis({{7.0, 3, 2.0}});
  const auto steps = run_steps();
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_DOUBLE_EQ(steps[0].delt, 1.0);
  EXPECT_DOUBLE_EQ(steps[1].delt, 2.0);
  EXPECT_DOUBLE_EQ(steps[2].delt, 4.0);
  EXPECT_EQ(steps[2].totim, 7.0);
  EXPECT_EQ(steps[2].pertim, 7.0);
  EXPECT_TRUE(*tdis().ENDOFSIMULATION);
  EXPECT_FALSE(steps[1].endofperiod);
}

TEST_F(Tdis, EqualStepsAndSeveralPeriods) {
  make_tdis({{10.0, 3, 1.0}, {5.0, 2, 1.0}, {0.0, 1, 1.0}});
  const auto steps = run_steps();
  // The trailing period of length 0 is never entered: the time is used up before it.
  ASSERT_EQ(steps.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(test::near(10.0 / 3.0, steps[static_cast<std::size_t>(i)].delt, 0, 1e-15));
  EXPECT_EQ(steps[2].pertim, 10.0);
  EXPECT_EQ(steps[3].kper, 2);
  EXPECT_EQ(steps[3].kstp, 1);
  // PERTIM starts again in each period: 5.0 over 2 steps is 2.5 after the first, while TOTIM goes
  // on from 10.
  EXPECT_EQ(steps[3].pertim, 2.5);
  EXPECT_EQ(steps[4].totim, 15.0);
  // Still false, because the run stopped in period 2 and the last period is number 3.
  EXPECT_FALSE(*tdis().ENDOFSIMULATION);
}

// ENDOFPERIOD decides what the next tdis_set_counters does. When true, as it is before the first
// step, the call goes to step 1 of the next period and sets READNEWDATA; when false, it only
// raises KSTP. Two steps of 2.0 fill the first period, so the third call enters period 2.
TEST_F(Tdis, CountersMoveBeforeTheStepLength) {
  make_tdis({{4.0, 2, 1.0}, {6.0, 1, 1.0}});
  auto& t = tdis();
  tdis_set_counters();
  EXPECT_EQ(*t.KPER, 1);
  EXPECT_EQ(*t.KSTP, 1);
  EXPECT_TRUE(*t.READNEWDATA);
  EXPECT_EQ(*t.DELT, 0.0);
  EXPECT_TRUE(*t.ENDOFPERIOD);
  tdis_set_timestep();
  EXPECT_FALSE(*t.ENDOFPERIOD);
  tdis_set_counters();
  EXPECT_FALSE(*t.READNEWDATA);
  EXPECT_EQ(*t.KSTP, 2);
  tdis_set_timestep();
  EXPECT_TRUE(*t.ENDOFPERIOD);
  tdis_set_counters();
  EXPECT_EQ(*t.KPER, 2);
  EXPECT_EQ(*t.KSTP, 1);
  EXPECT_TRUE(*t.READNEWDATA);
  EXPECT_EQ(*t.DELT, 2.0);  // still the previous step's until the step length is set
}

TEST_F(Tdis, SteepSeriesOfManyStepsStaysFinite) {
  // 1.5^5000 is far beyond a double: the first step must come out tiny, not as a division
  // of infinities.
  const double d = tdis_first_delt(1.0, 5000, 1.5);
  // A NaN would fail this comparison too. Zero is accepted, since the exact value, about 0.5 /
  // 1.5^5000, is smaller than the smallest double.
  EXPECT_GE(d, 0.0);
  EXPECT_LT(d, 1e-300);
}

// The casts choose the overload, as a bare nullptr would fit both pointer types.
TEST(TdisValue, ZeroUntilAllocatedThenTheValue) {
  EXPECT_EQ(tdis_value(static_cast<const int*>(nullptr)), 0);
  EXPECT_EQ(tdis_value(static_cast<const double*>(nullptr)), 0.0);
  const int kper = -3;
  const double delt = 2.5e-7;
  EXPECT_EQ(tdis_value(&kper), -3);
  EXPECT_EQ(tdis_value(&delt), 2.5e-7);
}

// errors holds the complete expected list in order; an empty one means the periods are accepted.
struct CheckCase {
  const char* name;
  std::vector<Period> periods;
  std::vector<std::string> errors;
};

class TdisCheck : public test::CleanRun, public ::testing::WithParamInterface<CheckCase> {};

// The whole lists are compared, so an extra, missing or reordered message fails the case. Stored
// messages are numbered from 1.
TEST_P(TdisCheck, ReportsEveryBadPeriod) {
  const CheckCase& c = GetParam();
  test::ScreenCapture screen;
  sim_init_messages();
  make_tdis(c.periods);
  tdis_check_perioddata();
  std::vector<std::string> got;
  for (int k = 1; k <= sim_count_errors(); ++k) got.push_back(sim_messages().sim_errors.text(k));
  EXPECT_EQ(got, c.errors);
}

// Zero-length periods pass as long as the total time is above zero, and they do not shift the
// period numbers in later messages. In small_after_many_steps, 100.0 + 1e-15 rounds to 100.0 in a
// double and still no error is expected, so the check cannot be replaced by a plain comparison
// with the summed period lengths. The case names become test names, so they must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TdisCheck,
    ::testing::Values(
        CheckCase{"valid", {{1.0, 1, 1.0}, {10.0, 5, 1.2}}, {}},
        CheckCase{"zero_length_among_others", {{0.0, 1, 1.0}, {10.0, 5, 1.2}}, {}},
        CheckCase{"later_nstp_zero",
                  {{1.0, 1, 1.0}, {2.0, 0, 1.0}},
                  {"NUMBER OF TIME STEPS LESS THAN ONE  FOR STRESS PERIOD 2"}},
        CheckCase{"after_zero_length_period",
                  {{0.0, 1, 1.0}, {1.0, 1, -1.0}, {-3.0, 2, 1.0}},
                  {"TSMULT MUST BE GREATER THAN 0.0  FOR STRESS PERIOD 2",
                   "PERLEN CANNOT BE LESS THAN 0.0  FOR STRESS PERIOD 3"}},
        CheckCase{"all_zero",
                  {{0.0, 1, 1.0}, {0.0, 3, 1.0}},
                  {"TOTAL SIMULATION TIME IS ZERO. AT LEAST ONE STRESS PERIOD MUST HAVE A PERLEN GREATER THAN 0.0"}},
        CheckCase{"small_after_many_steps", {{100.0, 100, 1.0}, {1e-15, 1, 1.0}}, {}},
        CheckCase{"too_small",
                  {{1.0, 1, 1.0}, {1e-20, 1, 1.0}},
                  {"TIME STEP LENGTH OF 1E-20 IS TOO SMALL IN PERIOD 2 AND TIME STEP 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Opens a listing file on a unit for the duration of a test.
struct Listing {
  test::TempDir dir;
  int unit = 1500;
  Listing() { unit_open(unit, "out.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE"); }
  // Closing the unit first completes the file. Nothing can be written to the unit afterwards, so
  // call this last.
  std::vector<std::string> lines() {
    unit_close(unit);
    return test::split_lines(dir.read("out.lst"));
  }
};

// ITMUNI 4 makes the step of 1.0 one day: 86400 seconds, 1440 minutes, 24 hours and 1 / 365.25 =
// 2.73785E-03 years.
TEST_F(Tdis, TimeSummaryInDays) {
  Listing out;
  make_tdis({{10.0, 10, 1.0}});
  *tdis().ITMUNI = 4;
  tdis_set_counters();
  tdis_set_timestep();
  tdis_ot(out.unit);
  const auto l = out.lines();
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[3], "         TIME SUMMARY AT END OF TIME STEP    1 IN STRESS PERIOD    1");
  EXPECT_EQ(l[4], "                    SECONDS     MINUTES      HOURS       DAYS        YEARS");
  EXPECT_EQ(l[5], "                    " + std::string(59, '-'));
  EXPECT_EQ(l[6], "   TIME STEP LENGTH  86400.      1440.0      24.000      1.0000     2.73785E-03");
  EXPECT_EQ(l[9], "");
}

// ITMUNI keeps its value from allocation here. The summary then has one unconverted value per line
// and 7 lines in place of 10. After the first step the total time equals the step length.
TEST_F(Tdis, TimeSummaryWithoutTimeUnit) {
  Listing out;
  make_tdis({{10.0, 10, 1.0}});
  tdis_set_counters();
  tdis_set_timestep();
  tdis_ot(out.unit);
  const auto l = out.lines();
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[4], "                          TIME STEP LENGTH =    1.00000    ");
  EXPECT_EQ(l[6], "                     TOTAL SIMULATION TIME =    1.00000    ");
}

TEST_F(Tdis, PeriodHeaderAndProgressLine) {
  test::ScreenCapture screen;
  Listing out;
  // Must be set before the counters move, because the progress line and the period heading go to
  // this unit.
  simvars().sim_listing_unit = out.unit;
  make_tdis({{7.0, 3, 2.0}});
  tdis_set_counters();
  tdis_set_timestep();
  const auto l = out.lines();
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[8], std::string(28, ' ') + "INITIAL TIME STEP SIZE =   1.000000    ");
  EXPECT_EQ(l[1], "    Solving:  Stress period:     1    Time step:     1");
  EXPECT_EQ(l[3], "1");
  EXPECT_EQ(l[4], std::string(28, ' ') + "STRESS PERIOD NO. 1, LENGTH =   7.000000    ");
  EXPECT_EQ(l[5], std::string(28, ' ') + std::string(47, '-'));
  EXPECT_EQ(l[6], std::string(28, ' ') + "NUMBER OF TIME STEPS = 3");
  EXPECT_EQ(l[7], std::string(28, ' ') + "MULTIPLIER FOR DELT =     2.000");
  // The screen gets just the progress line; the period heading appears in the listing alone.
  EXPECT_EQ(screen.str(), "    Solving:  Stress period:     1    Time step:     1\n");
}

// Mode 0 changes the wording to "Validating", and screen level 0 keeps the line off the screen.
// Period 1 has a single step, so the second tdis_set_counters enters period 2, and only that line
// is captured.
TEST_F(Tdis, ValidateProgressLineAndSummaryLevel) {
  test::ScreenCapture screen;
  make_tdis({{1.0, 1, 1.0}, {1.0, 1, 1.0}});
  simvars().sim_mode = 0;
  simvars().screen_level = 0;
  tdis_set_counters();
  EXPECT_EQ(screen.str(), "");
  simvars().screen_level = 1;
  tdis_set_timestep();
  tdis_set_counters();
  EXPECT_EQ(screen.str(), " Validating:  Stress period:     2    Time step:     1\n");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Runs the reader on a small file with two fixed periods; the tests vary only the options block.
class TdisFile : public test::CleanRun {
 protected:
  test::TempDir dir;
  // options is placed in front of the dimensions block and may be empty. The state is reset first,
  // so a test can call this twice without the second run seeing values of the first.
  std::vector<std::string> read(const std::string& options) {
    run_state_reset();
    dir.write(
        "t.tdis",
        options +
            "BEGIN DIMENSIONS\n NPER 2\nEND DIMENSIONS\nBEGIN PERIODDATA\n 1.0 1 1.0\n 1e8 4 1.5\nEND PERIODDATA\n");
    simvars().sim_listing_unit = 1400;
    unit_open(1400, "sim.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE");
    tdis_cr("t.tdis");
    unit_close(1400);
    return test::split_lines(dir.read("sim.lst"));
  }
  // Counts lines equal to s in full. Leading and trailing blanks matter, and a count of 0 shows
  // that a line is absent.
  static int count(const std::vector<std::string>& l, const std::string& s) {
    return static_cast<int>(std::count(l.begin(), l.end(), s));
  }
};

// Without an options block the unit is undefined and ITMUNI is 0. The length 1e8 is echoed in
// exponent form, unlike 1.0, and the total of 1e8 + 1.0 is exact in a double.
TEST_F(TdisFile, EchoWithoutOptions) {
  const auto l = read("");
  EXPECT_EQ(count(l, "    SIMULATION TIME UNIT IS UNDEFINED"), 1);
  EXPECT_EQ(count(l, "    2 STRESS PERIOD(S) IN SIMULATION"), 1);
  EXPECT_EQ(count(l, "        1         1.000000          1                    1.000"), 1);
  EXPECT_EQ(count(l, "        2        1.0000000E+08      4                    1.500"), 1);
  EXPECT_EQ(count(l, " END OF TDIS PERIODDATA"), 1);
  EXPECT_EQ(*tdis().TOTALSIMTIME, 1e8 + 1.0);
  EXPECT_EQ(*tdis().ITMUNI, 0);
}

// A unit given as undefined must be echoed once, not a second time as the default. The run with
// days must not print the undefined line at all.
TEST_F(TdisFile, OptionsAreEchoedOnce) {
  const auto l = read("BEGIN OPTIONS\n TIME_UNITS undefined\n START_DATE_TIME 2024-01-01T00:00\nEND OPTIONS\n");
  EXPECT_EQ(count(l, "    SIMULATION TIME UNIT IS UNDEFINED"), 1);
  EXPECT_EQ(count(l, " PROCESSING TDIS OPTIONS"), 1);
  EXPECT_EQ(count(l, "    SIMULATION STARTING DATE AND TIME IS 2024-01-01T00:00              "), 1);
  const auto d = read("BEGIN OPTIONS\n TIME_UNITS days\nEND OPTIONS\n");
  EXPECT_EQ(count(d, "    SIMULATION TIME UNIT IS DAYS"), 1);
  EXPECT_EQ(count(d, "    SIMULATION TIME UNIT IS UNDEFINED"), 0);
}

}  // namespace
}  // namespace qv
