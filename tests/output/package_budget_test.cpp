#include "output/package_budget.hpp"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PackageBudget, LinkedFlowsComeFromThePackageArrays) {
  int nbound = 2;
  std::vector<int> nodelist = {3, 1};
  std::vector<double> hcof = {-2.0, -1.0}, rhs = {-10.0, 4.0}, x = {5.0, 0.0, 7.0}, aux = {1.0, 2.0};
  PackageBudgetType p;
  const std::vector<std::string> names = {"CONC"};
  p.pbud_link("WEL-1", names, &nbound, 1, Array1<int>(nodelist.data(), 2), Array1<double>(hcof.data(), 2),
              Array1<double>(rhs.data(), 2), Array2<double>(aux.data(), 1, 2), Array1<double>(x.data(), 3));
  EXPECT_EQ(p.package_name, "WEL-1           ");
  EXPECT_EQ(p.aux_names, (std::vector<std::string>{"CONC            "}));
  EXPECT_DOUBLE_EQ(p.pbud_get_flow(1), -2.0 * 7.0 + 10.0);
  EXPECT_DOUBLE_EQ(p.pbud_get_flow(2), -1.0 * 5.0 - 4.0);
  x[2] = 8.0;  // a link sees the running model's heads
  EXPECT_DOUBLE_EQ(p.pbud_get_flow(1), -6.0);
  nbound = 1;
  EXPECT_EQ(*p.entry_count, 1);
}

TEST(PackageBudget, CopiedFlowsWinOverAnEarlierLinkAndLeaveItsArraysAlone) {
  int nbound = 2;
  std::vector<int> nodelist = {1, 2};
  std::vector<double> hcof = {1.0, 1.0}, rhs = {0.0, 0.0}, x = {1.0, 1.0}, aux;
  PackageBudgetType p;
  p.pbud_link("RIV", {}, &nbound, 0, Array1<int>(nodelist.data(), 2), Array1<double>(hcof.data(), 2),
              Array1<double>(rhs.data(), 2), Array2<double>(), Array1<double>(x.data(), 2));
  const std::vector<std::string> names = {"A", "B"};
  p.pbud_copy_values("RIV", names, 3, 2, std::vector<int>{9, 8, 7}, std::vector<double>{0.5, -0.5, 2.0},
                     std::vector<double>{1, 2, 3, 4, 5, 6});
  EXPECT_EQ(nodelist, (std::vector<int>{1, 2}));
  EXPECT_EQ(*p.entry_count, 3);
  EXPECT_EQ(nbound, 2);
  EXPECT_DOUBLE_EQ(p.pbud_get_flow(2), -0.5);
  EXPECT_EQ(p.nodes(3), 7);
  EXPECT_EQ(p.aux_values(2, 3), 6.0);
  // A shorter copy keeps the larger arrays and the new count.
  p.pbud_copy_values("RIV", names, 1, 2, std::vector<int>{4}, std::vector<double>{9.0}, std::vector<double>{7, 8});
  EXPECT_EQ(*p.entry_count, 1);
  EXPECT_EQ(p.nodes.size(), 3);
  EXPECT_DOUBLE_EQ(p.pbud_get_flow(1), 9.0);
  EXPECT_EQ(p.aux_values(1, 1), 7.0);
}

TEST(PackageBudget, EmptyCopyStillCountsAsCopied) {
  PackageBudgetType p;
  p.pbud_copy_values("DRN", {}, 0, 0, {}, {}, {});
  EXPECT_EQ(*p.entry_count, 0);
  EXPECT_EQ(p.aux_count, 0);
}

// A stream's record of a flow file holds only its reaches with a cell: reaches 1, 3 and 4 of
// four. Each entry is found by its reach number; a reach the record left out has no entry.
TEST(PackageBudget, CopiedEntriesAreFoundByTheirNumbers) {
  PackageBudgetType p;
  p.pbud_copy_values("SFR-1", {}, 3, 0, std::vector<int>{11, 12, 13}, std::vector<double>{1.0, 2.0, 3.0}, {});
  EXPECT_FALSE(p.pbud_has_entry_ids());
  EXPECT_EQ(p.pbud_find_entry(3), 3);  // without numbers, the position is the number
  EXPECT_EQ(p.pbud_find_entry(4), 0);
  p.pbud_set_entry_ids(std::vector<int>{4, 1, 3});
  EXPECT_TRUE(p.pbud_has_entry_ids());
  const struct { int number, position; } cases[] = {{1, 2}, {2, 0}, {3, 3}, {4, 1}, {5, 0}, {0, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(p.pbud_find_entry(c.number), c.position) << c.number;
  // The next copy has no numbers until it is given them.
  p.pbud_copy_values("SFR-1", {}, 1, 0, std::vector<int>{11}, std::vector<double>{1.0}, {});
  EXPECT_FALSE(p.pbud_has_entry_ids());
  EXPECT_EQ(p.pbud_find_entry(1), 1);
}

}  // namespace
}  // namespace qv
