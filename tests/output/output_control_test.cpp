/*
 * Checks which time steps an output control selects for printing and saving HEAD and BUDGET, and
 * what it then writes. Tests set the step counts with periods, create the control from OC6 text
 * with start, and call oc_rp at the beginning of a stress period before asking about its steps.
 * The control reads the current period and step from the shared tdis values, so these have to be
 * set before the calls. Expected schedules are strings such as "P1.2 S2.1": printed in period 1
 * step 2, saved in period 2 step 1.
 */
#include "fake_grid.hpp"
#include "output/gwf_oc.hpp"
#include "output_test_support.hpp"
#include "simulation/tdis.hpp"
#include "utilities/constants.hpp"
#include "utilities/input_fixture.hpp"
#include "utilities/sim_variables.hpp"

namespace qv {
namespace {

class OutputControlTest : public test::InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    tdis_allocate_scalars();
    grid = std::make_unique<test::FakeGrid>(4, std::vector<int>{2});
    // Four user cells less the removed cell 2 leave three heads.
    heads_.assign(3, 0.0);
    heads.reset(heads_.data(), 3);
  }
  // Sets one stress period per entry. NPER goes in before tdis_allocate_arrays, which is given no
  // size of its own. NSTP counts from 1 and nstp from 0, so {2, 3} gives NSTP(1) = 2 and NSTP(2) =
  // 3.
  void periods(std::vector<int> nstp) {
    *tdis().NPER = static_cast<int>(nstp.size());
    tdis_allocate_arrays();
    for (int k = 1; k <= *tdis().NPER; ++k) tdis().NSTP(k) = nstp[static_cast<std::size_t>(k - 1)];
  }
  // An output control on the given OC6 text (none when empty).
  GwfOcType& start(const std::string& text) {
    // Unit 0 stands for no file, which leaves the control on its default settings.
    const int u = text.empty() ? 0 : open_input("model.oc", text);
    oc = gwf_oc_cr("GWF", u, LST);
    oc->gwf_oc_ar(&heads, grid.get(), DHNOFLO);
    return *oc;
  }
  // Runs every step and lists, per item, "kper.kstp" of the steps it is printed (P) and saved
  // (S) in.
  std::vector<std::string> run_items(const std::vector<std::string>& names) {
    std::vector<std::string> out(names.size());
    for (int kper = 1; kper <= *tdis().NPER; ++kper) {
      *tdis().KPER = kper;
      // Runs once per period and after KPER is set, because it compares the period number of the
      // next block with the current one.
      oc->oc_rp();
      for (int kstp = 1; kstp <= tdis().NSTP(kper); ++kstp) {
        *tdis().KSTP = kstp;
        *tdis().ENDOFPERIOD = kstp == tdis().NSTP(kper);
        const std::string at = std::to_string(kper) + "." + std::to_string(kstp);
        // The names are queried side by side in a single pass, since a second pass would find the
        // period blocks already read. Print comes before save, so a step with both reads "P1.2
        // S1.2".
        for (std::size_t i = 0; i < names.size(); ++i) {
          if (oc->oc_print(names[i])) out[i] += " P" + at;
          if (oc->oc_save(names[i])) out[i] += " S" + at;
        }
      }
    }
    // Entries were added with a blank in front; the first blank goes, and an item that was never
    // selected stays an empty string.
    for (auto& s : out)
      if (!s.empty()) s.erase(0, 1);
    return out;
  }
  std::string run(const std::string& item) { return run_items({item})[0]; }
  std::unique_ptr<test::FakeGrid> grid;
  std::vector<double> heads_;
  Array1<double> heads;
  std::unique_ptr<GwfOcType> oc;
};

TEST_F(OutputControlTest, WithoutFileHeadAndBudgetPrintAtEveryPeriodEnd) {
  periods({2, 3});
  start("");
  EXPECT_EQ(run_items({"HEAD", "BUDGET"}), (std::vector<std::string>{"P1.2 P2.3", "P1.2 P2.3"}));
  EXPECT_EQ(oc->oc_save_unit("HEAD"), 0);
  // An item the control does not know gives false and unit 0 instead of ending the run.
  EXPECT_FALSE(oc->oc_print("STORAGE"));
  EXPECT_FALSE(oc->oc_save("STORAGE"));
  EXPECT_EQ(oc->oc_save_unit("STORAGE"), 0);
}

TEST_F(OutputControlTest, OptionsOnlyReachesTheEndOfFileOnce) {
  periods({1, 2});
  start("BEGIN OPTIONS\nEND OPTIONS\n");
  EXPECT_EQ(run("HEAD"), "P1.1 P2.2");
  const auto l = listing();
  const std::vector<std::string> expect = {"",
                                           " END OF FILE DETECTED IN OUTPUT CONTROL.",
                                           " CURRENT OUTPUT CONTROL SETTINGS WILL BE ",
                                           " REPEATED UNTIL THE END OF THE SIMULATION.",
                                           "",
                                           " OUTPUT CONTROL FOR STRESS PERIOD 1 IS REPEATED USING SETTINGS FROM A "
                                           "PREVIOUS STRESS PERIOD.",
                                           "",
                                           " OUTPUT CONTROL FOR STRESS PERIOD 2 IS REPEATED USING SETTINGS FROM A "
                                           "PREVIOUS STRESS PERIOD."};
  ASSERT_GE(l.size(), expect.size());
  // Compares the end of the listing, as other messages come before it. The end of the file is
  // reported once, in period 1, while the notice of repeated settings comes in both periods.
  EXPECT_EQ(std::vector<std::string>(l.end() - static_cast<long>(expect.size()), l.end()), expect);
}

// periods is the text that follows a fixed options block. head and budget are the expected strings
// in the form that run_items returns, where an empty one means the item is neither printed nor
// saved.
struct ScheduleCase {
  const char* name;
  std::vector<int> nstp;
  const char* periods;
  const char* head;
  const char* budget;
};

class OcScheduleTest : public OutputControlTest, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(OcScheduleTest, Selects) {
  const auto& c = GetParam();
  periods(c.nstp);
  // Both save files are named here because a SAVE line without one would end the run.
  start(std::string("BEGIN OPTIONS\n HEAD FILEOUT model.hds\n BUDGET FILEOUT model.cbc\nEND OPTIONS\n") + c.periods);
  EXPECT_EQ(run_items({"HEAD", "BUDGET"}), (std::vector<std::string>{c.head, c.budget}));
}

// Lines for one item add up: FIRST and FREQUENCY 5 in 12 steps select 1, 5 and 10, and the last
// step is not added. A period without a block keeps the settings before it, so FIRST of period 1
// also gives S2.1. A new block replaces them whole: in PeriodOneAndThree the saves end at period
// 3, and in OmittedItemIsOff even the default print of BUDGET goes.
INSTANTIATE_TEST_SUITE_P(
    Blocks, OcScheduleTest,
    ::testing::Values(
        ScheduleCase{"FirstAndFrequency",
                     {12},
                     "BEGIN PERIOD 1\n PRINT HEAD FIRST\n PRINT HEAD FREQUENCY 5\nEND PERIOD\n",
                     "P1.1 P1.5 P1.10",
                     ""},
        ScheduleCase{"AllStepsLastFrequency",
                     {4},
                     "BEGIN PERIOD 1\n SAVE HEAD ALL\n print budget steps 2 3\n SAVE BUDGET LAST\n"
                     " PRINT HEAD FREQUENCY 2\nEND PERIOD\n",
                     "S1.1 P1.2 S1.2 S1.3 P1.4 S1.4",
                     "P1.2 P1.3 S1.4"},
        ScheduleCase{"PeriodOneAndThree",
                     {2, 2, 2},
                     "BEGIN PERIOD 1\n SAVE HEAD FIRST\n SAVE BUDGET FIRST\nEND PERIOD\n"
                     "BEGIN PERIOD 3\n PRINT HEAD LAST\n PRINT BUDGET ALL\nEND PERIOD\n",
                     "S1.1 S2.1 P3.2",
                     "S1.1 S2.1 P3.1 P3.2"},
        ScheduleCase{"PeriodTwoFirst",
                     {2, 2},
                     "BEGIN PERIOD 2\n SAVE HEAD LAST\n SAVE BUDGET ALL\nEND PERIOD\n",
                     "P1.2 S2.2",
                     "P1.2 S2.1 S2.2"},
        ScheduleCase{"OmittedItemIsOff", {2}, "BEGIN PERIOD 1\n PRINT HEAD ALL\nEND PERIOD\n", "P1.1 P1.2", ""},
        // A block beyond the last period is never read (a warning says so): the
        // settings in force hold, the defaults before any block, period 1's after it.
        ScheduleCase{
            "BeyondTheEndAlone", {1, 1}, "BEGIN PERIOD 3\n SAVE HEAD ALL\nEND PERIOD\n", "P1.1 P2.1", "P1.1 P2.1"},
        ScheduleCase{"BeyondTheEndAfterPeriodOne",
                     {1, 1},
                     "BEGIN PERIOD 1\n SAVE HEAD ALL\nEND PERIOD\nBEGIN PERIOD 3\n PRINT HEAD ALL\nEND PERIOD\n",
                     "S1.1 S2.1",
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputControlTest, PeriodMessagesInTheListing) {
  periods({1, 1, 1});
  start("BEGIN PERIOD 1\n PRINT HEAD ALL\nEND PERIOD\nBEGIN PERIOD 3\n PRINT BUDGET ALL\nEND PERIOD\n");
  // Asking about HEAD is enough, because oc_rp reads the blocks for the whole control and so also
  // logs the BUDGET lines.
  run("HEAD");
  // The first two lines are the defaults of the two items, reported before a block is read. Period
  // 2 falls between the blocks for 1 and 3 and gets the notice of repeated settings.
  const std::vector<std::string> expect = {
      "      THE LAST TIME STEP WILL BE PRINTED",
      "      THE LAST TIME STEP WILL BE PRINTED",
      "",
      " BEGIN READING OUTPUT CONTROL FOR STRESS PERIOD 1",
      "      ALL TIME STEPS WILL BE PRINTED",
      "",
      " END READING OUTPUT CONTROL FOR STRESS PERIOD 1",
      "",
      " OUTPUT CONTROL FOR STRESS PERIOD 2 IS REPEATED USING SETTINGS FROM A PREVIOUS STRESS PERIOD.",
      "",
      " BEGIN READING OUTPUT CONTROL FOR STRESS PERIOD 3",
      "      ALL TIME STEPS WILL BE PRINTED",
      "",
      " END READING OUTPUT CONTROL FOR STRESS PERIOD 3"};
  EXPECT_EQ(listing(), expect);
}

TEST_F(OutputControlTest, SavedHeadsGoThroughTheGridToTheFile) {
  periods({2});
  start(
      "BEGIN OPTIONS\n HEAD FILEOUT Model.HDS\n HEAD PRINT_FORMAT COLUMNS 5 WIDTH 13 DIGITS 6 FIXED\nEND OPTIONS\n"
      "BEGIN PERIOD 1\n SAVE HEAD LAST\n PRINT HEAD FIRST\nEND PERIOD\n");
  // The unit is needed twice below: the grid must receive it when saving, and it is flushed before
  // the file is read.
  const int u = oc->oc_save_unit("HEAD");
  EXPECT_GE(u, 1000);
  *tdis().KPER = 1;
  oc->oc_rp();
  for (int kstp = 1; kstp <= 2; ++kstp) {
    *tdis().KSTP = kstp;
    *tdis().ENDOFPERIOD = kstp == 2;
    *tdis().TOTIM = kstp * 10.0;
    // heads(2) stays 0.0, so the three nodes have different values and a wrong mapping to cells
    // would show.
    heads(1) = kstp;
    heads(3) = -kstp;
    // Starts at a value that is neither 0 nor 1, so the check below proves that oc_ot set it.
    int ipflg = -1;
    oc->oc_ot(ipflg);
    // Step 1 is printed and not saved; step 2 is saved and not printed.
    EXPECT_EQ(ipflg, kstp == 1 ? 1 : 0);
  }
  ASSERT_EQ(grid->array_calls.size(), 2u);  // the HEAD item only: BUDGET has no array
  const auto& first = grid->array_calls[0];
  // The name is set to the right in 16 characters, and the file holds it in the same form.
  EXPECT_EQ(first.aname, "            HEAD");
  EXPECT_EQ(first.iprint, 1);
  EXPECT_EQ(first.idumflag, 0);
  EXPECT_EQ(first.nvaluesp, 5);
  EXPECT_EQ(first.nwidthp, 13);
  EXPECT_EQ(first.editdesc, 'F');
  EXPECT_EQ(first.dinact, DHNOFLO);
  const auto& second = grid->array_calls[1];
  EXPECT_EQ(second.iprint, 0);
  // idumflag carries the unit of the save file in a step that saves and 0 in one that does not.
  EXPECT_EQ(second.idumflag, u);
  // The values are in user cell order: the removed cell 2 is filled with DHNOFLO, and nodes 1, 2
  // and 3 go to cells 1, 3 and 4.
  EXPECT_EQ(second.values, (std::vector<double>{2.0, DHNOFLO, 0.0, -2.0}));
  unit_flush(u);
  const std::string bytes = dir.read("Model.HDS");
  // One record, as step 1 is not saved: a 52-byte header and four values of 8 bytes.
  EXPECT_EQ(bytes.size(), 52u + 4u * 8u);
  EXPECT_EQ(bytes.substr(24, 16), "            HEAD");
  const auto l = listing();
  EXPECT_NE(std::find(l.begin(), l.end(), "    HEAD INFORMATION WILL BE WRITTEN TO:"), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "      UNIT NUMBER: " + std::to_string(u)), l.end());
  EXPECT_NE(std::find(l.begin(), l.end(), "      FILE NAME: Model.HDS"), l.end());
}

TEST_F(OutputControlTest, PrintFlagIsForcedByNonConvergenceAndPeriodEnd) {
  periods({3});
  start("BEGIN PERIOD 1\n PRINT BUDGET FIRST\nEND PERIOD\n");
  *tdis().KPER = 1;
  oc->oc_rp();
  *tdis().KSTP = 2;
  // Step 2 is not selected by FIRST, so a true result below comes from the arguments: 0 for a step
  // that did not converge, or true for the end of the period.
  EXPECT_FALSE(oc->oc_set_print_flag("BUDGET", 1, false));
  EXPECT_TRUE(oc->oc_set_print_flag("BUDGET", 0, false));
  EXPECT_TRUE(oc->oc_set_print_flag("BUDGET", 1, true));
  // With sim_continue set, a step that did not converge no longer forces the print.
  simvars().sim_continue = 1;
  EXPECT_FALSE(oc->oc_set_print_flag("BUDGET", 0, false));
  *tdis().KSTP = 1;
  // Step 1 is selected by FIRST itself, with nothing forced.
  EXPECT_TRUE(oc->oc_set_print_flag("BUDGET", 1, false));
}

TEST_F(OutputControlTest, StepFlagsOfTheDependentVariableAndTheBudget) {
  periods({3});
  start(
      "BEGIN OPTIONS\n BUDGET FILEOUT model.cbc\n HEAD FILEOUT model.hds\nEND OPTIONS\n"
      "BEGIN PERIOD 1\n SAVE HEAD STEPS 2\n SAVE BUDGET FIRST\n PRINT HEAD FIRST\n PRINT BUDGET STEPS 2\nEND PERIOD\n");
  const int cbc = oc->oc_save_unit("BUDGET");
  EXPECT_GE(cbc, 1000);
  *tdis().KPER = 1;
  oc->oc_rp();
  struct Case {
    // The first three members are the state set for the step; want holds the flags expected from
    // it.
    int kstp;
    int icnvg;
    bool endofperiod;
    OcStepFlags want;
  };
  // {idvsave, icbcfl, icbcun, ibudfl, idvprint}; a step that did not converge or ends the period
  // prints both.
  const Case cases[] = {{1, 1, false, {0, 1, cbc, 0, 1}},
                        {2, 1, false, {1, 0, cbc, 1, 0}},
                        {2, 0, false, {1, 0, cbc, 1, 1}},
                        {3, 1, true, {0, 0, cbc, 1, 1}},
                        {3, 1, false, {0, 0, cbc, 0, 0}}};
  for (const Case& c : cases) {
    // Marks a failure with step and convergence in one number; 20 is step 2 without convergence.
    SCOPED_TRACE(c.kstp * 10 + c.icnvg);
    *tdis().KSTP = c.kstp;
    *tdis().ENDOFPERIOD = c.endofperiod;
    const OcStepFlags f = oc->oc_step_flags("HEAD", c.icnvg);
    EXPECT_EQ(f.idvsave, c.want.idvsave);
    EXPECT_EQ(f.icbcfl, c.want.icbcfl);
    EXPECT_EQ(f.icbcun, c.want.icbcun);
    EXPECT_EQ(f.ibudfl, c.want.ibudfl);
    EXPECT_EQ(f.idvprint, c.want.idvprint);
  }
  // An item the output control does not have is neither saved nor printed (but still forced).
  *tdis().KSTP = 1;
  *tdis().ENDOFPERIOD = false;
  const OcStepFlags other = oc->oc_step_flags("CONCENTRATION", 1);
  EXPECT_EQ(other.idvsave, 0);
  EXPECT_EQ(other.idvprint, 0);
  // The budget flags come from the BUDGET item and not from the name passed in, so SAVE BUDGET
  // FIRST still holds at step 1.
  EXPECT_EQ(other.icbcfl, 1);
}

TEST_F(OutputControlTest, OtReturnsTheLastItemsDecision) {
  periods({2});
  start("BEGIN PERIOD 1\n PRINT BUDGET ALL\nEND PERIOD\n");
  *tdis().KPER = 1;
  oc->oc_rp();
  *tdis().KSTP = 1;
  int ipflg = -1;
  oc->oc_ot(ipflg);
  // ipflg does not tell whether something was printed: it holds the decision for HEAD, which is
  // off because the block does not name it.
  EXPECT_EQ(ipflg, 0);  // HEAD is not printed although BUDGET is
}

TEST_F(OutputControlTest, DeallocationReleasesTheRegisteredScalars) {
  periods({1});
  start("");
  // The fixture still owns the object, so its destructor runs later on what oc_da left behind: a
  // null inunit and no items.
  oc->oc_da();
  EXPECT_EQ(oc->inunit, nullptr);
  EXPECT_TRUE(oc->items.empty());
}

struct OcErrorCase {
  const char* name;
  std::vector<int> nstp;
  const char* text;
  // The full list of messages in the order they are issued, not just one of them.
  std::vector<std::string> errors;
};

class OcErrorTest : public OutputControlTest, public ::testing::WithParamInterface<OcErrorCase> {};

TEST_P(OcErrorTest, StopsNamingTheFile) {
  const auto& c = GetParam();
  periods(c.nstp);
  // Both calls belong inside, since a bad options block stops the run in start and a bad period
  // block later, in oc_rp.
  EXPECT_EQ(stop_status([&] {
              start(c.text);
              run("HEAD");
            }),
            2);
  EXPECT_EQ(errors(), c.errors);
  // Ends the test before last_of if there is no unit error to look at.
  ASSERT_FALSE(unit_errors().empty());
  EXPECT_EQ(test::last_of(unit_errors()), read_error_of("model.oc"));
}

// PeriodZero fails two checks, for a period that is not valid and for one before the current
// period 1, so the line is quoted twice. PeriodRepeated stops when the next block is again 1 and
// not above the last number. In OneFileForTwoItems "./a.out" and "a.out" are the same file. In
// OutputOverItsInput the run must stop before the input is overwritten.
INSTANTIATE_TEST_SUITE_P(
    Files, OcErrorTest,
    ::testing::Values(
        OcErrorCase{"SaveWithoutFile",
                    {2},
                    "BEGIN PERIOD 1\n SAVE HEAD ALL\nEND PERIOD\n",
                    {" REQUESTING TO SAVE HEAD BUT HEAD SAVE FILE NOT SPECIFIED. HEAD SAVE FILE MUST BE SPECIFIED IN "
                     "OUTPUT CONTROL OPTIONS."}},
        OcErrorCase{"UnknownOption",
                    {1},
                    "BEGIN OPTIONS\n DRAWDOWN FILEOUT a.ddn\nEND OPTIONS\n",
                    {"UNKNOWN OC OPTION 'DRAWDOWN'.", "KEYWORDS OF THE OPTIONS BLOCK: BUDGET, HEAD."}},
        OcErrorCase{"BadOptionWord",
                    {1},
                    "BEGIN OPTIONS\n HEAD FILE a.hds\nEND OPTIONS\n",
                    {"Looking for FILEOUT or PRINT_FORMAT.  Found:", "FILE a.hds"}},
        OcErrorCase{"FileoutWithoutName",
                    {1},
                    "BEGIN OPTIONS\n BUDGET FILEOUT\nEND OPTIONS\n",
                    {"NO BUDGET FILE SPECIFIED AFTER FILEOUT.", "FILEOUT"}},
        OcErrorCase{"UnknownItem",
                    {1},
                    "BEGIN PERIOD 1\n PRINT CONCENTRATION ALL\nEND PERIOD\n",
                    {" ERROR READING OUTPUT CONTROL PERIOD BLOCK:", "UNRECOGNIZED KEYWORD: CONCENTRATION",
                     "KEYWORDS AFTER PRINT: BUDGET, HEAD.", "PRINT CONCENTRATION ALL"}},
        OcErrorCase{"PeriodZero",
                    {1},
                    "BEGIN PERIOD 0\n PRINT HEAD ALL\nEND PERIOD\n",
                    {"PERIOD NOT VALID IN OUTPUT CONTROL: 0", "LINE: BEGIN PERIOD 0",
                     " CURRENT STRESS PERIOD GREATER THAN PERIOD IN OUTPUT CONTROL.",
                     " CURRENT STRESS PERIOD: 1 SPECIFIED STRESS PERIOD: 0", "LINE: BEGIN PERIOD 0"}},
        OcErrorCase{"PeriodRepeated",
                    {1, 1},
                    "BEGIN PERIOD 1\n PRINT HEAD ALL\nEND PERIOD\nBEGIN PERIOD 1\n PRINT HEAD ALL\nEND PERIOD\n",
                    {"PERIOD NUMBERS NOT INCREASING.  FOUND 1", "BUT LAST PERIOD BLOCK WAS ASSIGNED 1"}},
        OcErrorCase{"BadSelection",
                    {1},
                    "BEGIN PERIOD 1\n PRINT HEAD EVERY\nEND PERIOD\n",
                    {"Looking for ALL, STEPS, FIRST, LAST, OR FREQUENCY. Found: PRINT EVERY"}},
        OcErrorCase{"OtherBlock",
                    {1},
                    "BEGIN PERIODS 1\n PRINT HEAD ALL\nEND PERIODS\n",
                    {"Looking for BEGIN PERIOD in output control. Found: BEGIN PERIODS 1"}},
        OcErrorCase{"OneFileForTwoItems",
                    {1},
                    "BEGIN OPTIONS\n HEAD FILEOUT a.out\n BUDGET FILEOUT ./a.out\nEND OPTIONS\n",
                    {"Output file './a.out' (BUDGET) is the file 'a.out' (HEAD) that this simulation already writes."}},
        OcErrorCase{"OutputOverItsInput",
                    {1},
                    "BEGIN OPTIONS\n HEAD FILEOUT model.oc\nEND OPTIONS\n",
                    {"Output file 'model.oc' (HEAD) would replace the input file 'model.oc'."}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
