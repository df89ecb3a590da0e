/*
 * Checks the helpers that grow, shorten and search plain arrays. Growth keeps the old entries in
 * place and fills the new ones with zeros or blanks; positions given to or returned by the helpers
 * count from 1, with -1 for not found. The growth rule is tested twice, as single steps in a table
 * and as a caller that raises its count one by one. The last test needs the global run state and a
 * temporary folder, because text over the length limit ends the run with a report on screen and in
 * the listing.
 */
#include "utilities/array_handlers.hpp"

#include "test_support.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"

namespace qv {
namespace {

using test::CleanRun;
using test::ScreenCapture;

// One growth step: the size before, the entries the caller needs, how the increment is chosen, and
// the size after.
struct IncrCase {
  int size, required;
  std::optional<int> increment;
  bool pow10;
  int new_size;
};

class ExpandIncr : public ::testing::TestWithParam<IncrCase> {};

// The old entries are numbered from 1, so one that moved or was lost differs from its position,
// and added entries must be 0.
TEST_P(ExpandIncr, GrowsOneStepWithZeroEntries) {
  const auto& c = GetParam();
  std::vector<int> a(static_cast<std::size_t>(c.size));
  for (int i = 0; i < c.size; ++i) a[static_cast<std::size_t>(i)] = i + 1;
  expand_array_int_incr(c.required, a, c.increment, c.pow10);
  ASSERT_EQ(static_cast<int>(a.size()), c.new_size);
  for (int i = 0; i < c.new_size; ++i) {
    EXPECT_EQ(a[static_cast<std::size_t>(i)], i < c.size ? i + 1 : 0) << "position " << i + 1;
  }
}

// Without a given increment the step is the larger of 100 and a fifth of the required size. With
// pow10 it is the largest power of ten not above the required size: 10 for 10 (9 + 10 = 19), 100
// for 999 (998 + 100 = 1098). A call grows the array by one step and no more, so 5 entries with 9
// required become 6, and 0 with 7 required and increment 2 become 2. Such a caller must not take
// the required size for granted.
INSTANTIATE_TEST_SUITE_P(Cases, ExpandIncr,
                         ::testing::Values(IncrCase{200, 250, std::nullopt, false, 300},    // max(100, 50)
                                           IncrCase{900, 1000, std::nullopt, false, 1100},  // 0.2 * 1000 beats 100
                                           IncrCase{3, 2, std::nullopt, false, 3},          // already large enough
                                           IncrCase{5, 6, 3, false, 8},                     // given increment
                                           IncrCase{0, 7, 2, false, 2},                     // not allocated yet
                                           IncrCase{9, 10, std::nullopt, true, 19},         // power of ten of 10
                                           IncrCase{99, 100, std::nullopt, true, 199},
                                           IncrCase{0, 1, std::nullopt, true, 1},
                                           IncrCase{5, 9, std::nullopt, true, 6},  // still below required
                                           IncrCase{998, 999, std::nullopt, true, 1098},
                                           IncrCase{9999999, 10000000, std::nullopt, true, 19999999}));

// Raising the count by one per call is what makes a single step enough. Count 10 meets 9 entries
// and adds 10, which gives 19; count 20 then gives 29, and so on to 99. Count 100 adds 100, and
// the 199 entries last to the end of the loop.
TEST(ArrayHandlers, ObservationCountsGrowByPowersOfTen) {
  // A caller raising its count one by one: steps of 1 up to 9 entries, then 10, then 100.
  std::vector<int> a;
  std::vector<int> sizes;
  for (int count = 1; count <= 120; ++count) {
    expand_array_int_incr(count, a, std::nullopt, true);
    ASSERT_GE(static_cast<int>(a.size()), count);
    // A size is recorded when it changes, so calls that find the array large enough leave no
    // trace.
    if (sizes.empty() || sizes.back() != static_cast<int>(a.size())) sizes.push_back(static_cast<int>(a.size()));
  }
  EXPECT_EQ(sizes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 19, 29, 39, 49, 59, 69, 79, 89, 99, 199}));
}

// The increment is 1 when left out, and 0 leaves the array as it is. The sizes of d run 0, 1, 4, 4
// and, after the stat form with 2, 6.
TEST(ArrayHandlers, ExpandByIncrementKeepsEntries) {
  std::vector<double> d;
  expand_array_dbl(d);  // not allocated: one entry
  EXPECT_EQ(d.size(), 1u);
  d[0] = 2.5;
  expand_array_dbl(d, 3);
  EXPECT_EQ(d, (std::vector<double>{2.5, 0, 0, 0}));
  expand_array_dbl(d, 0);
  EXPECT_EQ(d.size(), 4u);

  std::vector<int> i{7, 8};
  expand_array_int(i, 2);
  EXPECT_EQ(i, (std::vector<int>{7, 8, 0, 0}));
  expand_array_int_stat(i);
  expand_array_dbl_stat(d, 2);
  EXPECT_EQ(i.size(), 5u);
  EXPECT_EQ(d.size(), 6u);
  EXPECT_EQ(i[1], 8);
  EXPECT_EQ(d[0], 2.5);
}

// 5000 characters is the longest text that passes; one more ends the run, as the last test shows.
// Trailing blanks of old entries are kept.
TEST(ArrayHandlers, ExpandTextArrayAddsBlankEntries) {
  std::vector<std::string> a{"one", "two  ", std::string(5000, 'x')};
  expand_array_str(a, 2);
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[0], "one");
  EXPECT_EQ(a[1], "two  ");
  EXPECT_EQ(a[2], std::string(5000, 'x'));  // entries keep their full length
  EXPECT_TRUE(is_blank(a[3]));
  EXPECT_TRUE(is_blank(a[4]));
}

// Removing position 2 closes the gap, so "c" moves up to position 2 and the second call removes
// it. Positions below 1 or beyond the size change nothing.
TEST(ArrayHandlers, RemoveTextEntry) {
  std::vector<std::string> a{"a", "b", "c"};
  remove_array_str(a, 2);
  EXPECT_EQ(a, (std::vector<std::string>{"a", "c"}));
  remove_array_str(a, 2);
  EXPECT_EQ(a, (std::vector<std::string>{"a"}));
  remove_array_str(a, 0);  // outside the array: unchanged
  remove_array_str(a, 2);
  EXPECT_EQ(a, (std::vector<std::string>{"a"}));
  remove_array_str(a, 1);
  EXPECT_TRUE(a.empty());
  remove_array_str(a, 1);  // an empty array: nothing to remove
  EXPECT_TRUE(a.empty());
}

TEST(ArrayHandlers, FindReturnsFirstOneBasedPosition) {
  const std::vector<std::string> names{"x", "abc      ", "abc", "ABC"};
  EXPECT_EQ(ifind_str(names, "abc"), 2);  // trailing blanks do not count
  EXPECT_EQ(ifind_str(names, "abc   "), 2);
  EXPECT_EQ(ifind_str(names, "ABC"), 4);  // case counts
  EXPECT_EQ(ifind_str(names, "ab"), -1);
  EXPECT_EQ(ifind_str({}, "x"), -1);
  EXPECT_EQ(ifind_str(std::vector<std::string>{"  "}, ""), 1);

  const std::vector<int> v{4, -1, 9, 9};
  EXPECT_EQ(ifind_int(v, 9), 3);
  EXPECT_EQ(ifind_int(v, 4), 1);
  EXPECT_EQ(ifind_int(v, 5), -1);
  EXPECT_EQ(ifind_int({}, 0), -1);

  // A registered array view searches the same way.
  int store[3] = {5, 6, 7};
  Array1<int> view(store, 3);
  EXPECT_EQ(ifind_int(view, 7), 3);
}

class ArrayHandlersFatal : public CleanRun {};

// Growing and removing both check the length of the entries first. 5001 characters is one over the
// limit, and both must stop with status 138 before they change the array.
TEST_F(ArrayHandlersFatal, OverlongTextStopsWith138AndReport) {
  test::TempDir dir;
  ScreenCapture cap;
  unit_open(1000, "sim.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE");
  // The report goes to the unit registered here as well as to the screen, so the listing has to be
  // open before the first attempt.
  simvars().sim_listing_unit = 1000;
  std::vector<std::string> a{std::string(5001, 'y')};
  const std::vector<std::string> want = {
      "", "ERROR REPORT:", " Error in ArrayHandlersModule: Need to increase MAXCHARLEN", "Stopping..."};
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      if (attempt == 0) {
        expand_array_str(a);
      } else {
        remove_array_str(a, 1);
      }
      FAIL() << "no stop";
    } catch (const StopRun& s) {
      EXPECT_EQ(s.status(), 138);
    }
    EXPECT_EQ(a.size(), 1u);  // the array was not touched
  }
  // Closing the unit completes the file before it is read back. Both attempts wrote a report, so
  // screen and listing must each hold it twice.
  unit_close(1000);
  std::vector<std::string> twice = want;
  twice.insert(twice.end(), want.begin(), want.end());
  EXPECT_EQ(cap.lines(), twice);
  EXPECT_EQ(test::split_lines(dir.read("sim.lst")), twice);
}

}  // namespace
}  // namespace qv
