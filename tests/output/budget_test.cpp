/*
 * Checks budget tables from the entered rates through to the printed characters and the stored
 * amounts. A table is created with budget_cr, sized with budget_df and then filled in the order of
 * its entries, with budget_reset opening each step; budget_ot prints it and budget_da releases it,
 * along with any warning on its balance. The step serial, retry count and time step come from the
 * shared simctl() and tdis() state, so tests that raise the retry count put it back to 0. The
 * value format and the split of signed flows are also tested on their own, without a table.
 */
#include "output/budget.hpp"

#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/input_fixture.hpp"

namespace qv {
namespace {

// Remembers how much of the listing a test has already looked at, so that a comparison sees just
// the lines of the latest print. The listing must only grow during a test, because seen_ is used
// as an offset into it.
class BudgetTest : public test::InputFixture {
 protected:
  // The listing lines written since the last call.
  std::vector<std::string> take_listing() {
    auto all = listing();
    std::vector<std::string> out(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return out;
  }
  std::size_t seen_ = 0;
};

// The expected narrow table, with its leading and trailing blank lines. Rates and cumulative
// volumes agree because the step length is 1. The total of 1.0E+12 hides the 123456.05 added by
// the small entries, and 100 * (in - out) / ((in + out) / 2) is -200 when the outflow dwarfs the
// inflow.
const std::vector<std::string> kA = {
    "",
    "",
    "  VOLUME BUDGET FOR ENTIRE MODEL AT END OF TIME STEP    3, STRESS PERIOD   2",
    "  ------------------------------------------------------------------------------",
    "",
    "     CUMULATIVE VOLUME      L**3       RATES FOR THIS TIME STEP      L**3/T",
    "     ------------------                 ------------------------",
    "",
    "           IN:                                      IN:",
    "           ---                                      ---",
    "             STORAGE =       5.0000E-02               STORAGE =       5.0000E-02",
    "                 WEL =      123456.0000                   WEL =      123456.0000",
    "                 RCH =       1.0000E+12                   RCH =       1.0000E+12",
    "                 CHD =           0.0000                   CHD =           0.0000",
    "",
    "            TOTAL IN =       1.0000E+12              TOTAL IN =       1.0000E+12",
    "",
    "          OUT:                                     OUT:",
    "          ----                                     ----",
    "             STORAGE =           0.0000               STORAGE =           0.0000",
    "                 WEL =           0.0000                   WEL =           0.0000",
    "                 RCH =           0.0000                   RCH =           0.0000",
    "                 CHD =      1.0000E+150                   CHD =      1.0000E+150",
    "",
    "           TOTAL OUT =      1.0000E+150             TOTAL OUT =      1.0000E+150",
    "",
    "            IN - OUT =     -1.0000E+150              IN - OUT =     -1.0000E+150",
    "",
    " PERCENT DISCREPANCY =        -200.00     PERCENT DISCREPANCY =        -200.00",
    "",
};
// The expected wide table, with a package column on the entry rows. The step length of 2 doubles
// the rate 5.0E+11 to a cumulative 1.0E+12, which passes the limit for fixed notation, so one row
// shows both notations. An entry without a label still gets its label column filled with blanks,
// and those trailing blanks count in the comparison.
const std::vector<std::string> kB = {
    "",
    "",
    "  MASS BUDGET FOR LAKE 1 AT END OF TIME STEP    1, STRESS PERIOD   1",
    "  ---------------------------------------------------------------------------------------------------",
    "",
    "     CUMULATIVE MASS      M       RATES FOR THIS TIME STEP      M/T          PACKAGE NAME    ",
    "     ------------------                 ------------------------                     ----------------",
    "",
    "           IN:                                      IN:",
    "           ---                                      ---",
    "                 WEL =       1.0000E+12                   WEL =500000000000.0000     WEL-1           ",
    "                 DRN =           0.0000                   DRN =           0.0000                     ",
    "",
    "            TOTAL IN =       1.0000E+12              TOTAL IN =500000000000.0000",
    "",
    "          OUT:                                     OUT:",
    "          ----                                     ----",
    "                 WEL =           0.0000                   WEL =           0.0000     WEL-1           ",
    "                 DRN =           0.0000                   DRN =           0.0000                     ",
    "",
    "           TOTAL OUT =           0.0000             TOTAL OUT =           0.0000",
    "",
    "            IN - OUT =       1.0000E+12              IN - OUT =       5.0000E+11",
    "",
    " PERCENT DISCREPANCY =         200.00     PERCENT DISCREPANCY =         200.00",
    "",
};

TEST_F(BudgetTest, NarrowTableToTheCharacter) {
  BudgetType b;
  budget_cr(b, "GWF");
  // Space for two entries is asked for and four are added, so this table also prints correctly
  // after growing twice.
  b.budget_df(2);
  b.budget_reset();
  b.budget_add_single(0.05, 0.0, 1.0, "STORAGE");
  b.budget_add_single(123456.0, 0.0, 1.0, "WEL");
  b.budget_add_single(1.0e12, 0.0, 1.0, "RCH");
  b.budget_add_single(0.0, 1.0e150, 1.0, "CHD");
  b.budget_ot(3, 2, LST);
  EXPECT_EQ(take_listing(), kA);
  EXPECT_DOUBLE_EQ(b.rate_discrepancy, -200.0);
  // Printing is what fixes the entry names: from here on, an entry added at the same position must
  // carry the same name.
  EXPECT_TRUE(b.names_fixed);
}

// The net value 5.0E+11 prints in scientific notation although the same number as a rate prints in
// fixed notation. IN - OUT can be negative, and a minus sign before 12 digits, the point and 4
// decimals would take 18 characters where the column has 17.
TEST_F(BudgetTest, WideTableWithLabelsAndNetValueInScientificNotation) {
  BudgetType b;
  budget_cr(b, "LAK");
  b.budget_df(2, "MASS", "M", std::nullopt, "LAKE 1");
  b.budget_reset();
  // The std::nullopt fills the place of the optional suppression flag, so that the package label
  // can follow it.
  b.budget_add_single(5.0e11, 0.0, 2.0, "WEL", std::nullopt, "WEL-1");
  b.budget_add_single(0.0, 0.0, 2.0, "DRN");
  b.budget_ot(1, 1, LST);
  EXPECT_EQ(take_listing(), kB);
  EXPECT_DOUBLE_EQ(b.rate_discrepancy, 200.0);
}

// One value, the upper limit for fixed notation and the expected text without its padding. The
// lower limit is 0.1 in all cases.
struct FormatCase {
  double value;
  double upper;
  const char* text;
};

class BudgetFormatTest : public ::testing::TestWithParam<FormatCase> {};

// The width is checked before trimming, since a value of another length would shift the columns to
// its right. 0.05 is below the lower limit of 0.1 and becomes 5.0000E-02, while 0.1 itself stays
// fixed, and so does zero. With the smaller upper limit, -5.0E+10 still fits exactly: a sign, 11
// digits, the point and 4 decimals make 17.
TEST_P(BudgetFormatTest, SeventeenCharacters) {
  const auto& c = GetParam();
  const std::string s = budget_format_value(c.value, c.upper, 0.1);
  EXPECT_EQ(s.size(), 17u);
  EXPECT_EQ(trim(s), c.text) << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Values, BudgetFormatTest,
    ::testing::Values(FormatCase{0.05, 9.99999e11, "5.0000E-02"}, FormatCase{0.1, 9.99999e11, "0.1000"},
                      FormatCase{123456.0, 9.99999e11, "123456.0000"}, FormatCase{0.0, 9.99999e11, "0.0000"},
                      FormatCase{-2.5, 9.99999e11, "-2.5000"}, FormatCase{1.0e12, 9.99999e11, "1.0000E+12"},
                      FormatCase{1.0e150, 9.99999e11, "1.0000E+150"}, FormatCase{1.0e-150, 9.99999e11, "1.0000E-150"},
                      FormatCase{-1.0e-150, 9.99999e11, "-1.0000E-150"},
                      FormatCase{5.0e11, 9.99999e11, "500000000000.0000"}, FormatCase{5.0e11, 9.99999e10, "5.0000E+11"},
                      FormatCase{-5.0e10, 9.99999e10, "-50000000000.0000"}));

// The text keeps its padding to 15 characters, as it is pasted into the expected line.
struct PercentCase {
  double in, out;
  double percent;
  const char* text;
};

// Takes its parameter through WithParamInterface and not TestWithParam, because BudgetTest already
// brings the test base class and a second copy would make it ambiguous.
class BudgetPercentTest : public BudgetTest, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(BudgetPercentTest, DiscrepancyLine) {
  const auto& c = GetParam();
  BudgetType b;
  budget_cr(b, "X");
  b.budget_df(1);
  b.budget_reset();
  b.budget_add_single(c.in, c.out, 1.0, "WEL");
  b.budget_ot(1, 1, LST);
  const auto lines = take_listing();
  ASSERT_GE(lines.size(), 2u);
  // The discrepancy is the second line from the end, as the table closes with a blank line. Both
  // columns show the same text because one step of length 1 makes the cumulative amounts equal to
  // the rates. For in 3 and out 1 it is 100 * 2 / 2 = 100; with no flow at all it is 0 and not a
  // division by zero.
  EXPECT_EQ(lines[lines.size() - 2],
            std::string(" PERCENT DISCREPANCY =") + c.text + "     PERCENT DISCREPANCY =" + c.text);
  EXPECT_DOUBLE_EQ(b.rate_discrepancy, c.percent);
}

INSTANTIATE_TEST_SUITE_P(Cases, BudgetPercentTest,
                         ::testing::Values(PercentCase{10.0, 10.0, 0.0, "           0.00"},
                                           PercentCase{10.0, 0.0, 200.0, "         200.00"},
                                           PercentCase{0.0, 0.0, 0.0, "           0.00"},
                                           PercentCase{3.0, 1.0, 100.0, "         100.00"}));

TEST_F(BudgetTest, NoEntriesPrintsNothing) {
  BudgetType b;
  budget_cr(b, "X");
  b.budget_df(3);
  b.budget_reset();
  // A leftover value is planted so that the check below proves budget_ot sets the discrepancy to 0
  // even when it has nothing to print. The names stay open, because no table was printed.
  b.rate_discrepancy = 7.0;
  b.budget_ot(1, 1, LST);
  EXPECT_TRUE(take_listing().empty());
  EXPECT_EQ(b.rate_discrepancy, 0.0);
  EXPECT_FALSE(b.names_fixed);
}

TEST_F(BudgetTest, CumulativeAmountsGrowOverStepsUnlessSuppressed) {
  BudgetType b;
  budget_cr(b, "X");
  b.budget_df(2);
  for (int step = 0; step < 3; ++step) {
    b.budget_reset();
    b.budget_add_single(2.0, 1.0, 0.5, "WEL");
    // The trailing 1 suppresses the cumulative amounts of this entry: its rates 4 and 3 are
    // stored, but its cumulative columns stay 0. WEL has no such flag and gathers 3 * 2.0 * 0.5 =
    // 3.0 in and 3 * 1.0 * 0.5 = 1.5 out.
    b.budget_add_single(4.0, 3.0, 0.5, "RIV", 1);
  }
  EXPECT_DOUBLE_EQ(b.cumulative_in(1), 3.0);
  EXPECT_DOUBLE_EQ(b.cumulative_out(1), 1.5);
  EXPECT_DOUBLE_EQ(b.cumulative_in(2), 0.0);
  EXPECT_DOUBLE_EQ(b.cumulative_out(2), 0.0);
  EXPECT_DOUBLE_EQ(b.rate_in(2), 4.0);
  EXPECT_DOUBLE_EQ(b.rate_out(2), 3.0);
  // A reset clears the rates of the last step and leaves the cumulative amounts alone.
  b.budget_reset();
  EXPECT_EQ(b.rate_in(1), 0.0);
  EXPECT_EQ(b.rate_out(2), 0.0);
  EXPECT_DOUBLE_EQ(b.cumulative_in(1), 3.0);
}

// A step tried three times: only the attempt that stands adds to the cumulative amounts, also
// for an entry the first failed attempt added first.
TEST_F(BudgetTest, RepeatedAttemptOfAStepStartsFromTheStepsCumulativeAmounts) {
  BudgetType b;
  budget_cr(b, "X");
  b.budget_df(1);
  // An attempt is recognised as a repeat by its unchanged step serial and raised retry count, so
  // both must be set before budget_reset, which is where the cumulative amounts go back to those
  // at the start of the step.
  auto attempt = [&](long long step, int retry, double delt) {
    simctl().step_serial = step;
    simctl().retry_count = retry;
    b.budget_reset();
    b.budget_add_single(2.0, 1.0, delt, "WEL");
    if (step >= 2) b.budget_add_single(4.0, 0.0, delt, "RIV");
  };
  attempt(1, 0, 1.0);
  attempt(2, 0, 10.0);
  attempt(2, 1, 2.0);
  attempt(2, 2, 0.4);
  // Step 1 gives 2.0 * 1.0 and the last attempt of step 2 gives 2.0 * 0.4, together 2.8. The
  // attempts with lengths 10 and 2 leave no trace. RIV first appears in step 2, so it goes back to
  // 0 before each retry and ends at 4.0 * 0.4 = 1.6.
  EXPECT_DOUBLE_EQ(b.cumulative_in(1), 2.0 * 1.4);
  EXPECT_DOUBLE_EQ(b.cumulative_out(1), 1.4);
  EXPECT_DOUBLE_EQ(b.cumulative_in(2), 4.0 * 0.4);
  // The next step goes on from the attempt that stood.
  attempt(3, 0, 1.0);
  EXPECT_DOUBLE_EQ(b.cumulative_in(1), 2.0 * 2.4);
  simctl().retry_count = 0;
}

// The capacity goes from 1 to 2 and then straight to 5 for the three entries added together.
// Growing must carry over amounts, names and labels, so the first entries are checked again at the
// end. next_entry is one past the last used entry, hence 6. Names are held right-adjusted and
// labels left-adjusted, both in 16 characters.
TEST_F(BudgetTest, GrowsByExactlyTheMissingEntriesKeepingEarlierOnes) {
  BudgetType b;
  budget_cr(b, "X");
  b.budget_df(1);
  b.budget_reset();
  b.budget_add_single(1.0, 0.0, 2.0, "WEL", std::nullopt, "W1");
  EXPECT_EQ(b.max_entries, 1);
  b.budget_add_single(5.0, 0.0, 2.0, "RIV");
  EXPECT_EQ(b.max_entries, 2);
  const std::vector<std::string> names = {"DRN", "GHB", "EVT"};
  const std::vector<std::array<double, 2>> rates = {{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}};
  b.budget_add_multi(rates, 1.0, names);
  EXPECT_EQ(b.max_entries, 5);
  EXPECT_EQ(b.next_entry, 6);
  EXPECT_DOUBLE_EQ(b.cumulative_in(1), 2.0);
  EXPECT_EQ(b.entry_names[0], "             WEL");
  EXPECT_EQ(b.row_labels[0], "W1              ");
  EXPECT_DOUBLE_EQ(b.cumulative_in(2), 10.0);
  EXPECT_DOUBLE_EQ(b.rate_out(5), 6.0);
  EXPECT_EQ(b.entry_names[4], "             EVT");
}

// The first added entry must land at position 1 even without a reset, which leaves next_entry at
// 2.
TEST_F(BudgetTest, UnresetBudgetStartsAtTheFirstEntry) {
  BudgetType b;
  budget_cr(b, "X");
  b.budget_df(1);
  b.budget_add_single(1.0, 0.0, 1.0, "WEL");  // owner forgot budget_reset
  EXPECT_EQ(b.next_entry, 2);
  EXPECT_DOUBLE_EQ(b.rate_in(1), 1.0);
}

TEST_F(BudgetTest, ChangedEntryNameAfterPrintingEndsTheRun) {
  BudgetType b;
  budget_cr(b, "X");
  b.budget_df(2);
  b.budget_reset();
  b.budget_add_single(1.0, 0.0, 1.0, "WEL");
  b.budget_add_single(1.0, 0.0, 1.0, "RIV");
  b.budget_ot(1, 1, LST);
  b.budget_reset();
  b.budget_add_single(1.0, 0.0, 1.0, "  WEL");  // same name, other adjustment: accepted
  // The reset went back to position 1, so this second add is compared with RIV, the name printed
  // there. The message joins the stored name and the new one, giving RIVDRN, and the run ends with
  // status 2.
  EXPECT_EQ(stop_status([&] { b.budget_add_single(1.0, 0.0, 1.0, "DRN"); }), 2);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], "Error in AQUIVEN 6.Entries do not match: RIVDRN");
}

// Unlike a single add, a multi-entry add stores one error for each mismatched name and stops after
// the last one, so the user sees the whole list at once.
TEST_F(BudgetTest, ChangedNamesInMultiAddAreCollectedThenEndTheRun) {
  BudgetType b;
  budget_cr(b, "X");
  b.budget_df(2);
  const std::vector<std::string> names = {"WEL", "RIV"};
  const std::vector<std::array<double, 2>> rates = {{1.0, 0.0}, {2.0, 0.0}};
  b.budget_reset();
  b.budget_add_multi(rates, 1.0, names);
  b.budget_ot(1, 1, LST);
  b.budget_reset();
  const std::vector<std::string> swapped = {"RIV", "WEL"};
  EXPECT_EQ(stop_status([&] { b.budget_add_multi(rates, 1.0, swapped); }), 2);
  const std::vector<std::string> expect = {"Error in AQUIVEN 6.Entries do not match: WELRIV",
                                           "Error in AQUIVEN 6.Entries do not match: RIVWEL",
                                           "Could not add multi-entry"};
  EXPECT_EQ(errors(), expect);
  EXPECT_EQ(b.next_entry, 3);  // every entry was still added
}

TEST(BudgetSumInOut, SplitsSignedFlows) {
  const std::vector<double> q = {2.0, -3.0, 0.0, 1.5, -0.5};
  // The sums start at -1 to show that the function overwrites them. Inflow is 2.0 + 1.5 and
  // outflow is 3.0 + 0.5, returned as a positive amount.
  double rin = -1.0, rout = -1.0;
  budget_sum_in_out(q, rin, rout);
  EXPECT_DOUBLE_EQ(rin, 3.5);
  EXPECT_DOUBLE_EQ(rout, 3.5);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The check of the percent discrepancy: every step that stands is checked as the table would
// print it, and a table above 1 in any step warns once, when it is released.
struct DiscrepancyStep {
  long long step;  // the step's serial
  int retry;       // its attempt
  double in, out;  // the rates of its one entry, over a step of length 1
};

struct DiscrepancyCase {
  const char* name;
  std::vector<DiscrepancyStep> steps;
  const char* warning;  // "" for none
};

class BudgetDiscrepancy : public BudgetTest, public ::testing::WithParamInterface<DiscrepancyCase> {
 protected:
  void SetUp() override {
    // The base fixture comes first, and tdis().KPER can be set only after its scalars are
    // allocated. The period number 2 appears in the expected warnings.
    BudgetTest::SetUp();
    tdis_allocate_scalars();
    *tdis().KPER = 2;
  }
  void TearDown() override {
    simctl().retry_count = 0;
    BudgetTest::TearDown();
  }
};

// A step can still be replaced by a retry, so its result is final once another step begins or the
// table is released. The cases with a single step show that budget_da must count the last step
// itself.
TEST_P(BudgetDiscrepancy, WarnsOnceForTheWorstStep) {
  BudgetType b;
  budget_cr(b, "model FLOW");
  b.budget_df(2);
  for (const DiscrepancyStep& s : GetParam().steps) {
    simctl().step_serial = s.step;
    simctl().retry_count = s.retry;
    *tdis().KSTP = static_cast<int>(s.step);
    b.budget_reset();
    b.budget_add_single(s.in, 0.0, 1.0, "WEL");
    b.budget_add_single(0.0, s.out, 1.0, "CHD");
  }
  EXPECT_EQ(sim_count_warnings(), 0);  // nothing is said before the table is released
  b.budget_da();
  b.budget_da();  // once
  const std::vector<std::string> w = texts(sim_messages().sim_warnings);
  if (*GetParam().warning) {
    EXPECT_EQ(w, std::vector<std::string>{GetParam().warning});
  } else {
    EXPECT_TRUE(w.empty()) << testing::PrintToString(w);
  }
}

// The warning counts a step when either its rates or its cumulative amounts are above 1 percent.
// In cumulative_only, step 3 has rates off by 0.5 / 99.75, about 0.50 percent, but cumulative
// amounts of 120 in and 121.5 out, about -1.24 percent, so two steps count. In huge_amounts, step
// 2 gives 100 * 0.5 / 0.45 = 111.11, although adding the cumulative in and out would pass the
// largest double.
INSTANTIATE_TEST_SUITE_P(
    Steps, BudgetDiscrepancy,
    ::testing::Values(
        // A closed budget, and one just within the limit (in 201, out 199: 1.00 exactly).
        DiscrepancyCase{"closed", {{1, 0, 5.0, 5.0}, {2, 0, 3.0, 3.0}}, ""},
        DiscrepancyCase{"at_the_limit", {{1, 0, 201.0, 199.0}}, ""},
        DiscrepancyCase{"just_above_the_limit",
                        {{1, 0, 201.1, 199.0}},
                        "The budget of model FLOW does not close: its percent discrepancy is above 1 in 1 time step, "
                        "the most 1.05 (rates) at time step 1 of stress period 2."},
        // No flow at all is 0; a tiny flow on one side is as far off as the table prints it.
        DiscrepancyCase{"no_flow", {{1, 0, 0.0, 0.0}}, ""},
        DiscrepancyCase{"tiny_flow_on_one_side",
                        {{1, 0, 1.0e-20, 0.0}},
                        "The budget of model FLOW does not close: its percent discrepancy is above 1 in 1 time step, "
                        "the most 200.00 (rates) at time step 1 of stress period 2."},
        // The worst of several steps; a later closed step leaves the cumulative columns off.
        DiscrepancyCase{"worst_of_several",
                        {{1, 0, 10.0, 10.0}, {2, 0, 12.0, 10.0}, {3, 0, 10.0, 30.0}, {4, 0, 10.0, 10.0}},
                        "The budget of model FLOW does not close: its percent discrepancy is above 1 in 3 time steps, "
                        "the most -100.00 (rates) at time step 3 of stress period 2."},
        DiscrepancyCase{"cumulative_only",
                        {{1, 0, 10.0, 10.0}, {2, 0, 10.0, 12.0}, {3, 0, 100.0, 99.5}},
                        "The budget of model FLOW does not close: its percent discrepancy is above 1 in 2 time steps, "
                        "the most -18.18 (rates) at time step 2 of stress period 2."},
        // A failed attempt that a retry replaced is no step of the run.
        DiscrepancyCase{"failed_attempt_replaced", {{1, 0, 50.0, 1.0}, {1, 1, 4.0, 4.0}}, ""},
        DiscrepancyCase{"standing_attempt_off",
                        {{1, 0, 4.0, 4.0}, {1, 1, 50.0, 0.0}},
                        "The budget of model FLOW does not close: its percent discrepancy is above 1 in 1 time step, "
                        "the most 200.00 (rates) at time step 1 of stress period 2."},
        // Amounts whose sums would overflow are checked without trapping.
        DiscrepancyCase{"huge_amounts",
                        {{1, 0, 1.0e308, 1.0e308}, {2, 0, 0.7e308, 0.2e308}},
                        "The budget of model FLOW does not close: its percent discrepancy is above 1 in 1 time step, "
                        "the most 111.11 (rates) at time step 2 of stress period 2."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BudgetTest, ARecordOfOneSideOnlyIsNotChecked) {
  BudgetType b;
  budget_cr(b, "the package WATER MOVER");
  // An outflow of 3 with no inflow would be a discrepancy of -200 percent. Turning the check off
  // keeps such a one-sided record silent.
  b.checks_balance = false;
  b.budget_df(1);
  simctl().step_serial = 1;
  b.budget_reset();
  b.budget_add_single(0.0, 3.0, 1.0, "MOVER-FLOW");
  b.budget_da();
  EXPECT_EQ(sim_count_warnings(), 0);
}

}  // namespace
}  // namespace qv
