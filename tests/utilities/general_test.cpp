/*
 * Checks the relative comparison of doubles, the mapping of stop codes to run statuses, and the
 * writing of messages with levels, blank lines, layouts and centering. A stop is seen as a StopRun
 * exception whose status is compared. The message tests set options or the shared simvars(),
 * write, and compare the exact text caught by ScreenCapture or read back from a file.
 */
#include "utilities/general.hpp"

#include <cmath>
#include <limits>

#include "test_support.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"

namespace qv {
namespace {

using test::CleanRun;
using test::ScreenCapture;

struct SameCase {
  double a, b;
  bool same;
};

class UtilIsSame : public ::testing::TestWithParam<SameCase> {};

TEST_P(UtilIsSame, RelativeEquality) {
  const auto& c = GetParam();
  EXPECT_EQ(util_is_same(c.a, c.b), c.same) << c.a << " vs " << c.b;
  EXPECT_EQ(util_is_same(c.b, c.a), c.same) << c.b << " vs " << c.a;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The accepted 5e-15 and the refused 5e-14 bracket the default tolerance. The difference is taken
// relative to the larger magnitude, so 1e-300 against 2e-300 gives 0.5, however tiny both numbers
// are. NaN matches nothing, itself included.
INSTANTIATE_TEST_SUITE_P(Cases, UtilIsSame,
                         ::testing::Values(SameCase{0.0, 0.0, true},
                                           SameCase{0.0, 1e-300, false},  // relative difference 1
                                           SameCase{1.0, 1.0 + 1e-15, true}, SameCase{1.0, 1.0 + 1e-12, false},
                                           SameCase{-5.0, -5.0 * (1 + 5e-14), false},
                                           SameCase{-5.0, -5.0 * (1 + 5e-15), true},
                                           SameCase{1e-300, 2e-300, false},  // one half
                                           SameCase{3.0, -3.0, false}, SameCase{kNaN, 1.0, false},
                                           SameCase{0.0, kNaN, false}, SameCase{kNaN, kNaN, false}));

TEST(UtilIsSame, GivenTolerance) {
  // 1 / 101 is about 0.0099 and lies within 0.01; 2 / 102 is about 0.0196 and does not.
  EXPECT_TRUE(util_is_same(100.0, 101.0, 0.01));
  EXPECT_FALSE(util_is_same(100.0, 102.0, 0.01));
}

struct StopCase {
  int code, status;
};

class UtilStopWithCode : public ::testing::TestWithParam<StopCase> {};

TEST_P(UtilStopWithCode, StatusFromCode) {
  try {
    util_stop_with_code(GetParam().code);
    // FAIL ends the test here, so a call that returns instead of throwing is reported.
    FAIL() << "did not stop";
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), GetParam().status);
  }
}

// Codes 0, 1, 2 and 138 pass through as the status; the other values tried, the negative one
// included, become 999.
INSTANTIATE_TEST_SUITE_P(Cases, UtilStopWithCode,
                         ::testing::Values(StopCase{0, 0}, StopCase{1, 1}, StopCase{2, 2}, StopCase{138, 138},
                                           StopCase{3, 999}, StopCase{-1, 999}, StopCase{137, 999},
                                           StopCase{999, 999}));

TEST(UtilStopWithCodeDefault, NoCodeIsZeroAndProcessStatusFitsPosix) {
  try {
    util_stop_with_code();
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 0);
  }
  // A POSIX exit status keeps eight bits: 999 - 3 * 256 = 231, while 138 fits unchanged.
  EXPECT_EQ(StopRun(999).process_status(), 231);
  EXPECT_EQ(StopRun(138).process_status(), 138);
}

class UtilWriteMessage : public CleanRun {};

TEST_F(UtilWriteMessage, LevelAboveScreenLevelKeepsOnlyBlankLines) {
  ScreenCapture cap;
  simvars().screen_level = 0;
  MsgOptions o;
  o.level = 1;
  o.skipbefore = 1;
  o.skipafter = 2;
  util_write_message("hidden", o);
  // The text is dropped because level 1 exceeds screen level 0, but skipbefore and skipafter still
  // count: 1 + 2 = 3 empty lines.
  EXPECT_EQ(cap.str(), "\n\n\n");
  o.level = 0;
  util_write_message("shown   ", o);
  // The capture goes on collecting, so the three earlier line ends come first; then one blank
  // line, the text without its trailing blanks, and two blank lines.
  EXPECT_EQ(cap.str(), "\n\n\n\nshown\n\n\n");
}

TEST_F(UtilWriteMessage, LevelsFollowTheOutputLevel) {
  struct Case {
    int screen_level, level;
    bool written;
  };
  for (const Case c : {Case{0, 0, true}, Case{0, 1, false}, Case{1, 1, true}, Case{1, 2, false}, Case{2, 2, true}}) {
    ScreenCapture cap;
    simvars().screen_level = c.screen_level;
    MsgOptions o;
    o.level = c.level;
    util_write_message("x", o);
    EXPECT_EQ(cap.str(), c.written ? "x\n" : "") << c.screen_level << " " << c.level;
  }
}

TEST_F(UtilWriteMessage, Layouts) {
  struct Case {
    const MsgLayout* layout;
    std::string text;
    std::string out;
  };
  // A named object, because the cases keep only a pointer to their layout and it has to outlive
  // the loop.
  const MsgLayout literal = layouts::literal(" only literal text");
  for (const Case& c :
       {Case{nullptr, "  text  ", "  text\n"}, Case{nullptr, "   ", "\n"}, Case{&layouts::one_blank, "text", " text\n"},
        Case{&layouts::heading, "TITLE:", "\nTITLE:\n\n"}, Case{&layouts::empty_then_one_blank, "text", "\n text\n"},
        Case{&layouts::error_report, "bad", "\nERROR REPORT:\n bad\n"}, Case{&literal, "", " only literal text\n"}}) {
    ScreenCapture cap;
    MsgOptions o;
    o.layout = c.layout;
    util_write_message(c.text, o);
    EXPECT_EQ(cap.str(), c.out);
  }
}

TEST_F(UtilWriteMessage, NonAdvancingContinuesTheLineAndUnitIsUsed) {
  test::TempDir dir;
  unit_open(1000, "out.txt", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE");
  ScreenCapture cap;
  MsgOptions o;
  o.unit = 1000;
  // Without advance the line stays open, and the next write to the unit carries on after the comma
  // and ends it.
  o.advance = false;
  util_write_message("part one,", o);
  util_write_message(" part two", 1000);
  unit_close(1000);
  EXPECT_EQ(dir.read("out.txt"), "part one, part two\n");
  EXPECT_EQ(cap.str(), "");
}

TEST_F(UtilWriteMessage, ScreenUnitIsTheDefault) {
  test::TempDir dir;
  unit_open(1000, "qvsim.stdout", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE");
  simvars().screen_unit = 1000;
  ScreenCapture cap;
  util_write_message("to the screen file");
  util_write_centered("x", 3);
  unit_close(1000);
  EXPECT_EQ(dir.read("qvsim.stdout"), "to the screen file\n x\n");
  EXPECT_EQ(cap.str(), "");
}

TEST_F(UtilWriteMessage, CenteredColumns) {
  struct Case {
    std::string text;
    int width;
    // 1-based start column, (width - length) / 2 + 1 with the trimmed length: nine characters in
    // 80 give 71 / 2 = 35, so column 36. Text as wide as the line or wider starts in column 1 and
    // is not cut.
    int column;  // 0: empty line
  };
  for (const Case& c :
       {Case{"AQUIVEN 6", 80, 36}, Case{"VELTHARN MODULAR HYDROLOGIC MODEL", 80, 24},
        Case{std::string(17, 'a'), 80, 32}, Case{"   lead and trail   ", 80, 34}, Case{std::string(80, 'w'), 80, 1},
        Case{std::string(90, 'w'), 80, 1}, Case{"ab", 5, 2}, Case{"  ", 80, 0}}) {
    ScreenCapture cap;
    util_write_centered(c.text, c.width);
    const auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 1u);
    if (c.column == 0) {
      EXPECT_EQ(lines[0], "");
      continue;
    }
    const std::string t = trim(c.text);
    EXPECT_EQ(lines[0], std::string(static_cast<std::size_t>(c.column - 1), ' ') + t) << t;
  }
}

TEST_F(UtilWriteMessage, CenteredToUnitBelowOneWritesNothing) {
  ScreenCapture cap;
  util_write_centered("x", 80, 0);
  EXPECT_EQ(cap.str(), "");
}

}  // namespace
}  // namespace qv
