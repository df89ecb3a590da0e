#include "utilities/memory/memory_snapshot.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "test_support.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {
namespace {

using MemorySnapshotTest = test::CleanRun;

// What the owners hold goes back, whatever kind; what others hold, and the storage a slice shares
// with an owner outside the copy, are left as they are.
TEST_F(MemorySnapshotTest, PutsBackWhatTheOwnersHoldAndNothingElse) {
  int* count = nullptr;
  double* stage = nullptr;
  bool* flag = nullptr;
  std::string* word = nullptr;
  Array1<double> heads, other, sln;
  Array2<int> status;
  Array1<std::string> names;
  mem_allocate(count, "COUNT", "GWF/LAK-1");
  mem_allocate(stage, "STAGE", "GWF");
  mem_allocate(flag, "FLAG", "GWF/LAK-1");
  mem_allocate(word, 8, "WORD", "GWF/LAK-1");
  mem_allocate(heads, 3, "HEADS", "GWF");
  mem_allocate(status, 2, 2, "STATUS", "GWF/LAK-1");
  mem_allocate(names, 8, 2, "NAMES", "GWF/LAK-1");
  mem_allocate(other, 2, "HEADS", "GWF2");
  mem_allocate(sln, 5, "X", "SLN_1");
  Array1<double> rows(sln.data() + 1, 2);
  mem_register(rows, "X", "GWF", "X", "SLN_1");
  Array1<double> shared(sln.data() + 3, 2);
  mem_register(shared, "Y", "GWF", "X", "ELSEWHERE");

  *count = 4;
  *stage = 2.5;
  *flag = true;
  *word = "ACTIVE";
  heads(1) = 1.0, heads(3) = 3.0;
  status(2, 2) = 7;
  names(2) = "LAKE";
  other(1) = 9.0;
  for (int i = 1; i <= 5; ++i) sln(i) = i;

  MemorySnapshot snap;
  snap.snap_take({"GWF"}, {"SLN_1"});
  EXPECT_FALSE(snap.snap_empty());

  *count = 5;
  *stage = -1.0;
  *flag = false;
  *word = "INACTIVE";
  heads(3) = 30.0;
  status(2, 2) = 0;
  names(2) = "POND";
  other(1) = 90.0;
  for (int i = 1; i <= 5; ++i) sln(i) = 10.0 * i;
  snap.snap_restore();

  EXPECT_EQ(*count, 4);
  EXPECT_EQ(*stage, 2.5);
  EXPECT_TRUE(*flag);
  EXPECT_EQ(*word, "ACTIVE");
  EXPECT_EQ(heads(3), 3.0);
  EXPECT_EQ(status(2, 2), 7);
  EXPECT_EQ(names(2), "LAKE");
  // Another model's variable and the rest of the solution's storage are not the owners'.
  EXPECT_EQ(other(1), 90.0);
  EXPECT_EQ(sln(1), 10.0);
  // The model's rows of the solution vector go back; a slice of another source does not.
  EXPECT_EQ(sln(2), 2.0);
  EXPECT_EQ(sln(3), 3.0);
  EXPECT_EQ(sln(4), 40.0);
  EXPECT_EQ(sln(5), 50.0);
}

// A variable reallocated after the copy keeps the values it has: the copy is of other storage.
TEST_F(MemorySnapshotTest, ReallocatedVariableKeepsItsNewValues) {
  Array1<double> a;
  mem_allocate(a, 2, "A", "GWT");
  a(1) = 1.0;
  MemorySnapshot snap;
  snap.snap_take({"GWT"});
  mem_reallocate(a, 3, "A", "GWT");
  a(1) = 5.0;
  a(3) = 6.0;
  snap.snap_restore();
  EXPECT_EQ(a(1), 5.0);
  EXPECT_EQ(a(3), 6.0);
  snap.snap_clear();
  EXPECT_TRUE(snap.snap_empty());
}

// Only what a step may change is copied: a variable marked fixed or formed keeps what it holds
// when the copy is put back, an unmarked one goes back; the copy's storage is the kept ones'.
TEST_F(MemorySnapshotTest, FixedAndFormedVariablesAreLeftOut) {
  Array1<double> heads, top, flows;
  mem_allocate(heads, 4, "X", "GWF");
  mem_allocate(top, 4, "TOP", "GWF/DIS");
  mem_allocate(flows, 4, "FLOWJA", "GWF");
  mem_set_step_role("GWF/DIS", StepRole::fixed);
  mem_set_step_role("GWF", StepRole::formed, {"FLOWJA", "NOT_THERE"});
  heads(1) = top(1) = flows(1) = 1.0;
  MemorySnapshot snap;
  snap.snap_take({"GWF"});
  EXPECT_EQ(snap.snap_bytes(), 4 * sizeof(double));
  EXPECT_EQ(MemorySnapshot::snap_measure({"GWF"}), 4 * sizeof(double));
  heads(1) = top(1) = flows(1) = 2.0;
  snap.snap_restore();
  EXPECT_EQ(heads(1), 1.0);
  EXPECT_EQ(top(1), 2.0);
  EXPECT_EQ(flows(1), 2.0);
}

// The check the retried-step tests run: a fixed variable that changed is named, a formed real
// array is filled with NaN, a kept one is put back.
TEST_F(MemorySnapshotTest, CheckingNamesAFixedVariableThatChanged) {
  struct Checking {
    Checking() {
      MemorySnapshot::snap_check_failures().clear();
      MemorySnapshot::snap_set_checking(true);
    }
    ~Checking() { MemorySnapshot::snap_set_checking(false); }
  } checking;
  Array1<double> heads, top, flows;
  Array1<int> cells;
  mem_allocate(heads, 2, "X", "GWF");
  mem_allocate(top, 2, "TOP", "GWF/DIS");
  mem_allocate(cells, 2, "IDOMAIN", "GWF/DIS");
  mem_allocate(flows, 2, "FLOWJA", "GWF");
  mem_set_step_role("GWF/DIS", StepRole::fixed);
  mem_set_step_role("GWF", StepRole::formed, {"FLOWJA"});
  MemorySnapshot snap;
  snap.snap_take({"GWF"});
  heads(2) = 3.0;
  top(2) = 5.0;
  flows(2) = 7.0;
  snap.snap_restore();
  EXPECT_EQ(heads(2), 0.0);
  EXPECT_EQ(MemorySnapshot::snap_check_failures(), std::vector<std::string>{"GWF/DIS/TOP"});
  EXPECT_TRUE(std::isnan(flows(1)) && std::isnan(flows(2)));
}

}  // namespace
}  // namespace qv
