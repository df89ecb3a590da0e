/*
 * Checks how PRINT and SAVE lines choose time steps. A case calls psm_init, feeds lines to psm_rp
 * one after another, and then queries the steps, reads the request flags or compares the text in
 * the listing. Lines that cannot be read must stop with status 2 and leave an error, which names
 * the input file when a unit is passed along.
 */
#include "output/print_save_manager.hpp"

#include "output_test_support.hpp"
#include "utilities/input_fixture.hpp"

namespace qv {
namespace {

// The lines go to one manager in the order given. The two step lists are complete and ascending,
// so an empty list means that no step may be selected.
struct ScheduleCase {
  std::vector<std::string> lines;
  int nstp;
  std::vector<int> printed;
  std::vector<int> saved;
};

// Shared by TEST_P and TEST_F cases; the TEST_F ones have no row and must not call GetParam.
class ScheduleTest : public test::InputFixture, public ::testing::WithParamInterface<ScheduleCase> {};

// Asks about each step from 1 to nstp and marks step nstp as the end of the period, which is what
// LAST needs. With nstp 1, step 1 is also the end, so SAVE LAST gives {1}.
std::vector<int> selected_steps(const PrintSaveManagerType& p, int nstp, bool print) {
  std::vector<int> out;
  for (int k = 1; k <= nstp; ++k)
    if (print ? p.psm_kstp_to_print(k, k == nstp) : p.psm_kstp_to_save(k, k == nstp)) out.push_back(k);
  return out;
}

TEST_P(ScheduleTest, SelectsSteps) {
  const auto& c = GetParam();
  PrintSaveManagerType p;
  p.psm_init();
  for (const auto& l : c.lines) p.psm_rp(l, 0);
  EXPECT_EQ(selected_steps(p, c.nstp, true), c.printed);
  EXPECT_EQ(selected_steps(p, c.nstp, false), c.saved);
}

// Different keywords add up: FIRST with FREQUENCY 5 over 12 steps gives 1, 5 and 10. A second
// FREQUENCY replaces the first, so 2 and then 3 give 3 and 6, without 2 or 4. A step number or
// frequency of 0 selects nothing. Keywords may be in lower case, and tabs and commas separate
// words.
INSTANTIATE_TEST_SUITE_P(Lines, ScheduleTest,
                         ::testing::Values(ScheduleCase{{"PRINT FIRST", "PRINT FREQUENCY 5"}, 12, {1, 5, 10}, {}},
                                           ScheduleCase{{"SAVE LAST"}, 1, {}, {1}},
                                           ScheduleCase{{"PRINT STEPS 2 0 7"}, 8, {2}, {}},
                                           ScheduleCase{{"PRINT STEPS 0"}, 3, {}, {}},
                                           ScheduleCase{{"SAVE FREQUENCY 0"}, 4, {}, {}},
                                           ScheduleCase{{"print all", "save steps 3,1"}, 4, {1, 2, 3, 4}, {1, 3}},
                                           ScheduleCase{{"SAVE FREQUENCY 2", "SAVE FREQUENCY 3"}, 7, {}, {3, 6}},
                                           ScheduleCase{{"PRINT LAST", "PRINT STEPS 1", "SAVE FIRST"}, 5, {1, 5}, {1}},
                                           ScheduleCase{{"\tPRINT\tSTEPS  4  9 "}, 10, {4, 9}, {}},
                                           // The list ends at the first word that is no number:
                                           // a note may follow it.
                                           ScheduleCase{{"SAVE STEPS 1  # the first step only"}, 3, {}, {1}},
                                           ScheduleCase{{"PRINT STEPS 2 5 note 7"}, 8, {2, 5}, {}},
                                           ScheduleCase{{"PRINT STEPS 3 '' 4"}, 5, {3}, {}},
                                           ScheduleCase{{"SAVE STEPS 2,4,#"}, 5, {}, {2, 4}}));

// The flags tell what the last line asked for, not what the schedule holds: PRINT ALL clears
// save_requested again.
TEST_F(ScheduleTest, RequestFlagsFollowTheLastLine) {
  PrintSaveManagerType p;
  p.psm_init();
  p.psm_rp("SAVE ALL", 0);
  EXPECT_TRUE(p.save_requested);
  EXPECT_FALSE(p.print_requested);
  p.psm_rp("PRINT ALL", 0);
  EXPECT_FALSE(p.save_requested);
  EXPECT_TRUE(p.print_requested);
  // A second psm_init on a used manager must also drop the ALL choices, or they would carry over
  // into the next schedule.
  p.psm_init();
  EXPECT_FALSE(p.print_every_step);
  EXPECT_FALSE(p.save_every_step);
  EXPECT_FALSE(p.print_requested);
}

// The listing keeps the steps in input order with a blank after each, hence "3 1 ". STEPS 0 writes
// the heading without a number, as the 0 is left out.
TEST_F(ScheduleTest, ListingMessages) {
  PrintSaveManagerType p;
  p.psm_init();
  p.psm_rp("PRINT ALL", LST);
  p.psm_rp("SAVE STEPS 3 1", LST);
  p.psm_rp("PRINT STEPS 0", LST);
  p.psm_rp("SAVE FREQUENCY 4", LST);
  p.psm_rp("PRINT FIRST", LST);
  p.psm_rp("SAVE LAST", LST);
  const std::vector<std::string> expect = {
      "      ALL TIME STEPS WILL BE PRINTED",        "      THE FOLLOWING STEPS WILL BE SAVED: 3 1 ",
      "      THE FOLLOWING STEPS WILL BE PRINTED: ", "      THE FOLLOWING FREQUENCY WILL BE SAVED: 4",
      "      THE FIRST TIME STEP WILL BE PRINTED",   "      THE LAST TIME STEP WILL BE SAVED"};
  EXPECT_EQ(listing(), expect);
}

// 120 values make lines of 50, 50 and 20 numbers. The heading stands on the first line only.
TEST_F(ScheduleTest, LongStepListWrapsAtFiftyValues) {
  PrintSaveManagerType p;
  p.psm_init();
  std::string line = "PRINT STEPS";
  for (int k = 1; k <= 120; ++k) line += " " + std::to_string(k);
  p.psm_rp(line, LST);
  ASSERT_EQ(p.steps_to_print.size(), 120u);
  const auto l = listing();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].rfind("      THE FOLLOWING STEPS WILL BE PRINTED: 1 2 ", 0), 0u);
  EXPECT_EQ(l[0].substr(l[0].size() - 3), "50 ");
  EXPECT_EQ(l[1].rfind("51 52 ", 0), 0u);
  EXPECT_EQ(l[2], "101 102 103 104 105 106 107 108 109 110 111 112 113 114 115 116 117 118 119 120 ");
}

struct BadLine {
  const char* line;
  const char* error;
};

class ScheduleErrorTest : public test::InputFixture, public ::testing::WithParamInterface<BadLine> {};

TEST_P(ScheduleErrorTest, EndsTheRun) {
  PrintSaveManagerType p;
  p.psm_init();
  EXPECT_EQ(stop_status([&] { p.psm_rp(GetParam().line, 0); }), 2);
  // Stops here when nothing was stored, since errors()[0] on an empty list would be undefined.
  ASSERT_FALSE(errors().empty());
  EXPECT_EQ(errors()[0], GetParam().error);
}

// The message repeats the line without its outer blanks. A quoted empty word counts as a missing
// number, both for FREQUENCY and for STEPS.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScheduleErrorTest,
    ::testing::Values(
        BadLine{"  WRITE ALL", "Looking for PRINT or SAVE. Found:WRITE ALL"},
        BadLine{"PRINT EVERY 2 ", "Looking for ALL, STEPS, FIRST, LAST, OR FREQUENCY. Found: PRINT EVERY 2"},
        BadLine{"SAVE", "Looking for ALL, STEPS, FIRST, LAST, OR FREQUENCY. Found: SAVE"},
        // A frequency without its number would read as 0: never.
        BadLine{"SAVE FREQUENCY", "Could not read variable of type INTEGER from the following line: 'SAVE FREQUENCY'."},
        BadLine{"PRINT FREQUENCY ''",
                "Could not read variable of type INTEGER from the following line: 'PRINT FREQUENCY '''."},
        // The step numbers are the selection: STEPS without any would select nothing.
        BadLine{"PRINT STEPS", "Could not read variable of type INTEGER from the following line: 'PRINT STEPS'."},
        BadLine{"SAVE STEPS  ", "Could not read variable of type INTEGER from the following line: 'SAVE STEPS'."},
        BadLine{"SAVE STEPS ''", "Could not read variable of type INTEGER from the following line: 'SAVE STEPS '''."}));

// The line is passed as text, and the unit lets the error name the file it belongs to.
TEST_F(ScheduleErrorTest, FrequencyWithoutNumberNamesTheFile) {
  const int u = open_input("model.oc", "x\n");
  PrintSaveManagerType p;
  p.psm_init();
  EXPECT_EQ(stop_status([&] { p.psm_rp("PRINT FREQUENCY", 0, u); }), 2);
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.oc")});
}

// STEPS reads a list, yet a missing first number must be reported with the file name just as for
// FREQUENCY.
TEST_F(ScheduleErrorTest, StepsWithoutNumberNamesTheFile) {
  const int u = open_input("model.oc", "x\n");
  PrintSaveManagerType p;
  p.psm_init();
  EXPECT_EQ(stop_status([&] { p.psm_rp("SAVE STEPS", 0, u); }), 2);
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.oc")});
}

// STEPS whose first word is no number has no step; a later step that is a number but no
// integer is no note.
TEST_F(ScheduleErrorTest, StepThatIsNoNumberNamesTheFile) {
  // A new file name for each turn keeps an entry left by an earlier turn from matching the
  // expected text.
  int n = 0;
  for (const char* line : {"PRINT STEPS two", "SAVE STEPS # note", "PRINT STEPS 1 2.5"}) {
    SCOPED_TRACE(line);
    const std::string file = "model" + std::to_string(++n) + ".oc";
    const int u = open_input(file, "x\n");
    PrintSaveManagerType p;
    p.psm_init();
    EXPECT_EQ(stop_status([&] { p.psm_rp(line, 0, u); }), 2);
    EXPECT_EQ(test::last_of(unit_errors()), read_error_of(file));
  }
}

}  // namespace
}  // namespace qv
