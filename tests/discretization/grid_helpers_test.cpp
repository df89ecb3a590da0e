#include "discretization/grid_helpers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

struct CellIdCase {
  std::string line;
  bool flag_string;
  bool read;             // the cell id was read (not a name)
  std::vector<int> ids;  // the integers read, when read
  std::string word;      // the name istart..istop marks, when not read
};

class GridReadCellId : public qv::test::CleanRun, public ::testing::WithParamInterface<CellIdCase> {};

TEST_P(GridReadCellId, ReadsIntegersOrMarksTheNameUnchanged) {
  const CellIdCase& c = GetParam();
  std::string line = c.line;
  const std::string before = line;
  int lloc = 1, istart = 0, istop = 0;
  std::vector<int> ids(c.ids.size(), -7);
  if (!c.read) ids.assign(2, -7);
  const bool read = qv::grid_read_cellid(lloc, istart, istop, 0, -1, line, c.flag_string, ids);
  ASSERT_EQ(read, c.read);
  if (c.read) {
    EXPECT_EQ(ids, c.ids);
    EXPECT_GT(lloc, 1);
  } else {
    // The caller reads the name from the same place, as it was written.
    EXPECT_EQ(lloc, 1);
    EXPECT_EQ(line, before);
    ASSERT_GE(istart, 1);
    EXPECT_EQ(line.substr(static_cast<std::size_t>(istart - 1), static_cast<std::size_t>(istop - istart + 1)), c.word);
    EXPECT_EQ(ids, (std::vector<int>{-7, -7}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridReadCellId,
                         ::testing::Values(CellIdCase{" 2 15 rest ", false, true, {2, 15}, ""},
                                           CellIdCase{" 2 15 rest ", true, true, {2, 15}, ""},
                                           CellIdCase{"7 ", true, true, {7}, ""},
                                           CellIdCase{" Well-1 2 3 ", true, false, {}, "Well-1"},
                                           CellIdCase{"'my well' 4 ", true, false, {}, "my well"}));

}  // namespace
