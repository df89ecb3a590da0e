/*
 * Feeds the layered vertex grid small input texts and compares its cells, connections, listing,
 * error messages and binary output with values worked out by hand. disv_file assembles a complete
 * file around two unit squares; the tests vary a cell row, the layer count, IDOMAIN or the
 * options, and read or status passes the text through disv_cr and then dis_df. After read the grid
 * stays in dis until TearDown releases it, while status drops a grid whose reading stopped and
 * hands back the stop code. Error messages outlive a stop, so a test that goes on after one clears
 * them with sim_messages_reset. The last test inspects the memory manager's list to see that
 * dis_da gives the storage back.
 */
#include "discretization/disv.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "discretization/grid_file_fixture.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/reader_fixture.hpp"

namespace qv {
namespace {

constexpr double PI = 3.141592653589793;

// Two unit squares side by side (x 0..1 and 1..2), NLAY layers of thickness 10 each.
const char* const VERTICES =
    "BEGIN VERTICES\n  1 0.0 1.0\n  2 0.0 0.0\n  3 1.0 1.0\n  4 1.0 0.0\n  5 2.0 1.0\n  6 2.0 0.0\nEND VERTICES\n";

// The cell rows go in unchanged, so a test can pass a malformed one. Non-empty idomain and options
// texts must end in their own line feed, because the END line is appended directly to them. NCPL
// and NVERT stay at 2 and 6 whatever the rows say.
std::string disv_file(const std::string& cell1, const std::string& cell2, int nlay = 1, const std::string& idomain = "",
                      const std::string& options = "") {
  std::string s;
  if (!options.empty()) s += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
  s += "BEGIN DIMENSIONS\n  NLAY " + std::to_string(nlay) + "\n  NCPL 2\n  NVERT 6\nEND DIMENSIONS\n";
  s += "BEGIN GRIDDATA\n  TOP\n    CONSTANT 10.0\n  BOTM LAYERED\n";
  // Layer k ends at 10 - 10k: three layers give bottoms 0, -10 and -20 below the top of 10. The
  // number is printed as an integer and ".0" makes it a real.
  for (int k = 1; k <= nlay; ++k) s += "    CONSTANT " + std::to_string(10 - 10 * k) + ".0\n";
  s += idomain + "END GRIDDATA\n";
  s += VERTICES;
  s += "BEGIN CELL2D\n  " + cell1 + "\n  " + cell2 + "\nEND CELL2D\n";
  return s;
}
// A row holds the cell number, the centre x and y, the vertex count and the vertices. Here 1 3 4 2
// runs (0,1), (1,1), (1,0), (0,0), which is clockwise. Vertices 3 and 4 appear in both rows and
// form the common edge at x = 1.
const char* const LEFT = "1 0.5 0.5 4 1 3 4 2";
const char* const RIGHT = "2 1.5 0.5 4 3 5 6 4";

// Binds the general grid fixture to the DISV creator, so that a test deals with file text alone.
class DisvTest : public test::GridFileFixture {
 protected:
  // The cast is not checked at run time: dis must already hold a DISV grid when this is called.
  GwfDisvType& g() { return static_cast<GwfDisvType&>(*dis); }
  // A test that reads a second grid gives it another file name, so the two inputs stay apart in
  // the temporary folder.
  void read(const std::string& text, const std::string& name = "model.disv") { read_grid(disv_cr, text, name); }
  // Gives -1 when the text is read to the end without a stop, so a fault that goes unnoticed fails
  // the comparison with 2.
  int status(const std::string& text) { return read_status(disv_cr, text, "model.disv"); }
};

TEST_F(DisvTest, TwoClockwiseSquaresShareOneHorizontalConnection) {
  read(disv_file(LEFT, RIGHT));
  EXPECT_EQ(*g().nodes, 2);
  // Each of the two cells has its own diagonal entry and one neighbour, 2 + 2 = 4. The symmetric
  // arrays below hold the pair once and so have one element.
  EXPECT_EQ(*g().nja, 4);
  EXPECT_EQ(values(g().area), (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(values(g().top), (std::vector<double>{10.0, 10.0}));
  EXPECT_EQ(values(g().bot), (std::vector<double>{0.0, 0.0}));
  const ConnectionsType& c = *g().con;
  EXPECT_EQ(values(c.ihc), (std::vector<int>{1}));
  // The common edge runs from (1,1) to (1,0), length 1, and both centres lie 0.5 away from it.
  EXPECT_EQ(values(c.hwva), (std::vector<double>{1.0}));
  EXPECT_EQ(values(c.cl1), (std::vector<double>{0.5}));
  EXPECT_EQ(values(c.cl2), (std::vector<double>{0.5}));
  EXPECT_EQ(values(c.anglex), (std::vector<double>{0.0}));
  // Seen from the right cell the face normal is the opposite one, angle pi.
  double x = 0, y = 0, z = 0;
  // con_get_jaindex finds the entry of an ordered pair. Both directions share the one stored angle
  // of 0, so the normal has to be turned round for the pair (2, 1).
  g().connection_normal(1, 2, 1, x, y, z, c.con_get_jaindex(1, 2));
  EXPECT_EQ(x, 1.0);
  g().connection_normal(2, 1, 1, x, y, z, c.con_get_jaindex(2, 1));
  EXPECT_EQ(x, -1.0);
  EXPECT_TRUE(test::near(std::cos(PI), x, 1e-15, 0));
  double len = 0;
  // The centres are at x = 0.5 and 1.5 in the same layer, hence a length of 1 without a vertical
  // part.
  g().connection_vector(1, 2, true, 1.0, 1.0, 1, x, y, z, len);
  EXPECT_DOUBLE_EQ(len, 1.0);
  EXPECT_EQ(z, 0.0);
  std::string dtype;
  g().get_dis_type(dtype);
  EXPECT_EQ(dtype, "DISV");
  EXPECT_EQ(g().get_ncpl(), 2);
}

TEST_F(DisvTest, ClosedAndOpenRingsGiveTheSameCell) {
  read(disv_file(LEFT, RIGHT));
  const std::vector<int> open_ring = values(g().javert);
  EXPECT_EQ(open_ring, (std::vector<int>{1, 3, 4, 2, 1, 3, 5, 6, 4, 3}));
  // The second grid registers its arrays under the same memory path, so the first must give them
  // back with dis_da before its object is destroyed and the new one is read.
  g().dis_da();
  dis.reset();
  read(disv_file("1 0.5 0.5 5 1 3 4 2 1", "2 1.5 0.5 5 3 5 6 4 3"), "closed.disv");
  EXPECT_EQ(values(g().javert), open_ring);
  // The first number is repeated at the end of an open ring, so either form stores 5 numbers per
  // cell: starts at 1 and 6, and 11 as one past the end.
  EXPECT_EQ(values(g().iavert), (std::vector<int>{1, 6, 11}));
  EXPECT_EQ(values(g().area), (std::vector<double>{1.0, 1.0}));
}

TEST_F(DisvTest, GriddataIsEchoedAfterAnEmptyLine) {
  read(disv_file(LEFT, RIGHT));
  const std::vector<std::string> lst = listing();
  const auto at = std::find(lst.begin(), lst.end(), " PROCESSING GRIDDATA");
  ASSERT_NE(at, lst.end());
  ASSERT_NE(at, lst.begin());
  // Stepping back one line is valid because the assertion above has ruled out a match on the first
  // line.
  EXPECT_EQ(*(at - 1), "");
  // The search starts at the opening line, so a closing line found earlier in the listing would
  // not count.
  EXPECT_NE(std::find(at, lst.end(), " END PROCESSING GRIDDATA"), lst.end());
}

// A fault of the GRIDDATA block: the text of the standard file replaced (to its end when
// cut_rest), and the errors.
struct GriddataCase {
  // Becomes the suffix of the generated test name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  // The first occurrence of from is replaced, and it must match the output of disv_file for one
  // layer exactly, down to the blanks and the bottom printed as 0.0.
  std::string from, to;
  std::vector<std::string> errors;
  bool cut_rest = false;
};

// Joins the grid fixture with the parameter interface, so each case runs on a fresh fixture.
class DisvGriddataFaults : public DisvTest, public ::testing::WithParamInterface<GriddataCase> {};

TEST_P(DisvGriddataFaults, EndTheRunNamingTheFile) {
  const GriddataCase& c = GetParam();
  std::string text = disv_file(LEFT, RIGHT);
  const std::size_t at = text.find(c.from);
  ASSERT_NE(at, std::string::npos);
  // With cut_rest the length is npos and the text ends at the match: in NoBlock the VERTICES and
  // CELL2D blocks vanish together with GRIDDATA.
  text.replace(at, c.cut_rest ? std::string::npos : c.from.size(), c.to);
  EXPECT_EQ(status(text), 2);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.disv")});
}

// An unknown tag is answered with the list of valid ones, a missing array with its description and
// a missing block with its name; the first two keep the rest of the file intact.
INSTANTIATE_TEST_SUITE_P(
    Input, DisvGriddataFaults,
    ::testing::Values(
        GriddataCase{"UnknownTag",
                     "END GRIDDATA",
                     "  STRT\n    CONSTANT 1.0\nEND GRIDDATA",
                     {"    Unknown GRIDDATA tag: STRT", "KEYWORDS OF THE GRIDDATA BLOCK: TOP, BOTM, IDOMAIN."}},
        GriddataCase{"BotmMissing",
                     "  BOTM LAYERED\n    CONSTANT 0.0\n",
                     "",
                     {" ERROR.  REQUIRED INPUT WAS NOT SPECIFIED:   MODEL LAYER BOTTOM EL."}},
        GriddataCase{"NoBlock", "BEGIN GRIDDATA", "", {"ERROR.  REQUIRED GRIDDATA BLOCK NOT FOUND."}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisvTest, CounterClockwiseCellEndsTheRunWithBothMessages) {
  // The order 1 2 4 3 goes down the left side, along the bottom and up the right side, which gives
  // the unit square a signed area of -1.
  EXPECT_EQ(status(disv_file("1 0.5 0.5 4 1 2 4 3", RIGHT)), 2);
  EXPECT_TRUE(has_error("ERROR. CELL2D AREA LESS THAN ZERO FOR CELL 1"));
  EXPECT_TRUE(has_error("CELL VERTICES MUST BE LISTED IN CLOCKWISE ORDER."));
}

TEST_F(DisvTest, VertexNumberOutsideTheVerticesIsAnInputError) {
  // One number lies above the range 1 to 6 and one just below it. Both cells are reported by a
  // single run, so the check has to go on after the first bad number.
  EXPECT_EQ(status(disv_file("1 0.5 0.5 4 1 3 4 9", "2 1.5 0.5 4 3 5 6 0")), 2);
  EXPECT_TRUE(has_error("ERROR. CELL2D 1 HAS VERTEX NUMBER 9, WHICH IS NOT BETWEEN 1 AND NVERT = 6."));
  EXPECT_TRUE(has_error("ERROR. CELL2D 2 HAS VERTEX NUMBER 0, WHICH IS NOT BETWEEN 1 AND NVERT = 6."));
  ASSERT_FALSE(unit_errors().empty());
}

// A grid is read once per test (its memory path is taken), so each block has its own test.
TEST_F(DisvTest, VerticesMustBeNumberedInOrder) {
  std::string file = disv_file(LEFT, RIGHT);
  // The replaced text is 11 characters long, as is its replacement; only the vertex number
  // changes, from 2 to 7.
  file.replace(file.find("  2 0.0 0.0"), 11, "  7 0.0 0.0");
  EXPECT_EQ(status(file), 2);
  EXPECT_TRUE(has_error("ERROR. VERTEX NUMBER NOT CONSECUTIVE.  LOOKING FOR 2 BUT FOUND 7"));
  EXPECT_FALSE(unit_errors().empty());
}

TEST_F(DisvTest, Cell2dRowsMustBeNumberedInOrder) {
  // The row differs from RIGHT in its leading number alone, so the numbering is the sole fault.
  EXPECT_EQ(status(disv_file(LEFT, "3 1.5 0.5 4 3 5 6 4")), 2);
  EXPECT_TRUE(has_error("ERROR. CELL NUMBER NOT CONSECUTIVE.  LOOKING FOR 2 BUT FOUND 3"));
  EXPECT_FALSE(unit_errors().empty());
}

TEST_F(DisvTest, ActiveCellOfZeroAreaIsAnInputErrorButARemovedOneIsAccepted) {
  // Two vertices make a degenerate ring that runs from (1,1) to (2,1) and back, enclosing nothing.
  const char* const flat = "2 1.5 0.5 2 3 5";
  EXPECT_EQ(status(disv_file(LEFT, flat)), 2);
  EXPECT_TRUE(has_error("ERROR. CELL (1,2) IS ACTIVE AND ITS CELL2D AREA IS ZERO."));
  // Drops the messages of the stopped run, so that the second reading starts with an empty record.
  sim_messages_reset();
  read(disv_file(LEFT, flat, 1, "  IDOMAIN\n    INTERNAL\n      1 0\n"), "removed.disv");
  EXPECT_EQ(*g().nodes, 1);
  // The remaining cell has no neighbour left, which leaves its diagonal entry.
  EXPECT_EQ(*g().nja, 1);
}

TEST_F(DisvTest, PassThroughCellConnectsTheLayersAroundIt) {
  // Layer 2 holds -1 for cell 1 and 1 for cell 2; the layers above and below are fully active.
  read(disv_file(LEFT, RIGHT, 3, "  IDOMAIN LAYERED\n    CONSTANT 1\n    INTERNAL\n      -1 1\n    CONSTANT 1\n"));
  EXPECT_EQ(*g().nodes, 5);
  // User node 3 keeps its -1 and takes no number, so user nodes 4, 5 and 6 become 3, 4 and 5.
  EXPECT_EQ(values(g().nodereduced), (std::vector<int>{1, 2, -1, 3, 4, 5}));
  // Cell (1,1) connects to (1,2) and, through the pass-through cell, to (3,1).
  const ConnectionsType& c = *g().con;
  // ia is 1-based and row 1 ends just before ia(2), hence the -1 on both ends. The row starts with
  // the cell itself; the 4 is the reduced number of user node 5, cell (3,1).
  EXPECT_EQ(std::vector<int>(c.ja.begin() + c.ia(1) - 1, c.ja.begin() + c.ia(2) - 1), (std::vector<int>{1, 2, 4}));
  // jas leads from the position in ja to the symmetric entry. For a vertical connection hwva holds
  // the area, here that of the unit square.
  EXPECT_EQ(c.hwva(c.jas(c.con_get_jaindex(1, 4))), 1.0);
  std::string id;
  // This takes a user node number, so even a cell without a place in the solution has an id: node
  // 3 is the first cell of layer 2.
  g().nodeu_to_string(3, id);
  EXPECT_EQ(id, "(2,1)");
}

TEST_F(DisvTest, CellIdsAreLayerAndCell) {
  read(disv_file(LEFT, RIGHT, 2));
  // With two cells per layer, layer 2 cell 1 is (2 - 1) * 2 + 1 = 3.
  EXPECT_EQ(dis->nodeu_from_cellid("2 1", 0, LST, false, false), 3);
  // With the last argument true, a cell id of zeros is accepted and gives 0.
  EXPECT_EQ(dis->nodeu_from_cellid("0 0", 0, LST, false, true), 0);
  // With the fourth argument true, text that is not a number is taken as a name and reported as
  // -2.
  EXPECT_EQ(dis->nodeu_from_cellid("WELL1", 0, LST, true, false), -2);
  int arr[2] = {0, 0};
  dis->nodeu_to_array(4, arr);
  EXPECT_EQ(arr[0], 2);
  EXPECT_EQ(arr[1], 2);
  // The failing call gets the unit of an opened file, unlike the calls above that pass 0.
  const int u = open_input("list.txt", "3 1\n");
  EXPECT_EQ(stop_status([&] { dis->nodeu_from_cellid("3 1", u, LST, false, false); }), 2);
  EXPECT_TRUE(has_error(" Layer number in list is outside of the grid 3"));
  // The layer is the fault: no second message for the node number it left.
  EXPECT_FALSE(has_error(" Node number in list is outside of the grid -1"));
  EXPECT_TRUE(has_error("Cell number cannot be determined in cellid: 3 1"));
}

TEST_F(DisvTest, BinaryGridFileHasTheVertexItems) {
  read(disv_file(LEFT, RIGHT, 2, "  IDOMAIN\n    INTERNAL\n      1 1 0 1\n", "  XORIGIN 1000.0\n"));
  // Cell types are passed per reduced node: three for the four user cells, in the order of user
  // nodes 1, 2 and 4.
  std::vector<int> icelltype = {1, 0, 1};
  dis->dis_ar(Array1<int>(icelltype.data(), 3));
  const test::GrbText grb(dir.read("model.disv.grb"));
  EXPECT_EQ(grb.header, (std::vector<std::string>{"GRID DISV", "VERSION 1", "NTXT 20", "LENTXT 100"}));
  EXPECT_EQ(grb.names(),
            (std::vector<std::string>{"NCELLS",  "NLAY",   "NCPL", "NVERT", "NJAVERT",  "NJA",      "XORIGIN",
                                      "YORIGIN", "ANGROT", "TOP",  "BOTM",  "VERTICES", "CELLX",    "CELLY",
                                      "IAVERT",  "JAVERT", "IA",   "JA",    "IDOMAIN",  "ICELLTYPE"}));
  // Two closed rings of 5 numbers each.
  EXPECT_EQ(grb.definitions[4], "NJAVERT INTEGER NDIM 0 # 10");
  EXPECT_EQ(grb.definitions[6], "XORIGIN DOUBLE NDIM 0 #     1000.00000000000");
  EXPECT_EQ(grb.definitions[11], "VERTICES DOUBLE NDIM 2 2 6");
  // IA covers the user nodes, 4 + 1 = 5, although the solution has just 3 nodes.
  EXPECT_EQ(grb.definitions[16], "IA INTEGER NDIM 1 5");
  EXPECT_EQ(grb.data.size(), grb.announced_bytes());
  // The last items: IDOMAIN as given, ICELLTYPE 0 for the removed cell.
  const std::size_t end = grb.data.size();
  // Eight integers of 4 bytes take up the last 32 bytes. The types 1, 0, 1 spread to 1, 0, 0, 1:
  // the second value is the real type of cell 2, the third fills the removed cell 3.
  EXPECT_EQ(grb.values<int>(end - 32, 8), (std::vector<int>{1, 1, 0, 1, 1, 0, 0, 1}));
}

TEST_F(DisvTest, EchoWithoutOptionsAndOfTheCell2dBlock) {
  // Cell 1 is given closed with 5 numbers and cell 2 open with 4, so the two rows differ in
  // length.
  read(disv_file("1 0.5 0.5 5 1 3 4 2 1", RIGHT));
  const auto lst = listing();
  // Whole lines are compared, so the trailing blanks of an expected line matter.
  auto has = [&](const std::string& l) { return std::find(lst.begin(), lst.end(), l) != lst.end(); };
  EXPECT_TRUE(has(" NO DISV OPTION BLOCK DETECTED."));
  EXPECT_TRUE(has("   MODEL LENGTH UNIT IS UNDEFINED"));
  EXPECT_TRUE(has("   SUCCESSFULLY READ 6 (X,Y) COORDINATES"));
  EXPECT_TRUE(has("   MAXIMUM X COORDINATE =     2.00000000000000    "));
  EXPECT_TRUE(has("   MAXIMUM NUMBER OF CELL2D VERTICES IS 5 FOR CELL 1"));
  // Without options the length unit stays undefined, 0, and writing the binary grid file is
  // switched on.
  EXPECT_EQ(*g().lenuni, 0);
  EXPECT_TRUE(*g().writegrb);
}

TEST_F(DisvTest, ArraysOverTheGridGoToActiveCellsOnly) {
  read(disv_file(LEFT, RIGHT, 2, "  IDOMAIN\n    INTERNAL\n      1 0 1 1\n"));
  const int u = open_input("k.txt", "INTERNAL\n 1.0 2.0 3.0 4.0\n");
  std::vector<double> k(3, 0.0);
  std::string line = "K ";
  // Position 2 is the blank behind the keyword, so reading goes on after K.
  int lloc = 2, istart = 0, istop = 0;
  dis->read_dbl_array(line, lloc, istart, istop, LST, u, Array1<double>(k.data(), 3), "K");
  // The file has a value for each user cell; the 2.0 of the removed cell is dropped and the others
  // close up.
  EXPECT_EQ(k, (std::vector<double>{1.0, 3.0, 4.0}));
  // One layer number per column: column 1 picks (2,1), which is user node 3 and reduced node 2,
  // and column 2 picks the removed (1,2).
  const int u2 = open_input("layers.txt", "INTERNAL\n 2 1\n");
  std::vector<int> nodelist(2, -9);
  int nbound = 0;
  dis->nlarray_to_nodelist(Array1<int>(nodelist.data(), 2), 2, nbound, "IRCH", u2, LST);
  EXPECT_EQ(nbound, 1);  // (1,2) is removed
  // The unused place is set to 0; the -9 it held before would reveal an entry left untouched.
  EXPECT_EQ(nodelist, (std::vector<int>{2, 0}));
}

TEST_F(DisvTest, BadLayerNumbersAndTooSmallNodeListsStopNamingTheFile) {
  read(disv_file(LEFT, RIGHT, 2));
  std::vector<int> nodelist(2, 0);
  int nbound = 0;
  const int u = open_input("layers.txt", "INTERNAL\n 1 3\n");
  // The grid has two layers, so 3 is the first number past the range.
  EXPECT_EQ(stop_status([&] { dis->nlarray_to_nodelist(Array1<int>(nodelist.data(), 2), 2, nbound, "IRCH", u, LST); }),
            2);
  EXPECT_EQ(errors().back(), "ERROR.  INVALID LAYER NUMBER: 3");
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("layers.txt")});

  // The checks below compare complete message lists, so the messages of the first stop have to go.
  sim_messages_reset();
  const int u2 = open_input("layers2.txt", "INTERNAL\n 1 2\n");
  // Both columns point at active cells but the list has room for one. The message asks for 2, so
  // counting continues past the limit.
  EXPECT_EQ(stop_status([&] { dis->nlarray_to_nodelist(Array1<int>(nodelist.data(), 1), 1, nbound, "IRCH", u2, LST); }),
            2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"ERROR. MAXBOUND DIMENSION IS TOO SMALL.", "INCREASE MAXBOUND TO: 2"}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("layers2.txt")});
}

TEST_F(DisvTest, RecordsHaveTheShapeOfCellsByLayers) {
  read(disv_file(LEFT, RIGHT, 2, "  IDOMAIN\n    INTERNAL\n      1 1 1 0\n"));
  int *ks = nullptr, *kp = nullptr;
  double *dt = nullptr, *pt = nullptr, *tt = nullptr;
  // record_array takes no times as arguments. The step, period and two times of its header come
  // from these TDIS entries, which must therefore exist before the call.
  mem_allocate(ks, "KSTP", "TDIS");
  mem_allocate(kp, "KPER", "TDIS");
  mem_allocate(dt, "DELT", "TDIS");
  mem_allocate(pt, "PERTIM", "TDIS");
  mem_allocate(tt, "TOTIM", "TDIS");
  *ks = 3, *kp = 2, *dt = 1.5, *pt = 4.0, *tt = 9.0;
  constexpr int SAVE = 2001;
  ASSERT_EQ(unit_open(SAVE, "save.bin", "UNFORMATTED", "STREAM", "REPLACE", "WRITE"), 0);
  PrintLayout fmt;
  io_build_real_format(10, 11, 4, 'G', fmt);
  // One head per reduced node; the fourth user cell is removed.
  std::vector<double> head = {1, 2, 3};
  dis->record_array(Array1<double>(head.data(), 3), LST, 0, SAVE, "            HEAD", fmt, 10, 11, 'G', -999.0);
  // Brings buffered bytes to the disk before the file is read back.
  unit_flush(SAVE);
  test::Bytes b;
  // One record per layer, shaped as 2 cells by 1 row. In layer 2 the value -999.0 passed to the
  // call stands in the removed cell.
  b.header(3, 2, 4.0, 9.0, "            HEAD", 2, 1, 1).f64(1).f64(2);
  b.header(3, 2, 4.0, 9.0, "            HEAD", 2, 1, 2).f64(3).f64(-999.0);
  EXPECT_EQ(dir.read("save.bin"), b.str());
}

TEST_F(DisvTest, GridFromArraysIsFinalisedLikeAFile) {
  const std::vector<double> top = {10, 10}, bot = {0, 0}, verts = {0, 1, 0, 0, 1, 1, 1, 0, 2, 1, 2, 0};
  const std::vector<double> centres = {0.5, 0.5, 1.5, 0.5};
  // The starts are 1-based and include one past the end: two open rings of 4 numbers give 1, 5 and
  // 9.
  const std::vector<int> starts = {1, 5, 9}, rings = {1, 3, 4, 2, 3, 5, 6, 4};
  disv_create_from_arrays(dis, "GWF", LST, 1, 2, 6, top, bot, verts, centres, starts, rings);
  // As after reading a file, dis_df has to run before the areas and connections are looked at; the
  // rings come out closed here too.
  dis->dis_df();
  EXPECT_EQ(*dis->nja, 4);
  EXPECT_EQ(values(dis->area), (std::vector<double>{1.0, 1.0}));
  EXPECT_EQ(values(g().javert), (std::vector<int>{1, 3, 4, 2, 1, 3, 5, 6, 4, 3}));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The records of the grid (under "GWF/DIS") and of its scratch buffers (under "GWF") that still
// hold storage.
std::vector<std::string> grid_records_holding_storage() {
  std::vector<std::string> held;
  MemoryListType& list = mem_state().memory_list;
  // The list is counted from 1, so the last index equals the count.
  for (int i = 1; i <= list.memlist_count(); ++i) {
    MemoryType* mt = list.memlist_get(i);
    // A record can stay in the list after its array is freed, so what counts is whether it still
    // has storage.
    if ((mt->mem_path == "GWF/DIS" || mt->mem_path == "GWF") && mt->storage()) held.push_back(mt->name);
  }
  return held;
}

TEST_F(DisvTest, ReleaseFreesEveryArrayTheGridRegistered) {
  read(disv_file(LEFT, RIGHT, 2));
  // Finding the arrays here first gives the empty list after dis_da its meaning.
  const std::vector<std::string> held = grid_records_holding_storage();
  for (const char* name : {"TOP", "BOT", "AREA", "DBUFF", "IBUFF", "IDOMAIN", "VERTICES", "CELLXY", "IAVERT", "JAVERT"})
    EXPECT_NE(std::find(held.begin(), held.end(), name), held.end()) << name;
  dis->dis_da();
  EXPECT_EQ(grid_records_holding_storage(), std::vector<std::string>{});
  // Leaves dis empty, so TearDown does not release the grid a second time.
  dis.reset();
}

}  // namespace
}  // namespace qv
