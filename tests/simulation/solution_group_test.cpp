/*
 * Checks how sgp_ca repeats the solutions of a group and reports the outcome. Each test builds its
 * case from the fixture: solutions first, then groups that refer to them by list position. The
 * tests that solve then call sgp_ca and look at the recorded passes, sim_converged,
 * last_step_failed or the listing text. Reading the listing closes its unit, so it comes after the
 * solve.
 */
#include "simulation/solution_group.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/base_solution.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "test_support.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

// A solution that converges from its n-th call on (never when n is 0) and records the
// picard_pass of every call.
class CountingSolution : public BaseSolutionType {
 public:
  explicit CountingSolution(int converge_from) : converge_from_(converge_from) {}
  std::vector<int> passes;
  void sln_df() override {}
  void sln_ar() override {}
  void sln_calculate_delt() override {}
  void sln_ad() override {}
  // The pass is stored first, so call counts from 1. With converge_from 2, call 1 clears the flag
  // and call 2 leaves it.
  void sln_ca(int& group_converged, int picard_pass) override {
    passes.push_back(picard_pass);
    const int call = static_cast<int>(passes.size());
    if (converge_from_ == 0 || call < converge_from_) group_converged = 0;
  }
  void sln_ot() override {}
  void sln_fp() override {}
  void sln_da() override {}

 private:
  int converge_from_;
};

class SolutionGroup : public test::CleanRun {
 protected:
  test::TempDir dir;
  // The scalars must be allocated before KPER and KSTP are written through their pointers. Period
  // 2 and step 5 reappear in the expected failure messages.
  void SetUp() override {
    test::CleanRun::SetUp();
    tdis_allocate_scalars();
    *tdis().KPER = 2;
    *tdis().KSTP = 5;
    simvars().sim_listing_unit = 1100;
    unit_open(1100, "sim.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE");
    // Starts at 1, so a 0 seen by a test was set during the solve.
    simvars().sim_converged = 1;
  }
  // The raw pointer is taken before the move, which empties s. The list owns the solution, so the
  // pointer is good only while it stays there.
  CountingSolution* add_solution(int converge_from) {
    auto s = std::make_unique<CountingSolution>(converge_from);
    auto* p = s.get();
    solution_list().list_add(std::move(s));
    return p;
  }
  // The group gets the next free list position as its number. The ids are positions in the
  // solution list, counted from 1, and must already exist.
  SolutionGroupType* add_group(int mxiter, std::vector<int> ids) {
    auto g = sgp_cr(solution_group_list().list_count() + 1);
    g->mxiter = mxiter;
    for (int id : ids) g->sgp_add_solution(id, solution_list().list_get_item(id));
    auto* p = g.get();
    solution_group_list().list_add(std::move(g));
    return p;
  }
  // Closes the unit before reading the file, so call it once, after the last write.
  std::vector<std::string> listing() {
    unit_close(1100);
    return test::split_lines(dir.read("sim.lst"));
  }
};

// With mxiter 1 the single pass is called with 0 and no iteration heading is written, so the
// failure message is the only line.
TEST_F(SolutionGroup, SinglePassFailure) {
  auto* s = add_solution(0);
  add_group(1, {1})->sgp_ca();
  EXPECT_EQ(s->passes, std::vector<int>{0});
  EXPECT_EQ(simvars().sim_converged, 0);
  EXPECT_EQ(simctl().last_step_failed, 1);
  EXPECT_EQ(listing(),
            std::vector<std::string>{" Solution Group 1 did not converge for stress period 2 and time step 5"});
}

// In the first pass s1 clears the flag (1 < 2); in the second both converge. Then both are solved
// once more with picard_pass 0, and this closing pass writes no heading. The value is 1 in both
// earlier passes, so it is a flag and not a pass number.
TEST_F(SolutionGroup, PicardConvergesInSecondPassThenOneMorePass) {
  auto* s1 = add_solution(2);
  auto* s2 = add_solution(1);
  add_group(3, {1, 2})->sgp_ca();
  EXPECT_EQ(s1->passes, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(s2->passes, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(simvars().sim_converged, 1);
  EXPECT_EQ(simctl().last_step_failed, 0);
  const std::vector<std::string> expected = {"", "SOLUTION GROUP PICARD ITERATION:      1", "",
                                             "", "SOLUTION GROUP PICARD ITERATION:      2", ""};
  EXPECT_EQ(listing(), expected);
}

// Without convergence there is no closing pass with 0. Three headings of three lines fill l[0] to
// l[8], with the third heading's text at l[7], and the failure message follows at l[9].
TEST_F(SolutionGroup, PicardWithoutConvergence) {
  auto* s1 = add_solution(0);
  add_solution(1);
  add_group(3, {1, 2})->sgp_ca();
  EXPECT_EQ(s1->passes, (std::vector<int>{1, 1, 1}));
  const auto l = listing();
  ASSERT_EQ(l.size(), 10u);
  EXPECT_EQ(l[7], "SOLUTION GROUP PICARD ITERATION:      3");
  EXPECT_EQ(l[9], " Solution Group 1 did not converge for stress period 2 and time step 5");
  EXPECT_EQ(simctl().last_step_failed, 1);
}

// The converging second group resets last_step_failed to 0, while the 0 that the first group left
// in sim_converged remains.
TEST_F(SolutionGroup, LaterGroupClearsTheFailureFlagOnly) {
  add_solution(0);
  add_solution(1);
  add_group(1, {1})->sgp_ca();
  add_group(1, {2})->sgp_ca();
  EXPECT_EQ(simctl().last_step_failed, 0);
  EXPECT_EQ(simvars().sim_converged, 0);
}

// Valid positions run from 1 to the item count, so 0 and count + 1 both answer null, as does
// position 1 of the empty model list.
TEST_F(SolutionGroup, ListsAnswerNullOutsideTheirItems) {
  add_solution(1);
  add_group(1, {1});
  EXPECT_EQ(solution_group_list().list_get_item(0), nullptr);
  EXPECT_EQ(solution_group_list().list_get_item(2), nullptr);
  EXPECT_EQ(solution_list().list_get_item(2), nullptr);
  EXPECT_EQ(model_list().list_get_item(1), nullptr);
  EXPECT_NE(solution_group_list().list_get_item(1), nullptr);
}

}  // namespace
}  // namespace qv
