/*
 * Exercises a sparse pattern whose rows hold 1-based column numbers, from adding single entries to
 * writing compressed row arrays. A matrix is first initialized, either with room per row or from
 * existing compressed rows, then receives entries, and is finally sorted or written out. Sorting a
 * matrix row keeps its first column in place, and the expected results here depend on that. Where
 * growth or a start from existing rows is involved, the outcome is compared with a plain model or
 * a second matrix built entry by entry. The remaining tests cover the free functions for row
 * order, standalone rows, array sorting and diagonal sums.
 */
#include "utilities/sparse.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "utilities/memory/array_views.hpp"

namespace qv {
namespace {

using Cols = std::vector<int>;

// Copies the row into a vector so that it can be compared with a literal list and no longer
// depends on the matrix storage.
Cols columns(const SparseMatrix& s, int i) {
  auto c = s.row_columns(i);
  return Cols(c.begin(), c.end());
}

TEST(SparseMatrix, KeepsInsertionOrderAndRejectsDuplicatesWhenAsked) {
  SparseMatrix s;
  s.sparse_init(2, 6, std::vector<int>{4, 4});
  std::vector<int> added;
  for (int j : {1, 5, 3, 5}) {
    // Starts at a value that is neither 0 nor 1, so the test fails if the call doesn't set the
    // flag.
    int iadded = -1;
    s.sparse_addconnection(1, j, 1, iadded);
    added.push_back(iadded);
  }
  // The second 5 is refused: its flag is 0 and it doesn't count towards nnz.
  EXPECT_EQ(added, (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ(columns(s, 1), (Cols{1, 5, 3}));
  EXPECT_EQ(s.row_nnz(1), 3);
  EXPECT_EQ(s.nnz, 3);
  s.sparse_sort();
  EXPECT_EQ(columns(s, 1), (Cols{1, 3, 5}));
}

TEST(SparseMatrix, DuplicatesCountTwiceWithoutTheCheck) {
  SparseMatrix s;
  s.sparse_init(1, 3, 2);
  // Only the value 1 turns the duplicate check on; 2 acts like 0, so column 2 is stored three
  // times.
  for (int inodup : {0, 0, 2}) s.sparse_addconnection(1, 2, inodup);
  EXPECT_EQ(columns(s, 1), (Cols{2, 2, 2}));
  EXPECT_EQ(s.nnz, 3);
}

struct SortCase {
  Cols in, out;
};
class SparseSort : public ::testing::TestWithParam<SortCase> {};

// Entries are added with the check off so that repeated columns reach the sort.
TEST_P(SparseSort, FirstColumnStaysOthersIncrease) {
  const auto& c = GetParam();
  SparseMatrix s;
  s.sparse_init(1, 100, 1);
  for (int j : c.in) s.sparse_addconnection(1, j, 0);
  s.sparse_sort();
  EXPECT_EQ(columns(s, 1), c.out);
}

// {4, 9, 2} becomes {4, 2, 9}: the 4 stays in front although 2 is smaller. A row of two, such as
// {7, 3}, can't change because only one entry is free to move. Repeated columns are kept, as the
// row starting with 50 shows.
INSTANTIATE_TEST_SUITE_P(Rows, SparseSort,
                         ::testing::Values(SortCase{{4, 9, 2}, {4, 2, 9}}, SortCase{{7, 3}, {7, 3}}, SortCase{{5}, {5}},
                                           SortCase{{1, 9, 8, 7, 6, 5, 4, 3, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                           SortCase{{50, 3, 3, 1, 2, 2}, {50, 1, 2, 2, 3, 3}}));

TEST(SparseMatrix, LongRowsSortLikeShortOnes) {
  SparseMatrix s;
  s.sparse_init(1, 1000, 1);
  Cols in{500};
  std::mt19937 gen(7);
  // 200 random columns after the fixed 500 make a row far longer than the cases above, with
  // repeats possible.
  for (int k = 0; k < 200; ++k) in.push_back(static_cast<int>(gen() % 1000) + 1);
  for (int j : in) s.sparse_addconnection(1, j, 0);
  s.sparse_sort();
  Cols want = in;
  std::sort(want.begin() + 1, want.end());
  EXPECT_EQ(columns(s, 1), want);
}

TEST(SparseMatrix, FullRowGrowsByOneEntry) {
  SparseMatrix s;
  s.sparse_init(3, 3, std::vector<int>{2, 1, 2});
  s.sparse_addconnection(1, 1, 1);
  s.sparse_addconnection(1, 2, 1);
  EXPECT_EQ(s.row_capacity(1), 2);
  s.sparse_addconnection(1, 3, 1);
  // The capacity goes from 2 to 3 and not to 4: a full row gains exactly the one place it needs.
  EXPECT_EQ(s.row_capacity(1), 3);
  EXPECT_EQ(columns(s, 1), (Cols{1, 2, 3}));
  // The rows around it are not disturbed by the move.
  s.sparse_addconnection(2, 2, 1);
  s.sparse_addconnection(3, 3, 1);
  EXPECT_EQ(columns(s, 2), (Cols{2}));
  EXPECT_EQ(columns(s, 3), (Cols{3}));
}

TEST(SparseMatrix, RowWithoutRoomGrowsOnItsFirstColumn) {
  SparseMatrix s;
  s.sparse_init(3, 3, std::vector<int>{0, -2});  // the third entry is missing: no room either
  for (int i = 1; i <= 3; ++i) {
    // A room of 0, a negative room and an absent entry all count as capacity 0.
    EXPECT_EQ(s.row_capacity(i), 0);
    int iadded = 0;
    s.sparse_addconnection(i, i, 1, iadded);
    EXPECT_EQ(iadded, 1);
    EXPECT_EQ(s.row_capacity(i), 1);
    EXPECT_EQ(columns(s, i), (Cols{i}));
  }
}

TEST(SparseMatrix, MatchesRowListsUnderHeavyGrowth) {
  // Small starting room and interleaved rows force many moves inside the pool.
  const int n = 60;
  SparseMatrix s;
  std::vector<int> room(n);
  // Room cycles through 0, 1 and 2, while about 50 additions fall on each row, so rows outgrow
  // their room again and again at interleaved times.
  for (int i = 0; i < n; ++i) room[i] = i % 3;
  s.sparse_init(n, n, room);
  std::vector<Cols> ref(n);
  std::mt19937 gen(11);
  for (int k = 0; k < 3000; ++k) {
    const int i = static_cast<int>(gen() % n) + 1;
    const int j = static_cast<int>(gen() % 40) + 1;
    const int inodup = static_cast<int>(gen() % 2);
    int iadded = -1;
    s.sparse_addconnection(i, j, inodup, iadded);
    auto& r = ref[i - 1];
    // The model follows the same rule as the matrix: a column is refused only if the check is on
    // and the row already holds it.
    const bool dup = inodup == 1 && std::find(r.begin(), r.end(), j) != r.end();
    if (!dup) r.push_back(j);
    ASSERT_EQ(iadded, dup ? 0 : 1);
  }
  std::vector<int> ia(n + 1);
  std::vector<int> ja(s.nnz);
  int ierror = -1;
  s.sparse_filliaja(ia, ja, ierror, true);
  ASSERT_EQ(ierror, 0);
  ASSERT_EQ(ia[0], 1);
  for (int i = 1; i <= n; ++i) {
    Cols want = ref[i - 1];
    // Shorter rows have at most one entry after the fixed first one, so there is nothing to sort.
    // The guard also keeps begin() + 1 from being formed on an empty row.
    if (want.size() >= 3) std::sort(want.begin() + 1, want.end());
    // Row i occupies the 1-based positions ia[i-1] up to but not including ia[i]; taking 1 from
    // both ends turns them into C++ offsets.
    Cols got(ja.begin() + (ia[i - 1] - 1), ja.begin() + (ia[i] - 1));
    EXPECT_EQ(got, want) << "row " << i;
  }
}

TEST(SparseMatrix, FillsCompressedRowsWithEmptyRows) {
  SparseMatrix s;
  s.sparse_init(4, 4, 3);
  for (auto [i, j] : {std::pair{1, 1}, {1, 4}, {1, 2}, {3, 3}, {3, 1}}) s.sparse_addconnection(i, j, 1);
  std::vector<int> iastore(5), jastore(5);
  Array1<int> ia(iastore.data(), 5), ja(jastore.data(), 5);  // registered arrays are views
  int ierror = -1;
  s.sparse_filliaja(ia, ja, ierror);
  EXPECT_EQ(ierror, 0);
  // Row 1 has three entries, so row 2 starts at 4; row 2 is empty, so row 3 starts at 4 as well.
  // Row 3 has two entries and row 4 none, which repeats the 6, one past the last entry.
  EXPECT_EQ(iastore, (std::vector<int>{1, 4, 4, 6, 6}));
  EXPECT_EQ(jastore, (std::vector<int>{1, 4, 2, 3, 1}));  // not sorted unless asked
  // The same matrix can be written out twice. With sorting, row 1 goes from {1, 4, 2} to {1, 2,
  // 4}, while row 3 keeps {3, 1} because its first column is fixed.
  s.sparse_filliaja(ia, ja, ierror, true);
  EXPECT_EQ(jastore, (std::vector<int>{1, 2, 4, 3, 1}));
}

struct SizeCase {
  int nia, nja, ierror;
};
class SparseFillSizes : public ::testing::TestWithParam<SizeCase> {};

// Three rows with four entries need 4 places in each array. A wrong length of ia gives 1, of ja 2,
// and of both 3; an array that is too long is refused just like one that is too short.
TEST_P(SparseFillSizes, WrongSizesLeaveArraysUntouched) {
  const auto& c = GetParam();
  SparseMatrix s;
  s.sparse_init(3, 3, 2);
  for (int i = 1; i <= 3; ++i) s.sparse_addconnection(i, i, 1);
  s.sparse_addconnection(1, 3, 1);
  // The fill of -7 is neither a row start nor a column, so any write before the size check would
  // show.
  std::vector<int> ia(c.nia, -7), ja(c.nja, -7);
  int ierror = -1;
  s.sparse_filliaja(ia, ja, ierror, true);
  EXPECT_EQ(ierror, c.ierror);
  if (c.ierror != 0) {
    EXPECT_TRUE(std::all_of(ia.begin(), ia.end(), [](int v) { return v == -7; }));
    EXPECT_TRUE(std::all_of(ja.begin(), ja.end(), [](int v) { return v == -7; }));
  } else {
    EXPECT_EQ(ia, (std::vector<int>{1, 3, 4, 5}));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SparseFillSizes,
                         ::testing::Values(SizeCase{4, 4, 0}, SizeCase{3, 4, 1}, SizeCase{5, 4, 1}, SizeCase{4, 3, 2},
                                           SizeCase{4, 5, 2}, SizeCase{3, 5, 3}, SizeCase{0, 0, 3}));

// The second initialization has another shape, and nothing of the entry stored earlier in row 1
// may survive it.
TEST(SparseMatrix, StartsAgainAfterDestroy) {
  SparseMatrix s;
  s.sparse_init(2, 2, 2);
  s.sparse_addconnection(1, 1, 1);
  s.sparse_destroy();
  s.sparse_init(3, 3, std::vector<int>{1, 1, 1});
  EXPECT_EQ(s.nrow, 3);
  EXPECT_EQ(s.nnz, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(s.row_nnz(i), 0);
}

// A pattern started from compressed rows ends as one whose rows were started at their lengths
// and given their columns in order, whatever is added and sorted after; it is still the start
// rows only where nothing changed them.
struct StartCase {
  // Becomes part of the test name, so it has to be unique within the suite and free of blanks and
  // punctuation.
  const char* name;
  Cols ia, ja;
  std::vector<std::array<int, 3>> added;  // row, column, inodup
  bool sorted;
  bool start_rows_after;
};
class SparseStartRows : public ::testing::TestWithParam<StartCase> {};

// Runs the same additions and output on two matrices, one started from compressed rows and one
// built entry by entry, and demands equal contents, capacities, flags and arrays. The built one
// serves as the reference.
TEST_P(SparseStartRows, EndAsRowsAddedOneByOne) {
  const StartCase& c = GetParam();
  const int n = static_cast<int>(c.ia.size()) - 1;
  SparseMatrix started, built;
  started.sparse_init_rows(n, n, c.ia.data(), c.ja.data());
  EXPECT_TRUE(started.sparse_is_start_rows());
  EXPECT_TRUE(started.sparse_holds_rows(c.ia.data(), c.ja.data()));
  Cols room;
  // The room equals the row length, so both matrices start full and any accepted addition has to
  // grow a row.
  for (int i = 0; i < n; ++i) room.push_back(c.ia[i + 1] - c.ia[i]);
  built.sparse_init(n, n, room);
  for (int i = 1; i <= n; ++i)
    for (int k = c.ia[i - 1]; k < c.ia[i]; ++k) built.sparse_addconnection(i, c.ja[k - 1], 0);
  ASSERT_EQ(started.nnz, built.nnz);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(columns(started, i), columns(built, i));
    EXPECT_EQ(started.row_capacity(i), built.row_capacity(i));
  }
  for (const auto& [i, j, inodup] : c.added) {
    int a = -1, b = -1;
    started.sparse_addconnection(i, j, inodup, a);
    built.sparse_addconnection(i, j, inodup, b);
    EXPECT_EQ(a, b) << i << " " << j;
  }
  // Sized only after the additions, since the output call accepts nothing but exact lengths.
  Cols ia1(n + 1), ja1(started.nnz), ia2(n + 1), ja2(built.nnz);
  int e1 = -1, e2 = -1;
  started.sparse_filliaja(ia1, ja1, e1, c.sorted);
  built.sparse_filliaja(ia2, ja2, e2, c.sorted);
  ASSERT_EQ(e1, 0);
  ASSERT_EQ(e2, 0);
  EXPECT_EQ(ia1, ia2);
  EXPECT_EQ(ja1, ja2);
  // Checked after the output because sorting can also end this state. Row {2, 3, 1} is reordered
  // to {2, 1, 3}, but even {2, 3, 3}, where sorting moves nothing, is expected to give false.
  // Refused duplicates leave the state alone.
  EXPECT_EQ(started.sparse_is_start_rows(), c.start_rows_after);
  // Growing rows of its own never loses what it started from.
  EXPECT_TRUE(started.sparse_holds_rows(c.ia.data(), c.ja.data()));
  started.sparse_destroy();
  EXPECT_FALSE(started.sparse_holds_rows(c.ia.data(), c.ja.data()));
}

// Three rows of a chain 1-2-3 and variations.
INSTANTIATE_TEST_SUITE_P(
    Cases, SparseStartRows,
    ::testing::Values(StartCase{"HeldEntriesChangeNothing",
                                {1, 3, 6, 8},
                                {1, 2, 2, 1, 3, 3, 2},
                                {{1, 1, 1}, {2, 3, 1}, {3, 2, 1}, {2, 1, 1}},
                                true,
                                true},
                      StartCase{"NewEntryGivesRowsOfItsOwn",
                                {1, 3, 6, 8},
                                {1, 2, 2, 1, 3, 3, 2},
                                {{1, 3, 1}, {3, 1, 1}, {1, 3, 1}},
                                true,
                                false},
                      StartCase{"UncheckedEntryIsAdded", {1, 3, 6, 8}, {1, 2, 2, 1, 3, 3, 2}, {{2, 3, 0}}, true, false},
                      StartCase{"SortOrdersUnorderedRows", {1, 3, 6, 8}, {1, 2, 2, 3, 1, 3, 2}, {}, true, false},
                      StartCase{"UnorderedRowsStayWithoutSort", {1, 3, 6, 8}, {1, 2, 2, 3, 1, 3, 2}, {}, false, true},
                      StartCase{"RepeatedColumnIsSorted", {1, 3, 6, 8}, {1, 2, 2, 3, 3, 3, 2}, {}, true, false},
                      StartCase{"EmptyRow", {1, 2, 2, 3}, {1, 3}, {{2, 2, 1}}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct OrderCase {
  const char* name;
  Cols ia, ja;
  bool ordered;
};
class RowsOrder : public ::testing::TestWithParam<OrderCase> {};

// The row count comes from ia, which has one entry more than there are rows.
TEST_P(RowsOrder, DiagonalFirstThenAscendingWithoutRepeats) {
  const OrderCase& c = GetParam();
  EXPECT_EQ(rows_diagonal_first_ascending(static_cast<int>(c.ia.size()) - 1, c.ia.data(), c.ja.data()), c.ordered);
}

// One offending row is enough for false. In DiagonalAgain row 2 is {2, 1, 2}: it ascends after the
// diagonal but repeats it. An empty row fails because it has no diagonal to put first.
INSTANTIATE_TEST_SUITE_P(Cases, RowsOrder,
                         ::testing::Values(OrderCase{"Chain", {1, 3, 6, 8}, {1, 2, 2, 1, 3, 3, 2}, true},
                                           OrderCase{"DiagonalAlone", {1, 2, 3}, {1, 2}, true},
                                           OrderCase{"DiagonalNotFirst", {1, 3, 6, 8}, {2, 1, 2, 1, 3, 3, 2}, false},
                                           OrderCase{"Descending", {1, 3, 6, 8}, {1, 2, 2, 3, 1, 3, 2}, false},
                                           OrderCase{"Repeated", {1, 3, 6, 8}, {1, 2, 2, 3, 3, 3, 2}, false},
                                           OrderCase{"DiagonalAgain", {1, 3, 6, 8}, {1, 2, 2, 1, 2, 3, 2}, false},
                                           OrderCase{"EmptyRow", {1, 2, 2}, {1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SparseRow, AddsToAStandaloneRow) {
  RowType row;  // no room at all
  int iadded = -1;
  sparse_row_addconnection(4, row, 1, iadded);
  EXPECT_EQ(iadded, 1);
  sparse_row_addconnection(2, row, 1, iadded);
  sparse_row_addconnection(4, row, 1, iadded);
  EXPECT_EQ(iadded, 0);
  sparse_row_addconnection(4, row, 0, iadded);
  EXPECT_EQ(iadded, 1);
  EXPECT_EQ(row.nnz, 3);
  // The unchecked 4 is appended although the row already holds one, and the columns stay in the
  // order in which they were added.
  EXPECT_EQ(row.icolarray, (Cols{4, 2, 4}));
}

TEST(SparseRow, SortsThePrefixOfAnArray) {
  Cols a{5, 1, 4, 2, 3};
  // Only {5, 1, 4} is sorted. Unlike a matrix row, the first element takes part, so the 5 moves to
  // the third place.
  sparse_sort_intarray(3, a);
  EXPECT_EQ(a, (Cols{1, 4, 5, 2, 3}));
  // A count of zero changes nothing.
  sparse_sort_intarray(0, a);
  sparse_sort_intarray(99, a);  // never past the array
  EXPECT_EQ(a, (Cols{1, 2, 3, 4, 5}));
}

TEST(SparseCsr, DiagonalReceivesTheSumOfItsRow) {
  // Row 1: positions 1-3, row 2: position 4 only, row 3: positions 5-6.
  std::vector<int> ia{1, 4, 5, 7};
  std::vector<double> flowja{0.5, 1.0, -3.0, 9.0, 1.0, 1.0e16};
  std::vector<int> ia3{1, 4, 5, 8};
  std::vector<double> flowja3{0.5, 1.0, -3.0, 9.0, 1.0, 1.0e16, -1.0e16};
  // The old diagonal is part of the sum: 0.5 + 1.0 - 3.0 gives -1.5 in row 1. Row 2 holds only its
  // diagonal and keeps 9.0.
  sparse_csr_diagsum(ia, flowja);
  EXPECT_EQ(flowja, (std::vector<double>{-1.5, 1.0, -3.0, 9.0, 1.0 + 1.0e16, 1.0e16}));
  // Entries go into the diagonal one at a time, in row order.
  sparse_csr_diagsum(ia3, flowja3);
  // Near 1.0e16 doubles are 2 apart, so adding 1.0 is lost to rounding and the sum ends at 0.
  // Summing the other entries first would give 1.0, so regrouping the additions would fail here.
  double want = 1.0;
  want += 1.0e16;
  want += -1.0e16;
  EXPECT_EQ(flowja3[4], want);
}

}  // namespace
}  // namespace qv
