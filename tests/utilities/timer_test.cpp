/*
 * Checks the run clock at two levels. The functions that turn a duration or a stamp into a line
 * are compared with exact text, since their input is fixed. The calls that read the real clock can
 * only be checked by pattern, range or order, and through the screen and a listing file, which
 * must show the same lines.
 */
#include "utilities/timer.hpp"

#include <regex>

#include "test_support.hpp"
#include "utilities/sim_variables.hpp"

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::CleanRun;
using test::ScreenCapture;

struct ElapsedCase {
  std::chrono::duration<double> elapsed;
  std::string rest;  // the line after " Elapsed run time: "
};

class TimerElapsedLine : public ::testing::TestWithParam<ElapsedCase> {};

// The fixed prefix is added here, so each case lists just the part that changes with the size of
// the time.
TEST_P(TimerElapsedLine, FormByTheSizeOfTheTime) {
  EXPECT_EQ(timer_elapsed_line(GetParam().elapsed), " Elapsed run time: " + GetParam().rest);
}

constexpr double kHour = 3600.0, kDay = 86400.0;
using Secs = std::chrono::duration<double>;

// Below an hour the seconds have three decimals; from an hour on they are whole. The two forms
// round differently: milliseconds are rounded before the split, so 119.9999 becomes 2 minutes and
// 0.000, while whole seconds are rounded after it, so an hour and 59.6 seconds shows 60 seconds. A
// negative time shows as zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerElapsedLine,
    ::testing::Values(ElapsedCase{5.25s, " 5.250 Seconds"}, ElapsedCase{0s, " 0.000 Seconds"},
                      ElapsedCase{Secs(0.0004), " 0.000 Seconds"}, ElapsedCase{Secs(59.999), "59.999 Seconds"},
                      ElapsedCase{Secs(60.0), " 1 Minutes,  0.000 Seconds"},
                      ElapsedCase{Secs(754.0625), "12 Minutes, 34.063 Seconds"},  // halves away from zero
                      ElapsedCase{Secs(kHour + 123.6), " 1 Hours,  2 Minutes,  4 Seconds"},
                      ElapsedCase{Secs(kHour + 59.6), " 1 Hours,  0 Minutes, 60 Seconds"},
                      ElapsedCase{Secs(kHour + 59.4), " 1 Hours,  0 Minutes, 59 Seconds"},
                      ElapsedCase{Secs(kDay + 3 * kHour + 4 * 60 + 5.5), "  1 Days,  3 Hours,  4 Minutes,  6 Seconds"},
                      // A run of several years keeps its whole length (no month walk).
                      ElapsedCase{Secs(400 * kDay + 12.0), "400 Days,  0 Hours,  0 Minutes, 12 Seconds"},
                      // Wider than its columns: written in full rather than cut.
                      ElapsedCase{Secs(1234 * kDay), "1234 Days,  0 Hours,  0 Minutes,  0 Seconds"},
                      // A fraction that rounds to 1000 ms carries into the seconds and minutes.
                      ElapsedCase{Secs(5.9996), " 6.000 Seconds"},
                      ElapsedCase{Secs(119.9999), " 2 Minutes,  0.000 Seconds"},
                      ElapsedCase{Secs(-3.0), " 0.000 Seconds"}));

TEST(Timer, StampLines) {
  // year, month, day, UTC difference, hour, minute, second, millisecond
  const DateTimeStamp morning{2024, 3, 9, 60, 7, 5, 0, 999};
  // The hour is filled with a blank and the other parts with zeros. The 999 milliseconds are
  // dropped, not rounded up to the next second, and the UTC difference does not show.
  EXPECT_EQ(timer_start_line(morning), " Run start date and time (yyyy/mm/dd hh:mm:ss): 2024/03/09  7:05:00");
  const DateTimeStamp night{2024, 12, 31, 0, 23, 59, 58, 0};
  EXPECT_EQ(timer_end_line(night), " Run end date and time (yyyy/mm/dd hh:mm:ss): 2024/12/31 23:59:58");
}

TEST(Timer, NowIsAPlausibleLocalStamp) {
  const DateTimeStamp t = timer_now();
  EXPECT_GE(t.year, 2000);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12);
  EXPECT_TRUE(t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23);
  EXPECT_TRUE(t.millisecond >= 0 && t.millisecond <= 999);
}

class TimerRun : public CleanRun {};

TEST_F(TimerRun, StartAndElapsedWriteScreenAndUnit) {
  test::TempDir dir;
  // The relative name ends up in the temporary directory, so dir has to be created before the unit
  // is opened.
  unit_open(1000, "sim.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE");
  ScreenCapture cap;
  timer_start();
  timer_elapsed(1000, 1);
  // Closed before the file is read back, so that buffered lines have reached it.
  unit_close(1000);
  const std::regex start_re(R"( Run start date and time \(yyyy/mm/dd hh:mm:ss\): \d{4}/\d\d/\d\d [ \d]\d:\d\d:\d\d)");
  const std::regex end_re(R"( Run end date and time \(yyyy/mm/dd hh:mm:ss\): \d{4}/\d\d/\d\d [ \d]\d:\d\d:\d\d)");
  const std::regex elapsed_re(R"( Elapsed run time: [ \d]\d\.\d{3} Seconds)");
  const auto screen = cap.lines();
  ASSERT_EQ(screen.size(), 6u);
  EXPECT_TRUE(std::regex_match(screen[0], start_re)) << screen[0];
  EXPECT_EQ(screen[1], "");
  EXPECT_EQ(screen[2], "");
  EXPECT_TRUE(std::regex_match(screen[3], end_re)) << screen[3];
  EXPECT_TRUE(std::regex_match(screen[4], elapsed_re)) << screen[4];
  EXPECT_EQ(screen[5], "");
  const auto listing = test::split_lines(dir.read("sim.lst"));
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing[0], "");
  // Compared with the captured screen instead of a pattern: both places must get the same stamp
  // and time, not two readings of the clock.
  EXPECT_EQ(listing[1], screen[3]);
  EXPECT_EQ(listing[2], screen[4]);
}

TEST_F(TimerRun, PrintFlagZeroWritesNothingToUnit) {
  test::TempDir dir;
  unit_open(1000, "sim.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE");
  ScreenCapture cap;
  timer_start();
  timer_elapsed(1000, 0);
  unit_close(1000);
  // The flag affects the unit alone. The file is created by the open and stays empty, while the
  // screen still gets its six lines.
  EXPECT_EQ(dir.read("sim.lst"), "");
  EXPECT_EQ(cap.lines().size(), 6u);
}

TEST(Timer, CpuStampAddsUpProcessorTime) {
  double start = -1.0, total = 0.0;
  // Mode 0 stores the current processor time in start and leaves total as it is. The -1 beforehand
  // shows that start was really set.
  timer_cpu_stamp(0, start, total);
  EXPECT_GE(start, 0.0);
  EXPECT_EQ(total, 0.0);
  // Volatile keeps the compiler from removing the loop, which is there to use processor time.
  volatile double sink = 0.0;
  for (int i = 0; i < 2000000; ++i) sink = sink + 1.0 / (i + 1);
  timer_cpu_stamp(1, start, total);
  EXPECT_GE(total, 0.0);
  const double first = total;
  timer_cpu_stamp(1, start, total);  // adds again from the same start
  // Mode 1 adds the time since start and does not move start. With start at 0.10 and calls at 0.12
  // and 0.13, total goes from 0.02 to 0.05, at least twice the first value.
  EXPECT_GE(total, 2 * first);
}

}  // namespace
}  // namespace qv
