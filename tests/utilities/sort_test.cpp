/*
 * Checks a sort that reorders an integer companion array along with its keys, together with the
 * routines that list distinct values and pick the largest ones. Nearly all the sort tests start
 * the companion as 1, 2, ..., n, so afterwards each entry tells which 1-based position the value
 * came from. Small inputs are compared with exact expected orders, ties included, while large
 * random ones are checked by properties or against std::sort. One fixture covers the failure path,
 * where a companion of the wrong length ends the call with an exception.
 */
#include "utilities/sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "test_support.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"

namespace qv {
namespace {

using Ints = std::vector<int>;

// Gives the positions 1 to n, not 0 to n-1, so a test has to subtract 1 before using an entry as a
// C++ index. Zero gives an empty vector.
Ints iota1(std::size_t n) {
  Ints v(n);
  std::iota(v.begin(), v.end(), 1);
  return v;
}

// The sorted value 1 came from position 2, 2 from position 3 and 3 from position 1, which gives
// the companion {2, 3, 1}.
TEST(Qsort, CarriesTheCompanionAlong) {
  Ints v{3, 1, 2}, indx{1, 2, 3};
  qsort(indx, v);
  EXPECT_EQ(v, (Ints{1, 2, 3}));
  EXPECT_EQ(indx, (Ints{2, 3, 1}));
}

// Tie orders worked out by hand from the partition and insertion steps.
struct TieCase {
  Ints v, indx;
};
class QsortTies : public ::testing::TestWithParam<TieCase> {};

// The expected companion pins down where equal values end up, which a check of the sorted values
// alone can't see. Any change to the pivot choice or the partition loop may therefore fail here
// although the result is still sorted.
TEST_P(QsortTies, GiveTheAlgorithmsOrder) {
  const auto& c = GetParam();
  Ints v = c.v, indx = iota1(v.size());
  qsort(indx, v);
  EXPECT_EQ(indx, c.indx);
  Ints sorted = c.v;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(v, sorted);
  // The same order for real values.
  std::vector<double> d(c.v.begin(), c.v.end());
  // A fresh companion is needed because the first call has already permuted the other one.
  Ints indx2 = iota1(d.size());
  qsort(indx2, d);
  EXPECT_EQ(indx2, c.indx);
}

// In the first case the ones sit at the even positions 2 to 14 and the twos at the odd positions 1
// to 15, so a stable result lists the evens first. The last case, 18 equal values, shows that this
// stability ends once partitioning starts: position 11 lands second.
INSTANTIATE_TEST_SUITE_P(Cases, QsortTies,
                         ::testing::Values(
                             // At most 15 values: insertion alone, equal values keep their input order.
                             TieCase{{2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2},
                                     {2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15}},
                             // 16 values: one partition step.
                             TieCase{{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3},
                                     {4, 2, 7, 1, 10, 16, 3, 5, 9, 11, 8, 14, 12, 6, 13, 15}},
                             TieCase{{2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1},
                                     {20, 2, 18, 16, 14, 12, 10, 8, 6, 4, 9, 7, 11, 13, 5, 15, 17, 3, 19, 1}},
                             TieCase{Ints(18, 5), {1, 11, 17, 16, 15, 14, 13, 12, 9, 10, 2, 8, 7, 6, 5, 4, 3, 18}}));

TEST(Qsort, SortsLargeArraysAndKeepsPairs) {
  std::mt19937 gen(3);
  // The sizes 15, 16 and 17 straddle the switch from pure insertion to partitioning; 0 and 1 leave
  // nothing to sort.
  for (std::size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 100u, 1000u, 100000u}) {
    // A spread of 3 yields just -1, 0 and 1, so large arrays consist almost wholly of ties; the
    // wide spread makes ties rare.
    for (int spread : {3, 1000000}) {
      std::vector<double> v(n);
      for (auto& x : v) x = static_cast<double>(gen() % spread) - spread / 2;
      const auto orig = v;
      Ints indx = iota1(n);
      qsort(indx, v);
      ASSERT_TRUE(std::is_sorted(v.begin(), v.end())) << n;
      for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(v[k], orig[indx[k] - 1]) << n << " " << k;
      // The pair check above would accept one position used twice for equal values. Sorting the
      // companion and comparing it with 1 to n proves it is still a permutation.
      std::sort(indx.begin(), indx.end());
      ASSERT_EQ(indx, iota1(n));
    }
  }
}

TEST(Qsort, SortedAndReversedInputsStayShallow) {
  // Inputs that drive a quicksort to its worst depth; the stack limit must not be hit.
  for (int n : {100000, 300000}) {
    Ints up = iota1(n), down(up.rbegin(), up.rend());
    Ints organ(n);
    // Rises to n/2 and falls back to 1, so apart from 0 and the peak each value occurs twice, once
    // in each half.
    for (int k = 0; k < n; ++k) organ[k] = k < n / 2 ? k : n - k;
    for (Ints* v : {&up, &down, &organ}) {
      Ints indx = iota1(n);
      EXPECT_NO_THROW(qsort(indx, *v));
      EXPECT_TRUE(std::is_sorted(v->begin(), v->end()));
    }
  }
}

TEST(Qsort, NanSortsLastAndNeverRunsOff) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 gen(5);
  for (int n : {5, 16, 40, 1000}) {
    std::vector<double> v(n);
    int nnan = 0;
    for (auto& x : v) {
      if (gen() % 4 == 0) {
        x = nan;
        ++nnan;
      } else {
        x = static_cast<double>(gen() % 50);
      }
    }
    v[0] = nan;  // also where the pivot and the sentinels are picked
    v[n / 2] = nan;
    // Counted again because the two writes above may have replaced a number or hit an existing
    // NaN, so the running count can be off.
    nnan = static_cast<int>(std::count_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }));
    Ints indx = iota1(n);
    qsort(indx, v);
    // Only the part before the NaNs is tested for order, since comparisons with NaN are false and
    // would make is_sorted meaningless there.
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end() - nnan));
    EXPECT_TRUE(std::all_of(v.end() - nnan, v.end(), [](double x) { return std::isnan(x); }));
  }
}

class QsortStop : public test::CleanRun {};

TEST_F(QsortStop, ShortCompanionStopsTheRun) {
  test::ScreenCapture quiet;
  sim_init_messages();
  Ints v{3, 2, 1}, indx{1, 2};
  try {
    qsort(indx, v);
    FAIL() << "no stop";
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 2);
  }
  EXPECT_EQ(sim_count_errors(), 1);
  // The keys are unchanged, so the length check has to come before the first exchange.
  EXPECT_EQ(v, (Ints{3, 2, 1}));
}

TEST(DistinctValues, IntegerAndReal) {
  struct Case {
    Ints a, u;
  };
  for (const auto& c : {Case{{5, 3, 5, 1, 3}, {1, 3, 5}}, Case{{4}, {4}}, Case{{}, {}},
                        Case{{2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, -1}, {-1, 2}}}) {
    Ints u{9, 9, 9, 9, 9, 9, 9};  // replaced, not appended to
    distinct_values_int(c.a, u);
    EXPECT_EQ(u, c.u);
    std::vector<double> a(c.a.begin(), c.a.end()), ud{7.0};
    distinct_values_dbl(a, ud);
    EXPECT_EQ(ud, std::vector<double>(c.u.begin(), c.u.end()));
  }
  const Ints a{5, 3, 5, 1, 3};
  Ints u;
  distinct_values_int(a, u);
  EXPECT_EQ(a, (Ints{5, 3, 5, 1, 3}));  // the input is left alone
}

struct LargestCase {
  std::vector<double> v;
  int n;
  bool reverse;
  Ints indx;
};
class SelectLargest : public ::testing::TestWithParam<LargestCase> {};

TEST_P(SelectLargest, PositionsOfTheLargestValues) {
  const auto& c = GetParam();
  // The -1 fill can't be a position, so entries that the call leaves unwritten stay visible in the
  // comparison.
  Ints indx(c.n, -1);
  const auto v = c.v;
  select_largest_dbl(indx, v, c.reverse);
  EXPECT_EQ(indx, c.indx);
  EXPECT_EQ(v, c.v);
}

// In {4, 9, 1, 7} the two largest are 9 at position 2 and 7 at position 4. Without reverse they
// are listed by increasing value, {4, 2}; with reverse the largest comes first, {2, 4}.
INSTANTIATE_TEST_SUITE_P(Cases, SelectLargest,
                         ::testing::Values(LargestCase{{4, 9, 1, 7}, 2, false, {4, 2}},
                                           LargestCase{{4, 9, 1, 7}, 2, true, {2, 4}},
                                           LargestCase{{4, 9, 1, 7}, 4, false, {3, 1, 4, 2}},
                                           LargestCase{{4, 9, 1, 7}, 4, true, {2, 4, 1, 3}},
                                           // More room than values: only size(v) entries are written.
                                           LargestCase{{4, 9}, 3, false, {1, 2, -1}},
                                           // An equal value never replaces the smallest one kept.
                                           LargestCase{{5, 5, 5, 5}, 1, false, {1}},
                                           LargestCase{{3, 5, 5, 3, 5}, 2, false, {3, 2}},
                                           LargestCase{{1, 2, 3, 4, 5, 6, 7, 8}, 3, false, {6, 7, 8}},
                                           LargestCase{{8, 7, 6, 5, 4, 3, 2, 1}, 3, true, {1, 2, 3}},
                                           LargestCase{{}, 2, false, {-1, -1}}, LargestCase{{1, 2}, 0, false, {}}));

TEST(SelectLargest, AgreesWithAFullSortOnDistinctValues) {
  std::mt19937 gen(9);
  std::vector<double> v(5000);
  // Multiples of 0.5 are exact and all different, so only one order is right and tie handling
  // can't affect the comparison.
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<double>(k) * 0.5;
  std::shuffle(v.begin(), v.end(), gen);
  Ints all = iota1(v.size());
  std::sort(all.begin(), all.end(), [&](int a, int b) { return v[a - 1] < v[b - 1]; });
  Ints indx(37);
  select_largest_dbl(indx, v);
  EXPECT_EQ(indx, Ints(all.end() - 37, all.end()));
}

}  // namespace
}  // namespace qv
