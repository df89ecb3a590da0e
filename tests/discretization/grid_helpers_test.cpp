/*
 * Exercises the helpers that grid types share: reading a cell id from a line, counting and
 * renumbering active cells, and reading the options block. The cell id tests need just a string,
 * while the others work on a bare DisBaseType. Its scalars have to be allocated before the test
 * sets them, and dis_da releases them at the end. grid_count_active runs before
 * grid_allocate_reduced, which sizes its arrays by the count of active cells. The cases sit in
 * parameter tables, with the expected listing compared line by line.
 */
#include "discretization/grid_helpers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"
#include "utilities/input_fixture.hpp"

namespace {

struct CellIdCase {
  std::string line;
  // Allows a name in place of the numbers.
  bool flag_string;
  bool read;             // the cell id was read (not a name)
  // Its length also sets how many integers the reader is asked for.
  std::vector<int> ids;  // the integers read, when read
  std::string word;      // the name istart..istop marks, when not read
};

class GridReadCellId : public qv::test::CleanRun, public ::testing::WithParamInterface<CellIdCase> {};

TEST_P(GridReadCellId, ReadsIntegersOrMarksTheNameUnchanged) {
  const CellIdCase& c = GetParam();
  std::string line = c.line;
  const std::string before = line;
  // Positions in the line are counted from 1.
  int lloc = 1, istart = 0, istop = 0;
  // The -7 marks elements the reader has not written.
  std::vector<int> ids(c.ids.size(), -7);
  // A name case has no expected integers, so the buffer gets two elements to show that none is
  // filled.
  if (!c.read) ids.assign(2, -7);
  const bool read = qv::grid_read_cellid(lloc, istart, istop, 0, -1, line, c.flag_string, ids);
  ASSERT_EQ(read, c.read);
  if (c.read) {
    EXPECT_EQ(ids, c.ids);
    EXPECT_GT(lloc, 1);
  } else {
    // The caller reads the name from the same place, as it was written.
    EXPECT_EQ(lloc, 1);
    // A name must keep its case, so the line may not be converted to capitals on the way.
    EXPECT_EQ(line, before);
    // Guards the subtraction below, which would wrap round to a huge offset for an istart of 0.
    ASSERT_GE(istart, 1);
    // istart and istop are 1-based and both inclusive. Well-1 after one blank lies at 2 to 7,
    // which becomes offset 1 and length 6. For a quoted name they mark the text between the
    // quotes.
    EXPECT_EQ(line.substr(static_cast<std::size_t>(istart - 1), static_cast<std::size_t>(istop - istart + 1)), c.word);
    EXPECT_EQ(ids, (std::vector<int>{-7, -7}));
  }
}

// Numbers are read as numbers even when a name is allowed, and text behind them is left alone. The
// quoted case shows that a name may contain a blank.
INSTANTIATE_TEST_SUITE_P(Cases, GridReadCellId,
                         ::testing::Values(CellIdCase{" 2 15 rest ", false, true, {2, 15}, ""},
                                           CellIdCase{" 2 15 rest ", true, true, {2, 15}, ""},
                                           CellIdCase{"7 ", true, true, {7}, ""},
                                           CellIdCase{" Well-1 2 3 ", true, false, {}, "Well-1"},
                                           CellIdCase{"'my well' 4 ", true, false, {}, "my well"}));

struct ReduceCase {
  const char* name;
  std::vector<int> idomain;
  // Columns for the counts in the note; 0 prints them without padding.
  int width;
  int nodes;
  // Left empty to say that no reduction is expected.
  std::vector<int> nodereduced;   // with removed cells
  std::vector<std::string> note;  // the listing, empty without removed cells
};

class GridReduce : public qv::test::InputFixture, public ::testing::WithParamInterface<ReduceCase> {};

TEST_P(GridReduce, CountsNumbersAndNotesRemovedCells) {
  const ReduceCase& c = GetParam();
  qv::DisBaseType d;
  // Allocates the scalars that the next lines write through pointers, so it must come first.
  d.dis_allocate_scalars("GRID");
  *d.iout = LST;
  *d.nodesuser = static_cast<int>(c.idomain.size());
  // Sets nodes, and stops the run when it would be 0.
  qv::grid_count_active(d, c.idomain, "NONE ACTIVE");
  EXPECT_EQ(*d.nodes, c.nodes);
  const bool reduced = qv::grid_allocate_reduced(d, c.idomain, c.width);
  // The result is false when every cell is active, and the reduced numbering is then not compared.
  EXPECT_EQ(reduced, !c.nodereduced.empty());
  // Arrays follow the active count in either case: 3 for three active cells, 2 for the four cells
  // 1, 0, -1, 2.
  EXPECT_EQ(d.top.size(), c.nodes);
  if (reduced) {
    EXPECT_EQ(std::vector<int>(d.nodereduced.begin(), d.nodereduced.end()), c.nodereduced);
  }
  EXPECT_EQ(listing(), c.note);
  d.dis_da();
}

// Values above 0 receive running numbers and the others stay as they are. In 1, 0, -1, 2 the last
// cell is the second active one, so its 2 is a number and not a copy; 0, 3, 0 makes this plain by
// giving 0, 1, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridReduce,
    ::testing::Values(ReduceCase{"AllActive", {1, 1, 1}, 0, 3, {}, {}},
                      ReduceCase{"RemovedAndPassThrough",
                                 {1, 0, -1, 2},
                                 0,
                                 2,
                                 {1, 0, -1, 2},
                                 {"", " THE SPECIFIED IDOMAIN RESULTS IN A REDUCED NUMBER OF CELLS.",
                                  " NUMBER OF USER NODES: 4", " NUMBER OF NODES IN SOLUTION: 2", "", ""}},
                      ReduceCase{"CountsInSevenColumns",
                                 {0, 3, 0},
                                 7,
                                 1,
                                 {0, 1, 0},
                                 {"", " THE SPECIFIED IDOMAIN RESULTS IN A REDUCED NUMBER OF CELLS.",
                                  " NUMBER OF USER NODES:       3", " NUMBER OF NODES IN SOLUTION:       1", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

class GridCountActive : public qv::test::InputFixture {};

TEST_F(GridCountActive, NoActiveCellEndsTheRunWithBothMessages) {
  qv::DisBaseType d;
  d.dis_allocate_scalars("GRID");
  *d.iout = LST;
  *d.nodesuser = 3;
  // Neither a removed cell nor a pass-through cell counts as active.
  const std::vector<int> idomain{0, -1, 0};
  EXPECT_EQ(stop_status([&] { qv::grid_count_active(d, idomain, "NONE ACTIVE"); }), 2);
  // The first message is the text passed in by the caller, the second is the helper's own.
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"NONE ACTIVE", "MAKE SURE IDOMAIN ARRAY HAS SOME VALUES GREATER THAN ZERO."}));
  // stop_status returns control to the test, so the scalars still have to be released here.
  d.dis_da();
}

struct OptionsCase {
  const char* name;
  std::string text;                  // the grid file
  int lenuni;                        // LENUNI after the block
  // LENGTH_UNITS does not appear here, since the reader deals with it itself.
  std::vector<std::string> others;   // the keywords handed to `other`, in order
  std::vector<std::string> listing;  // the listing written
};

class GridReadOptions : public qv::test::InputFixture, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(GridReadOptions, ReadsCommonKeywordsAndHandsOnTheRest) {
  const OptionsCase& c = GetParam();
  qv::DisBaseType d;
  d.dis_allocate_scalars("GRID");
  *d.iout = LST;
  *d.lenuni = 9;  // the reader starts from an undefined unit
  // The reader takes its lines from the grid's own parser, which must be tied to the opened file
  // first.
  d.parser.parser_initialize(open_input("grid.txt", c.text), LST);
  std::vector<std::string> others;
  // The callback just records, so the order and spelling of the keywords can be compared.
  qv::grid_read_options(d, [&](const std::string& keyword) { others.push_back(keyword); });
  EXPECT_EQ(*d.lenuni, c.lenuni);
  EXPECT_EQ(others, c.others);
  EXPECT_EQ(listing(), c.listing);
  d.dis_da();
}

// Without a block or without a unit, LENUNI goes from the preset 9 to 0 and the listing says so.
// In the last case meters in small letters gives 2, and the line about an undefined unit is
// absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridReadOptions,
    ::testing::Values(OptionsCase{"NoBlock",
                                  "BEGIN DIMENSIONS\nEND DIMENSIONS\n",
                                  0,
                                  {},
                                  {" NO OPTION BLOCK DETECTED.", " MODEL LENGTH UNIT IS UNDEFINED"}},
                      OptionsCase{"EmptyBlock",
                                  "BEGIN OPTIONS\nEND OPTIONS\n",
                                  0,
                                  {},
                                  {" PROCESSING DISCRETIZATION OPTIONS", " END OF DISCRETIZATION OPTIONS",
                                   " MODEL LENGTH UNIT IS UNDEFINED"}},
                      OptionsCase{"UnitAndOthersInOrder",
                                  "BEGIN OPTIONS\n  FIRST_ONE\n  LENGTH_UNITS meters\n  SECOND\nEND OPTIONS\n",
                                  2,
                                  {"FIRST_ONE", "SECOND"},
                                  {" PROCESSING DISCRETIZATION OPTIONS", "    MODEL LENGTH UNIT IS METERS",
                                   " END OF DISCRETIZATION OPTIONS"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
