/*
 * Checks how an unstructured (DISU) grid is read, validated, reduced to its active cells and
 * written to a binary grid file. DisuText builds the text of a valid three-cell input, and a test
 * alters single fields of it to reach the case it wants. The fixture hands that text to disu_cr,
 * which leaves either a grid in the shared dis pointer or a stop status with stored messages.
 * Tests of good input then look at numbering, connections and output, and tests of faults compare
 * the messages. A test that loads another grid after a good one first releases it with dis_da and
 * reset.
 */
#include "discretization/disu.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "discretization/grid_file_fixture.hpp"
#include "utilities/number_format.hpp"

namespace qv {
namespace {

// A DISU6 file of three cells in a chain: 1-2 horizontal, 2-3 vertical (3 below 2).
struct DisuText {
  // Must bring its own line ends, because text() appends END OPTIONS directly after it.
  std::string options;
  // The bottom of cell 2 and the top of cell 3 are both 0, so the vertical pair neither overlaps
  // nor leaves a gap.
  std::string top = "10.0 10.0 0.0", bot = "0.0 0.0 -10.0";
  std::string idomain;
  // IAC holds the row lengths, JA the rows, each starting with its own cell, and IHC one flag per
  // JA entry, 1 for horizontal and 0 for vertical. Counted from 1, row 2 covers positions 3 to 5,
  // so the pair 1-2 sits at positions 2 and 4 and the pair 2-3 at 5 and 7.
  std::string iac = "2 3 2", ja = "1 2  2 1 3  3 2", ihc = "1 1  1 1 0  1 0";
  std::string angldegx;
  // Not derived from iac: a test that changes the number of connections has to set both, or the
  // sum check rejects the file.
  int nja = 7;
  std::string vertex_blocks;  // VERTICES and CELL2D, with NVERT 4
  std::string text() const {
    std::string s;
    if (!options.empty()) s += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
    s += "BEGIN DIMENSIONS\n  NODES 3\n  NJA " + std::to_string(nja) + "\n";
    if (!vertex_blocks.empty()) s += "  NVERT 4\n";
    s += "END DIMENSIONS\n";
    s += "BEGIN GRIDDATA\n  TOP\n    INTERNAL\n      " + top + "\n  BOT\n    INTERNAL\n      " + bot +
         "\n  AREA\n    CONSTANT 100.0\n";
    if (!idomain.empty()) s += "  IDOMAIN\n    INTERNAL\n      " + idomain + "\n";
    s += "END GRIDDATA\n";
    // HWVA is fixed for this chain: 0 for the cell itself, a width of 10 for the pair 1-2 and an
    // area of 100 for the pair 2-3. A test with other connections has to replace it in the
    // finished text.
    s += "BEGIN CONNECTIONDATA\n  IAC\n    INTERNAL\n      " + iac + "\n  JA\n    INTERNAL\n      " + ja +
         "\n  IHC\n    INTERNAL\n      " + ihc + "\n  CL12\n    CONSTANT 5.0\n  HWVA\n    INTERNAL\n      " +
         "0 10  0 10 100  0 100\n";
    if (!angldegx.empty()) s += "  ANGLDEGX\n    INTERNAL\n      " + angldegx + "\n";
    s += "END CONNECTIONDATA\n" + vertex_blocks;
    return s;
  }
};

class DisuTest : public test::GridFileFixture {
 protected:
  // Valid only while dis holds a grid made by the DISU routines, so not before a read and not
  // after dis.reset().
  GwfDisuType& g() { return static_cast<GwfDisuType&>(*dis); }
  void read(const DisuText& t) { read_grid(disu_cr, t.text(), "model.disu"); }
  // For input that may be refused: gives 2 when the run was stopped and -1 when the file was
  // accepted.
  int status(const DisuText& t) { return read_status(disu_cr, t.text(), "model.disu"); }
  bool has_error_starting(const std::string& head) {
    for (const auto& e : errors())
      if (e.rfind(head, 0) == 0) return true;
    return false;
  }
};

TEST_F(DisuTest, AllActiveChainKeepsTheUserRows) {
  DisuText t;
  // One angle in degrees per JA entry: 90 from cell 1 to cell 2 and 270 for the way back.
  t.angldegx = "0 90  0 270 0  0 0";
  read(t);
  EXPECT_EQ(*g().nodes, 3);
  EXPECT_EQ(*g().nja, 7);
  // Each pair is stored once: 7 entries less 3 diagonals, halved, gives 2. Arrays such as ihc and
  // anglex are indexed by this pair number.
  EXPECT_EQ(*g().njas, 2);
  const ConnectionsType& c = *g().con;
  EXPECT_EQ(values(c.ihc), (std::vector<int>{1, 0}));
  EXPECT_EQ(*c.ianglex, 1);
  // The 90 degrees of the entry from 1 to 2 in radians; the 270 of the reverse entry is not what
  // is kept.
  EXPECT_DOUBLE_EQ(c.anglex(1), 1.5707963267948966);
  EXPECT_EQ(values(g().area), (std::vector<double>{100.0, 100.0, 100.0}));
  double x = 0, y = 0, z = 0;
  // The connection is vertical (flag 0) and cell 3 lies below cell 2, so the normal points
  // straight down.
  g().connection_normal(2, 3, 0, x, y, z, c.con_get_jaindex(2, 3));
  EXPECT_EQ(z, -1.0);
  std::string id;
  g().nodeu_to_string(3, id);
  EXPECT_EQ(id, "(3)");
  EXPECT_FALSE(g().supports_layers());
  EXPECT_EQ(*g().icondir, 0);  // no vertices
}

TEST_F(DisuTest, WithoutAngldegxTheConnectionsHoldNoAngles) {
  read(DisuText{});
  const ConnectionsType& c = *g().con;
  EXPECT_EQ(*c.ianglex, 0);
  // The entries are filled with 3.0e30 rather than 0, since 0 would read as a real angle.
  EXPECT_EQ(values(c.anglex), (std::vector<double>{3.0e30, 3.0e30}));
  const auto lst = listing();
  EXPECT_NE(std::find(lst.begin(), lst.end(),
                      " ANGLDEGX NOT FOUND IN CONNECTIONDATA BLOCK. SOME CAPABILITIES MAY BE LIMITED."),
            lst.end());
}

TEST_F(DisuTest, InactiveMiddleCellLeavesTwoUnconnectedNodes) {
  DisuText t;
  t.idomain = "1 0 1";
  read(t);
  EXPECT_EQ(*g().nodes, 2);
  // The two maps are inverse to each other: user cell 3 becomes node 2, and node 2 leads back to
  // user cell 3. A removed cell maps to 0.
  EXPECT_EQ(values(g().nodereduced), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(values(g().nodeuser), (std::vector<int>{1, 3}));
  // Both connections ran through cell 2, so only the two diagonal entries remain and there is no
  // pair left.
  EXPECT_EQ(*g().nja, 2);
  EXPECT_EQ(*g().njas, 0);
  // The user row pointers still have 3 + 1 entries. Row 2 starts and ends at 2, which makes it
  // empty, and jausr lists the remaining cells by their user numbers.
  EXPECT_EQ(values(g().con->iausr), (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(values(g().con->jausr), (std::vector<int>{1, 3}));
  EXPECT_EQ(g().get_nodenumber_idx1(3, 1), 2);
  // User cell 4 is past the end of the grid: the call stores a message and returns 0, without
  // ending the run.
  EXPECT_EQ(g().get_nodenumber_idx1(4, 1), 0);
  EXPECT_TRUE(has_error("Nodenumber less than 1 or greater than nodes:         4"));
}

TEST_F(DisuTest, IhcThatIsNotSymmetricNamesBothPositions) {
  DisuText t;
  t.ihc = "1 1  1 0 0  1 0";  // 1-2 horizontal from cell 1, vertical from cell 2
  EXPECT_EQ(status(t), 2);
  // The fault is reported once from each side, with positions and values swapped. Position 2 is
  // cell 1 to cell 2 and holds 1; position 4 is the way back and holds 0.
  const std::string values_part = " Values in these positions are: " + fmt_i(1, 15) + " and " + fmt_i(0, 15);
  EXPECT_TRUE(has_error("Error in array: IHC. Array is not symmetric in positions: 2 and 4." + values_part +
                        " For node 1 connected to node 2"));
  EXPECT_TRUE(
      has_error("Error in array: IHC. Array is not symmetric in positions: 4 and 2."
                " Values in these positions are: " +
                fmt_i(0, 15) + " and " + fmt_i(1, 15) + " For node 2 connected to node 1"));
  ASSERT_EQ(unit_errors().size(), 1u);
  EXPECT_NE(unit_errors()[0].find("model.disu"), std::string::npos);
}

TEST_F(DisuTest, UnsortedUserRowsAreRejectedAlsoWithInactiveCells) {
  // Three cells all connected horizontally; row 1 lists 3 before 2.
  DisuText t;
  t.top = "10.0 10.0 10.0";
  t.bot = "0.0 0.0 0.0";
  t.iac = "3 3 3";
  t.nja = 9;
  t.ja = "1 3 2  2 1 3  3 1 2";
  t.ihc = "1 1 1  1 1 1  1 1 1";
  // Without cell 2, row 1 would shrink to 1 3 and look sorted. The error naming 3 and 2 shows that
  // the check works on the rows as the user gave them.
  t.idomain = "1 0 1";
  // HWVA: the fixed text has 7 values; give the grid nine by a constant instead.
  std::string text = t.text();
  const std::string hw = "  HWVA\n    INTERNAL\n      0 10  0 10 100  0 100\n";
  // The searched string has to match the output of text() exactly, blanks included; if it is not
  // found, replace throws std::out_of_range.
  text.replace(text.find(hw), hw.size(), "  HWVA\n    CONSTANT 10.0\n");
  EXPECT_EQ(read_status(disu_cr, text, "model.disu"), 2);
  EXPECT_TRUE(has_error("Error in array: JA. Entries not sorted for row: 1. Offending entries are: 3 and 2"));
}

TEST_F(DisuTest, IacCountsAreCheckedBeforeTheRowsAreRead) {
  DisuText zero;
  // The counts still add up to 7, so the sum check cannot be what catches the zero.
  zero.iac = "2 0 5";
  EXPECT_EQ(status(zero), 2);
  EXPECT_TRUE(has_error("IAC of cell 2 must be at least 1 (the cell itself).  Found: 0"));

  // Clears the stored messages, so that what is found below comes from the second file.
  sim_messages_reset();
  DisuText sum;
  sum.iac = "2 3 3";
  EXPECT_EQ(read_status(disu_cr, sum.text(), "sum.disu"), 2);
  EXPECT_TRUE(has_error("The IAC values add up to 8 connection entries, but NJA is 7."));
}

struct OffsetCase {
  std::string options;
  double lower_top;
  bool accepted;
};

class DisuOffsetTest : public DisuTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(DisuOffsetTest, VerticalOffsetTolerance) {
  const OffsetCase& p = GetParam();
  DisuText t;
  t.options = p.options;
  // Cells 1 and 2 now span 0 to 10 and 10 to 20. They are joined horizontally, and the accepted
  // cases show that this difference in height is no error.
  t.bot = "0.0 10.0 -10.0";  // cell 2's bottom at 10 (its top at 20)
  t.top = "10.0 20.0 " + std::to_string(p.lower_top);
  const int st = status(t);
  if (p.accepted) {
    // No stop happened, and no message was stored either.
    EXPECT_EQ(st, -1);
    EXPECT_TRUE(errors().empty());
  } else {
    EXPECT_EQ(st, 2);
    EXPECT_TRUE(has_error(" Top elevation (" + fmt_g(p.lower_top, 15, 6) + ") for cell 3 is above bottom elevation (" +
                          fmt_g(10.0, 15, 6) +
                          ") for cell 2. Based on node numbering rules cell 3 must be below cell 2."));
  }
}

// The overlap is the top of cell 3 less the bottom of cell 2, here 0, 0.5, 0.5 and 0.8. With no
// option given 0.5 is already too much; with a tolerance of 0.5 an overlap of exactly 0.5 passes
// and 0.8 does not.
INSTANTIATE_TEST_SUITE_P(Overlaps, DisuOffsetTest,
                         ::testing::Values(OffsetCase{"", 10.0, true}, OffsetCase{"", 10.5, false},
                                           OffsetCase{"  VERTICAL_OFFSET_TOLERANCE 0.5\n", 10.5, true},
                                           OffsetCase{"  VERTICAL_OFFSET_TOLERANCE 0.5\n", 10.8, false}));

TEST_F(DisuTest, NegativeToleranceAndBadIdomainAreInputErrors) {
  DisuText t;
  t.options = "  VERTICAL_OFFSET_TOLERANCE -1.0\n";
  t.idomain = "1 -1 1";
  // The faults sit in two different blocks, yet one run reports both, because the first one does
  // not stop the reading.
  EXPECT_EQ(status(t), 2);
  EXPECT_TRUE(has_error("Invalid idomain value -1 specified for node 2"));
  EXPECT_TRUE(has_error(rtrim("Vertical offset tolerance must be greater than zero. Found " + fmt_g(-1.0, 15, 6))));
}

// A fault of the GRIDDATA block: the text of the standard file replaced (to its end when
// cut_rest), and the errors.
struct GriddataCase {
  const char* name;
  std::string from, to;
  std::vector<std::string> errors;
  bool cut_rest = false;
};

class DisuGriddataFaults : public DisuTest, public ::testing::WithParamInterface<GriddataCase> {};

// Every fault of the block is stored, so that one run names them all, and the run ends naming
// the file once the block is read.
TEST_P(DisuGriddataFaults, AreAllStoredBeforeTheRunEnds) {
  const GriddataCase& c = GetParam();
  std::string text = DisuText().text();
  const std::size_t at = text.find(c.from);
  // Guards against a pattern that no longer occurs in the standard text, which would leave the
  // case without its fault.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, c.cut_rest ? std::string::npos : c.from.size(), c.to);
  EXPECT_EQ(read_status(disu_cr, text, "model.disu"), 2);
  // Compares the whole list, so an extra message, a missing one or another order also fails.
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.disu")});
}

// After the unknown STRT, its CONSTANT line is taken for a tag as well, so the pair of messages
// comes twice. In NoBlock everything from BEGIN GRIDDATA on is cut, but the lost CONNECTIONDATA
// block is not mentioned, because the run ends before that block is looked for.
INSTANTIATE_TEST_SUITE_P(Input, DisuGriddataFaults,
                         ::testing::Values(GriddataCase{"UnknownTag",
                                                        "END GRIDDATA",
                                                        "  STRT\n    CONSTANT 1.0\nEND GRIDDATA",
                                                        {"Unknown GRIDDATA tag: STRT",
                                                         "KEYWORDS OF THE GRIDDATA BLOCK: TOP, BOT, AREA, IDOMAIN.",
                                                         "Unknown GRIDDATA tag: CONSTANT",
                                                         "KEYWORDS OF THE GRIDDATA BLOCK: TOP, BOT, AREA, IDOMAIN."}},
                                           GriddataCase{
                                               "RequiredArraysMissing",
                                               "  BOT\n    INTERNAL\n      0.0 0.0 -10.0\n  AREA\n    CONSTANT 100.0\n",
                                               "",
                                               {"Required input was not specified:                      BOT",
                                                "Required input was not specified:                     AREA"}},
                                           GriddataCase{"NoBlock",
                                                        "BEGIN GRIDDATA",
                                                        "",
                                                        {"Required GRIDDATA block not found.",
                                                         "Required input was not specified:                      TOP",
                                                         "Required input was not specified:                      BOT",
                                                         "Required input was not specified:                     AREA"},
                                                        true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisuTest, NegativeFirstEntryIsTheCellItselfUnlessItHasNoPositiveForm) {
  DisuText accepted;
  accepted.ja = "-1 2  2 1 3  -3 2";
  read(accepted);
  EXPECT_EQ(*g().nodes, 3);
  // The next read uses the same dis pointer, so the accepted grid is released first.
  g().dis_da();
  dis.reset();

  DisuText smallest;
  // This is the smallest 32-bit int. Its positive counterpart, 2147483648, does not fit the type,
  // so it cannot be turned into a cell number as -1 and -3 were.
  smallest.ja = "-2147483648 2  2 1 3  3 2";
  EXPECT_EQ(read_status(disu_cr, smallest.text(), "smallest.disu"), 2);
  EXPECT_TRUE(has_error("Cell 1 must have its first connection be itself.  Found: -2147483648"));
  ASSERT_EQ(unit_errors().size(), 1u);
  EXPECT_NE(unit_errors()[0].find("smallest.disu"), std::string::npos);
}

TEST_F(DisuTest, CellIdIsTheUserNode) {
  read(DisuText{});
  EXPECT_EQ(dis->nodeu_from_cellid("2", 0, LST, false, false), 2);
  // With the last flag set, a cellid of 0 comes back as 0; with the flag before it set, text that
  // is no number gives -2.
  EXPECT_EQ(dis->nodeu_from_cellid("0", 0, LST, false, true), 0);
  EXPECT_EQ(dis->nodeu_from_cellid("WELL1", 0, LST, true, false), -2);
  // Node 4 is one past the three cells, so the call ends the run, leaving one message on the
  // number and one on the cellid text.
  const int u = open_input("list.txt", "4\n");
  EXPECT_EQ(stop_status([&] { dis->nodeu_from_cellid("4", u, LST, false, false); }), 2);
  EXPECT_TRUE(has_error(" Node number in list is outside of the grid 4"));
  EXPECT_TRUE(has_error("Cell number cannot be determined in cellid: 4"));
}

// Three unit squares' worth of outlines over four vertices (cells 2 and 3 stacked).
const char* const VERTEX_BLOCKS =
    "BEGIN VERTICES\n  1 0.0 1.0\n  2 1.0 1.0\n  3 1.0 0.0\n  4 0.0 0.0\nEND VERTICES\n"
    "BEGIN CELL2D\n  1 -0.5 0.5 4 1 2 3 4\n  2 0.5 0.5 4 1 2 3 4\n  3 0.5 0.5 5 1 2 3 4 1\nEND CELL2D\n";

TEST_F(DisuTest, BinaryGridFileItemsWithoutAndWithVertices) {
  read(DisuText{});
  std::vector<int> icelltype = {1, 1, 0};
  dis->dis_ar(Array1<int>(icelltype.data(), 3));
  const test::GrbText plain(dir.read("model.disu.grb"));
  EXPECT_EQ(plain.header, (std::vector<std::string>{"GRID DISU", "VERSION 1", "NTXT 10", "LENTXT 100"}));
  EXPECT_EQ(plain.names(), (std::vector<std::string>{"NODES", "NJA", "XORIGIN", "YORIGIN", "ANGROT", "TOP", "BOT", "IA",
                                                     "JA", "ICELLTYPE"}));
  // The byte count follows from the types and sizes in the definition lines, so this ties the
  // announced items to the data really written.
  EXPECT_EQ(plain.data.size(), plain.announced_bytes());
  dis->dis_da();
  dis.reset();

  DisuText t;
  t.vertex_blocks = VERTEX_BLOCKS;
  read_grid(disu_cr, t.text(), "vert.disu");
  EXPECT_EQ(*g().icondir, 1);
  dis->dis_ar(Array1<int>(icelltype.data(), 3));
  const test::GrbText vert(dir.read("vert.disu.grb"));
  // The ten plain items and five more that exist only with vertices: VERTICES, CELLX, CELLY,
  // IAVERT and JAVERT.
  EXPECT_EQ(vert.header[2], "NTXT 15");
  EXPECT_EQ(vert.names(),
            (std::vector<std::string>{"NODES", "NJA", "XORIGIN", "YORIGIN", "ANGROT", "TOP", "BOT", "IA", "JA",
                                      "ICELLTYPE", "VERTICES", "CELLX", "CELLY", "IAVERT", "JAVERT"}));
  // Outlines are stored closed. Cells 1 and 2 list four vertices and get their first one repeated,
  // while cell 3 is closed already and stays at five: 5 + 5 + 5 = 15.
  EXPECT_EQ(vert.definitions[14], "JAVERT INTEGER NDIM 1 15");
  EXPECT_EQ(vert.data.size(), vert.announced_bytes());
  // Connection vector between the horizontal neighbours 1 and 2 along x.
  double x = 0, y = 0, z = 0, len = 0;
  // All three outlines are the same square, so the length of 1 comes from the CELL2D centres, x =
  // -0.5 for cell 1 and x = 0.5 for cell 2.
  g().connection_vector(1, 2, true, 1.0, 1.0, 1, x, y, z, len);
  EXPECT_DOUBLE_EQ(len, 1.0);
  EXPECT_DOUBLE_EQ(x, 1.0);
}

// A VERTICES or CELL2D block that ends before its NVERT or NODES lines says how many it has.
struct ShortBlock {
  const char* name;
  const char* blocks;
  const char* error;
};

class DisuShortBlock : public DisuTest, public ::testing::WithParamInterface<ShortBlock> {};

TEST_P(DisuShortBlock, SaysItsCount) {
  DisuText t;
  t.vertex_blocks = GetParam().blocks;
  EXPECT_EQ(status(t), 2);
  EXPECT_TRUE(has_error(GetParam().error)) << testing::PrintToString(errors());
  ASSERT_FALSE(unit_errors().empty());
  EXPECT_EQ(unit_errors().back(), read_error_of("model.disu"));
}

// The count is followed by LINES for 3 but by LINE for 1, and CELL2D is measured against NODES,
// not NVERT.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DisuShortBlock,
    ::testing::Values(ShortBlock{"vertices", "BEGIN VERTICES\n  1 0.0 1.0\n  2 1.0 1.0\n  3 1.0 0.0\nEND VERTICES\n",
                                 "ERROR.  VERTICES BLOCK HAS 3 LINES BUT NVERT IS 4."},
                      ShortBlock{"cell2d",
                                 "BEGIN VERTICES\n  1 0.0 1.0\n  2 1.0 1.0\n  3 1.0 0.0\n  4 0.0 0.0\nEND VERTICES\n"
                                 "BEGIN CELL2D\n  1 -0.5 0.5 4 1 2 3 4\nEND CELL2D\n",
                                 "ERROR.  CELL2D BLOCK HAS 1 LINE BUT NODES IS 3."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisuTest, ConnectionVectorWithoutVerticesIsAProgramError) {
  read(DisuText{});
  double x = 0, y = 0, z = 0, len = 0;
  // Without vertices there are no cell centres to measure between, so the call stops the run
  // instead of returning a vector.
  EXPECT_EQ(stop_status([&] { g().connection_vector(1, 2, true, 1.0, 1.0, 1, x, y, z, len); }), 2);
  EXPECT_TRUE(has_error("Cannot calculate unit vector components for DISU grid if VERTEX data are not specified"));
}

TEST_F(DisuTest, GridFromArraysIsCheckedAndFinalisedLikeAFile) {
  const std::vector<double> top = {10, 10, 0}, bot = {0, 0, -10}, area = {100, 100, 100};
  const std::vector<int> iac = {2, 3, 2}, ja = {1, 2, 2, 1, 3, 3, 2}, ihc = {1, 1, 1, 1, 0, 1, 0};
  const std::vector<double> cl12(7, 5.0), hwva = {0, 10, 0, 10, 100, 0, 100};
  disu_create_from_arrays(dis, "GWF", LST, 3, 7, top, bot, area, iac, ja, ihc, cl12, hwva);
  // The arrays are checked here and not at creation, so dis_df has to run before the grid is used.
  dis->dis_df();
  EXPECT_EQ(*dis->njas, 2);
  EXPECT_EQ(*dis->icondir, 0);
  dis->dis_da();
  dis.reset();

  // The last entry of row 2 names cell 4 in a grid of three cells. Creation still succeeds, and
  // the stop comes from dis_df.
  const std::vector<int> bad_ja = {1, 2, 2, 1, 4, 3, 2};
  disu_create_from_arrays(dis, "GWF", LST, 3, 7, top, bot, area, iac, bad_ja, ihc, cl12, hwva);
  EXPECT_EQ(stop_status([&] { dis->dis_df(); }), 2);
  dis.reset();
  EXPECT_TRUE(has_error("Cell 2 has invalid connection in JA.  Found: 4"));
}

// The grid has no layered form: whatever follows the array's name, "LAYERED" or nothing at all,
// the array is one record of all user cells.
TEST_F(DisuTest, ArraysOfAReducedGridDropRemovedCells) {
  DisuText t;
  t.idomain = "1 0 1";
  read(t);
  // Counts the user cells, including the removed one, as this is the length of a record in the
  // input.
  EXPECT_EQ(g().get_ncpl(), 3);
  int n = 0;
  // What follows the array's name, as the block parser hands it on.
  for (const std::string after : {" ", "", "LAYERED "}) {
    SCOPED_TRACE("line '" + after + "'");
    const int u = open_input("k" + std::to_string(++n) + ".txt", "INTERNAL\n 1.0 2.0 3.0\n");
    // Sized for the two active nodes, although the record has three values; the 2.0 belongs to
    // removed cell 2 and is dropped.
    std::vector<double> k(2, 0.0);
    std::string line = after;
    int lloc = 1, istart = 0, istop = 0;
    dis->read_dbl_array(line, lloc, istart, istop, LST, u, Array1<double>(k.data(), 2), "K");
    EXPECT_EQ(k, (std::vector<double>{1.0, 3.0}));
    EXPECT_TRUE(errors().empty());
  }
}

}  // namespace
}  // namespace qv
