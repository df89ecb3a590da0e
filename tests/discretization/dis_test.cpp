/*
 * Builds small structured grids from text input or from plain arrays and compares node counts,
 * geometry, listing lines, error messages and saved bytes with values worked out by hand. User
 * node numbers run fastest over columns, then rows, then layers. Reduced numbers count just the
 * cells whose IDOMAIN is above zero, and the array and record tests carry values between the two
 * numberings. Input that must fail runs inside stop_status, which returns the status so that the
 * test can go on and read the stored messages. Those messages pile up within a test, so a second
 * failure is checked at the end of the list. Derived fixtures call the base SetUp before they read
 * a grid or open a save file.
 */
#include "discretization/dis.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "dis_fixture.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/reader_fixture.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::dis_file;

// True when `sub` appears in `all` in this order (other lines may come between).
::testing::AssertionResult in_order(const std::vector<std::string>& all, const std::vector<std::string>& sub) {
  // The search position is kept between the wanted lines, so each search begins where the last
  // match ended.
  auto it = all.begin();
  for (const auto& s : sub) {
    it = std::find(it, all.end(), s);
    if (it == all.end()) return ::testing::AssertionFailure() << "missing or out of order: '" << s << "'";
    // Stepping past the match means one listing line cannot satisfy two wanted lines: two ""
    // entries in a row need two blank lines in the listing.
    ++it;
  }
  return ::testing::AssertionSuccess();
}

class GwfDisTest : public test::DisFixture {};

// Two layers, two rows and three columns. The widths all differ, so a mix-up of rows and columns
// changes the areas and cell centres expected below.
const char* kGrid223 =
    "  DELR\n    INTERNAL\n      1.0 2.0 3.0\n"
    "  DELC\n    INTERNAL\n      4.0 5.0\n"
    "  TOP\n    CONSTANT 10.0\n"
    "  BOTM LAYERED\n    CONSTANT 5.0\n    CONSTANT 0.0\n";

TEST_F(GwfDisTest, ReadsTheFileAndFinalisesTheGrid) {
  read_dis(dis_file(2, 2, 3, kGrid223));
  EXPECT_TRUE(in_order(listing(), {" ",
                                   " DIS -- STRUCTURED GRID DISCRETIZATION PACKAGE, VERSION 2 : 3/27/2014 - INPUT READ "
                                   "FROM UNIT 1000",
                                   "", "", " NO OPTION BLOCK DETECTED.", " MODEL LENGTH UNIT IS UNDEFINED",
                                   " PROCESSING DISCRETIZATION DIMENSIONS", "    NLAY =       2", "    NROW =       2",
                                   "    NCOL =       3", " END OF DISCRETIZATION DIMENSIONS", " PROCESSING GRIDDATA",
                                   " END PROCESSING GRIDDATA"}));
  GwfDisType& d = g();
  EXPECT_EQ(*d.nodes, 12);
  EXPECT_EQ(*d.nodesuser, 12);
  EXPECT_EQ(*d.ndim, 3);
  EXPECT_EQ(*d.lenuni, 0);
  EXPECT_TRUE(*d.writegrb);
  EXPECT_EQ(*d.xorigin, 0.0);
  EXPECT_EQ(values(d.mshape), (std::vector<int>{2, 2, 3}));
  // Each layer has 2 x 2 connections along rows and 3 along columns, 7 in all; two layers give 14,
  // and 6 vertical ones make 20. The full list stores each connection from both sides plus one
  // diagonal per cell: 12 + 2 x 20 = 52.
  EXPECT_EQ(*d.nja, 52);
  EXPECT_EQ(*d.njas, 20);
  EXPECT_EQ(d.top(1), 10.0);
  EXPECT_EQ(d.bot(1), 5.0);
  // Node 7 is the first cell of layer 2, six cells after node 1. A lower layer has no top of its
  // own in the input, so it takes the bottom of the cell above, 5.0.
  EXPECT_EQ(d.top(7), 5.0);
  EXPECT_EQ(d.bot(7), 0.0);
  // Width 3.0 times row height 5.0.
  EXPECT_EQ(d.area(6), 15.0);  // column 3, row 2
  // Centres are the widths summed so far plus half the cell's own: 0.5, then 1 + 1 = 2, then 3 +
  // 1.5 = 4.5.
  EXPECT_EQ(values(d.cellx), (std::vector<double>{0.5, 2.0, 4.5}));
  // Row 1 lies at the far end of the y axis, so y falls as the row number grows. The rows span 9:
  // row 1 is centred at 9 - 2 = 7 and row 2 at 5 - 2.5 = 2.5.
  EXPECT_EQ(values(d.celly), (std::vector<double>{7.0, 2.5}));
  // IDOMAIN not given: every cell active, the maps hold one element.
  EXPECT_EQ(d.nodereduced.size(), 1);
  EXPECT_EQ(d.get_nodenumber_idx1(9, 0), 9);
  EXPECT_EQ(d.get_nodeuser(9), 9);
  std::string t;
  d.get_dis_type(t);
  EXPECT_EQ(t, "DIS");
  EXPECT_TRUE(d.supports_layers());
  EXPECT_EQ(d.get_ncpl(), 6);
}

// One OPTIONS block with its expected echo. The lines must appear in this order after the block's
// heading; other lines may stand between them.
struct OptionCase {
  const char* name;
  const char* options;
  std::vector<std::string> lines;
  int lenuni;
  bool writegrb;
};

class GwfDisOptions : public GwfDisTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(GwfDisOptions, EchoesAndSetsTheOptions) {
  read_dis(dis_file(1, 1, 1, "  DELR\n CONSTANT 1\n  DELC\n CONSTANT 1\n  TOP\n CONSTANT 1\n  BOTM\n CONSTANT 0\n",
                    GetParam().options));
  // The heading goes first, so an echo line printed ahead of the options block does not count as a
  // match.
  std::vector<std::string> want = {" PROCESSING DISCRETIZATION OPTIONS"};
  want.insert(want.end(), GetParam().lines.begin(), GetParam().lines.end());
  EXPECT_TRUE(in_order(listing(), want));
  EXPECT_EQ(*g().lenuni, GetParam().lenuni);
  EXPECT_EQ(*g().writegrb, GetParam().writegrb);
}

// Units and keywords are accepted in either letter case. The codes are 1 for feet, 2 for meters
// and 3 for centimeters; an unknown unit does not stop the run but is echoed and leaves the code
// at 0. NOGRB is the one option here that turns writegrb off.
INSTANTIATE_TEST_SUITE_P(
    Options, GwfDisOptions,
    ::testing::Values(
        OptionCase{"Feet",
                   "LENGTH_UNITS feet\n",
                   {"    MODEL LENGTH UNIT IS FEET", " END OF DISCRETIZATION OPTIONS"},
                   1,
                   true},
        OptionCase{"Meters", "length_units METERS\n", {"    MODEL LENGTH UNIT IS METERS"}, 2, true},
        OptionCase{"Centimeters", "LENGTH_UNITS CENTIMETERS\n", {"    MODEL LENGTH UNIT IS CENTIMETERS"}, 3, true},
        OptionCase{"UnknownUnit",
                   "LENGTH_UNITS INCHES\n",
                   {"    UNKNOWN UNIT: ", "    INCHES", "    SETTING TO: ", "    UNDEFINED",
                    " END OF DISCRETIZATION OPTIONS", " MODEL LENGTH UNIT IS UNDEFINED"},
                   0,
                   true},
        OptionCase{"NoGrbAndOrigin",
                   "NOGRB\nXORIGIN 1000.0\nYORIGIN -2.5\nANGROT 1.0E-5\n",
                   {"    BINARY GRB FILE WILL NOT BE WRITTEN", "    XORIGIN SPECIFIED AS     1000.00000000000    ",
                    "    YORIGIN SPECIFIED AS    -2.50000000000000    ",
                    "    ANGROT SPECIFIED AS    1.000000000000000E-05", " MODEL LENGTH UNIT IS UNDEFINED"},
                   0,
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// The error list is compared whole, so a case must give every stored message, in the order in
// which it is stored.
struct ErrorCase {
  const char* name;
  std::string text;
  std::vector<std::string> errors;
};

class GwfDisErrors : public GwfDisTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(GwfDisErrors, StoresTheErrorsAndStopsNamingTheFile) {
  // read_dis is expected to stop partway. The grid pointer may already be set by then, and
  // TearDown releases it if so.
  EXPECT_EQ(stop_status([&] { read_dis(GetParam().text); }), 2);
  EXPECT_EQ(errors(), GetParam().errors);
  // Exactly one file message is expected, however many errors were stored before the stop.
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("model.dis")}));
}

// Meant for one layer. With two, layer 2 would have its top at 0, the bottom of layer 1, and its
// own bottom at 0 too, which is a thickness error.
const std::string kOneCell = "  DELR\n CONSTANT 1\n  DELC\n CONSTANT 1\n  TOP\n CONSTANT 1\n  BOTM\n CONSTANT 0\n";
// The number 10 as it prints in the middle of a message, with its trailing blanks. At the end of a
// message those blanks are absent, so the cases write the last number out without them.
const std::string kTenTen = "    10.0000000000000    ";

// Checks over cells or widths go on to the end before stopping. In EveryThinCellListed the bottoms
// are 10 5 and 5 6: cell (1,1,1) has top 10 and bottom 10, and cell (2,1,2) has top 5 and bottom
// 6, so both are reported. In MoreCellsThanNodeNumbers the product 4000000000 does not fit a
// 32-bit int, yet the message must show it in full, so it has to be formed in a wider type.
INSTANTIATE_TEST_SUITE_P(
    Input, GwfDisErrors,
    ::testing::Values(
        ErrorCase{
            "NlayZero", dis_file(0, 1, 1, kOneCell), {"ERROR.  NLAY WAS NOT SPECIFIED OR WAS SPECIFIED INCORRECTLY."}},
        ErrorCase{"NrowMissing",
                  "BEGIN DIMENSIONS\n NLAY 1\n NCOL 1\nEND DIMENSIONS\nBEGIN GRIDDATA\n" + kOneCell + "END GRIDDATA\n",
                  {"ERROR.  NROW WAS NOT SPECIFIED OR WAS SPECIFIED INCORRECTLY."}},
        ErrorCase{
            "NoDimensionsBlock", "BEGIN OPTIONS\nEND OPTIONS\n", {"ERROR.  REQUIRED DIMENSIONS BLOCK NOT FOUND."}},
        ErrorCase{"UnknownOption",
                  dis_file(1, 1, 1, kOneCell, "WRONG 1\n"),
                  {"    ****ERROR. UNKNOWN DIS OPTION: WRONG",
                   "KEYWORDS OF THE OPTIONS BLOCK: LENGTH_UNITS, NOGRB, XORIGIN, YORIGIN, ANGROT."}},
        ErrorCase{
            "UnknownDimension",
            "BEGIN DIMENSIONS\n NLAY 1\n NCELLS 4\nEND DIMENSIONS\n",
            {"    ****ERROR. UNKNOWN DIS DIMENSION: NCELLS", "KEYWORDS OF THE DIMENSIONS BLOCK: NLAY, NROW, NCOL."}},
        ErrorCase{"UnknownGriddataTag",
                  dis_file(1, 1, 1, "  STRT\n CONSTANT 1\n"),
                  {"    ERROR. UNKNOWN GRIDDATA TAG: STRT",
                   "KEYWORDS OF THE GRIDDATA BLOCK: DELR, DELC, TOP, BOTM, IDOMAIN."}},
        ErrorCase{"RequiredArraysMissing",
                  dis_file(1, 1, 1, "  DELR\n CONSTANT 1\n  TOP\n CONSTANT 1\n"),
                  {" ERROR.  REQUIRED INPUT WAS NOT SPECIFIED:                     DELC",
                   " ERROR.  REQUIRED INPUT WAS NOT SPECIFIED:   MODEL LAYER BOTTOM EL."}},
        ErrorCase{
            "TopEqualsBottom",
            dis_file(1, 1, 1, "  DELR\n CONSTANT 1\n  DELC\n CONSTANT 1\n  TOP\n CONSTANT 10\n  BOTM\n CONSTANT 10\n"),
            {"ERROR. CELL (1,1,1) THICKNESS <= 0. TOP, BOT: " + kTenTen + "    10.0000000000000"}},
        ErrorCase{"EveryThinCellListed",
                  dis_file(2, 1, 2,
                           "  DELR\n CONSTANT 1\n  DELC\n CONSTANT 1\n  TOP\n CONSTANT 10\n"
                           "  BOTM\n INTERNAL\n 10 5 5 6\n"),
                  {"ERROR. CELL (1,1,1) THICKNESS <= 0. TOP, BOT: " + kTenTen + "    10.0000000000000",
                   "ERROR. CELL (2,1,2) THICKNESS <= 0. TOP, BOT:     5.00000000000000        6.00000000000000"}},
        ErrorCase{"NoActiveCell",
                  dis_file(1, 1, 2, kOneCell + "  IDOMAIN\n CONSTANT 0\n"),
                  {"ERROR.  MODEL DOES NOT HAVE ANY ACTIVE NODES.",
                   "MAKE SURE IDOMAIN ARRAY HAS SOME VALUES GREATER THAN ZERO."}},
        ErrorCase{
            "WidthsNotPositive",
            dis_file(1, 2, 2,
                     "  DELR\n INTERNAL\n 1 0\n  DELC\n INTERNAL\n -2 1\n  TOP\n CONSTANT 1\n  BOTM\n CONSTANT 0\n"),
            {"ERROR. COLUMN 2 DELR <= 0. DELR:     0.00000000000000",
             "ERROR. ROW 1 DELC <= 0. DELC:    -2.00000000000000"}},
        ErrorCase{"MoreCellsThanNodeNumbers",
                  dis_file(2000, 2000, 1000, kOneCell),
                  {"ERROR.  NLAY x NROW x NCOL = 4000000000 EXCEEDS THE LARGEST NUMBER OF CELLS, 2147483647."}}),
    [](const auto& info) { return std::string(info.param.name); });

// Cell 2 has top 5 and bottom 5, which would be an error in an active cell. IDOMAIN 0 exempts it,
// but its bottom still serves as the top of cell 3.
TEST_F(GwfDisTest, RemovedCellStillGivesItsBottomAsTheTopBelowAndSkipsTheThicknessCheck) {
  read_dis(dis_file(3, 1, 1,
                    "  DELR\n CONSTANT 2\n  DELC\n CONSTANT 3\n  TOP\n CONSTANT 10\n  BOTM\n INTERNAL\n 5 5 1\n"
                    "  IDOMAIN\n INTERNAL\n 1 0 1\n"));
  EXPECT_EQ(*g().nodes, 2);
  EXPECT_EQ(values(g().top), (std::vector<double>{10.0, 5.0}));
  EXPECT_EQ(values(g().bot), (std::vector<double>{5.0, 1.0}));
  EXPECT_EQ(*g().nja, 2);  // IDOMAIN 0 ends the vertical search: no connection
}

// An IDOMAIN of -1 takes the cell out of the solution but lets the vertical search carry on, so
// cells 1 and 3 become neighbours.
TEST_F(GwfDisTest, PassThroughColumnIsReducedAndConnectedAcrossTheRemovedCell) {
  read_dis(dis_file(3, 1, 1,
                    "  DELR\n CONSTANT 2\n  DELC\n CONSTANT 3\n  TOP\n CONSTANT 10\n  BOTM\n INTERNAL\n 6 5 1\n"
                    "  IDOMAIN\n INTERNAL\n 1 -1 1\n"));
  EXPECT_TRUE(in_order(listing(), {"", " THE SPECIFIED IDOMAIN RESULTS IN A REDUCED NUMBER OF CELLS.",
                                   " NUMBER OF USER NODES: 3", " NUMBER OF NODES IN SOLUTION: 2", "", ""}));
  GwfDisType& d = g();
  EXPECT_EQ(values(d.nodereduced), (std::vector<int>{1, -1, 2}));
  EXPECT_EQ(values(d.nodeuser), (std::vector<int>{1, 3}));
  // Each row of the list starts with the cell itself: 1 then its neighbour 2, and 2 then its
  // neighbour 1.
  EXPECT_EQ(values(d.con->ja), (std::vector<int>{1, 2, 2, 1}));
  EXPECT_EQ(d.con->ihc(1), 0);
  // For a vertical connection this is the shared area, 2 x 3.
  EXPECT_EQ(d.con->hwva(1), 6.0);
  // Half of each cell's own thickness: (10 - 6) / 2 and (5 - 1) / 2. The layer of thickness 1
  // removed between them is not added to either side.
  EXPECT_EQ(d.con->cl1(1), 2.0);
  EXPECT_EQ(d.con->cl2(1), 2.0);
  // The -1 of the map comes back as it is, which tells a pass-through cell from a reduced node
  // number.
  EXPECT_EQ(d.get_nodenumber_idx1(2, 0), -1);
  EXPECT_EQ(d.get_nodenumber_idx3(3, 1, 1, 0), 2);
  EXPECT_EQ(d.get_nodeuser(2), 3);
}

TEST_F(GwfDisTest, GridFromArraysFinalisesWithoutAFile) {
  std::vector<double> delr = {1, 2}, delc = {3}, top = {10, 10}, bot = {0, 0};
  std::vector<int> idomain = {1, 0};
  // Creation takes the sizes and arrays in place of a file, but dis_df must still run to build the
  // reduced numbering. The unit then stays 0.
  gwfdis_cr_mem(dis, "GWF", LST, 1, 1, 2, delr, delc, top, bot, std::span<const int>(idomain));
  dis->dis_df();
  EXPECT_EQ(*g().inunit, 0);
  EXPECT_EQ(*g().nodes, 1);
  EXPECT_EQ(g().area(1), 3.0);
  EXPECT_EQ(g().nodeuser(1), 1);
}

// With no input unit there is no file to name, so the thickness error is stored and the unit
// message is left out.
TEST_F(GwfDisTest, GridFromArraysWithAThinCellStopsWithoutNamingAFile) {
  std::vector<double> delr = {1}, delc = {1}, top = {0}, bot = {0};
  gwfdis_cr_mem(dis, "GWF", LST, 1, 1, 1, delr, delc, top, bot);
  EXPECT_EQ(stop_status([&] { dis->dis_df(); }), 2);
  EXPECT_EQ(errors().size(), 1u);
  EXPECT_TRUE(unit_errors().empty());
}

// ---------------------------------------------------------------------------------------------
// Cell ids.

class GwfDisCellIds : public GwfDisTest {
 protected:
  // 100 user cells, of which layer 2 is all pass-through, so the 50 reduced nodes have the same
  // numbers as the user nodes of layer 1.
  void SetUp() override {
    GwfDisTest::SetUp();
    read_dis(dis_file(2, 10, 5,
                      "  DELR\n CONSTANT 1\n  DELC\n CONSTANT 1\n  TOP\n CONSTANT 1\n  BOTM LAYERED\n CONSTANT 0\n"
                      " CONSTANT -1\n  IDOMAIN LAYERED\n CONSTANT 1\n CONSTANT -1\n"));
    in = *g().inunit;
  }
  // Unit of the grid file. The cell id readers get it so that their errors name model.dis.
  int in = 0;
};

TEST_F(GwfDisCellIds, UserNodesConvertToTextAndArraysAndBack) {
  std::string t;
  // 9 full rows of 5 cells plus column 3 is 48. For 100, add the 50 cells of layer 1: 50 + 45 + 5.
  g().nodeu_to_string(48, t);
  EXPECT_EQ(t, "(1,10,3)");
  g().nodeu_to_string(100, t);
  EXPECT_EQ(t, "(2,10,5)");
  // Node 0 is outside the grid; the text form answers with -1 for each index and does not stop.
  g().nodeu_to_string(0, t);
  EXPECT_EQ(t, "(-1,-1,-1)");
  int a[3] = {0, 0, 0};
  g().nodeu_to_array(48, a);
  EXPECT_EQ(std::vector<int>(a, a + 3), (std::vector<int>{1, 10, 3}));
  EXPECT_EQ(g().nodeu_from_cellid("1 10 3", in, LST, false, false), 48);
  // The last flag allows an all-zero cell id, which then means no cell and gives 0. Without it the
  // same id is an error, as tested further down.
  EXPECT_EQ(g().nodeu_from_cellid("0 0 0", in, LST, false, true), 0);

  std::string line = "  2,10 5  rest ";
  int lloc = 1, istart = 0, istop = 0;
  EXPECT_EQ(g().nodeu_from_string(lloc, istart, istop, in, LST, line, false, false), 100);
  // Commas and blanks both separate the numbers. Positions count from 1, hence the - 1; reading
  // ends one past the blank that follows the 5, so the second blank is still there.
  EXPECT_EQ(line.substr(static_cast<std::size_t>(lloc - 1)), " rest ");

  line = " WELL-1 2 3 4 ";
  lloc = 1;
  // With the first flag set, a leading word that is not a number gives -2 instead of an error.
  // lloc goes back to its starting value so the caller can read the word again, and istart and
  // istop mark its two ends.
  EXPECT_EQ(g().nodeu_from_string(lloc, istart, istop, in, LST, line, true, false), -2);
  EXPECT_EQ(lloc, 1);
  EXPECT_EQ(line.substr(static_cast<std::size_t>(istart - 1), static_cast<std::size_t>(istop - istart + 1)), "WELL-1");
  EXPECT_TRUE(errors().empty());

  // A reduced node goes back to the user's cell id.
  g().noder_to_string(50, t);
  EXPECT_EQ(t, "(1,10,5)");
}

TEST_F(GwfDisCellIds, CellIdOutsideTheGridStopsWithItsMessages) {
  // Layer 3 of 2 and column 6 of 5 are both reported before the stop, while row 1 is valid and
  // gives no message.
  EXPECT_EQ(stop_status([&] { g().nodeu_from_cellid("3 1 6", in, LST, false, false); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{" Layer number in list is outside of the grid 3",
                                                " Column number in list is outside of the grid 6",
                                                "Cell number cannot be determined in cellid: 3 1 6"}));
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("model.dis")}));
}

TEST_F(GwfDisCellIds, ZeroCellIdWithoutAllowZeroIsOutsideTheGrid) {
  std::string line = "0 0 0 ";
  int lloc = 1, istart = 0, istop = 0;
  EXPECT_EQ(stop_status([&] { g().nodeu_from_string(lloc, istart, istop, in, LST, line, false, false); }), 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{
                " Layer number in list is outside of the grid 0", " Row number in list is outside of the grid 0",
                " Column number in list is outside of the grid 0", "Cell number cannot be determined in line: 0 0 0"}));
}

TEST_F(GwfDisCellIds, NodeNumberChecksAndTheirMessages) {
  // User node 60 is inside the grid, so no error is stored for it. Nodes 0 and 101 below return 0
  // and store a message without stopping.
  EXPECT_EQ(g().get_nodenumber_idx1(60, 1), -1);  // layer 2 passes flow through
  EXPECT_EQ(g().get_nodenumber_idx1(0, 1), 0);
  EXPECT_EQ(g().get_nodenumber_idx1(101, 1), 0);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Nodenumber less than 1 or greater than nodes:         0",
                                                "Nodenumber less than 1 or greater than nodes:       101"}));
  int a[2] = {0, 0};
  EXPECT_EQ(stop_status([&] { g().nodeu_to_array(1, a); }), 2);
  EXPECT_EQ(errors().back(),
            "Program error: nodeu_to_array size of array (2) is not equal to the discretization dimension (3)");
  // Unlike the single-index form, bad layer, row or column indices stop the run here.
  EXPECT_EQ(stop_status([&] { g().get_nodenumber_idx3(1, 11, 1, 1); }), 2);
  EXPECT_EQ(errors().back(), "Error in structured-grid cell indices: layer = 1, row = 11, column = 1");
}

// ---------------------------------------------------------------------------------------------
// Geometry.

TEST_F(GwfDisTest, ConnectionNormalsVectorsAndCellCentres) {
  // Nodes 1 to 4 are the upper layer, from 10 to 6, and nodes 5 to 8 the lower one, from 6 to 0.
  // Column widths are 2 and 4, row heights 6 and 8.
  read_dis(dis_file(2, 2, 2,
                    "  DELR\n INTERNAL\n 2 4\n  DELC\n INTERNAL\n 6 8\n  TOP\n CONSTANT 10\n"
                    "  BOTM LAYERED\n CONSTANT 6\n CONSTANT 0\n"));
  GwfDisType& d = g();
  struct Dir {
    int n, m, ihc;
    double x, y, z;
  };
  // The normal points from n to m: x grows with the column, y falls as the row grows and z falls
  // as the layer grows. Here ihc 0 marks a vertical connection.
  for (const Dir& c : {Dir{1, 2, 1, 1, 0, 0}, Dir{2, 1, 1, -1, 0, 0}, Dir{1, 3, 1, 0, -1, 0}, Dir{3, 1, 1, 0, 1, 0},
                       Dir{1, 5, 0, 0, 0, -1}, Dir{5, 1, 0, 0, 0, 1}}) {
    // Starting from 9 shows that all three components are written, the zero ones included.
    double x = 9, y = 9, z = 9;
    d.connection_normal(c.n, c.m, c.ihc, x, y, z, 0);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({c.x, c.y, c.z})) << c.n << "-" << c.m;
  }
  double x = 0, y = 0, z = 0, len = 0;
  d.connection_vector(1, 2, false, 1.0, 1.0, 1, x, y, z, len);  // same layer: centres at one height
  EXPECT_DOUBLE_EQ(len, 3.0);
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({1, 0, 0}));
  // A partly saturated cell has its centre at half the wet height above its bottom: 6 + 0.5 x 4 =
  // 8 for cell 1 and 6 + 0.5 x 0.5 x 4 = 7 for cell 3. The centres in y are 11 and 4.
  d.connection_vector(1, 3, false, 1.0, 0.5, 1, x, y, z, len);  // 7 apart, heights 8 and 7
  EXPECT_DOUBLE_EQ(len, std::sqrt(49.0 + 1.0));
  EXPECT_DOUBLE_EQ(y, -7.0 / len);
  EXPECT_DOUBLE_EQ(z, -1.0 / len);
  // The true flag leaves the height difference out, so just the 7 in y remains.
  d.connection_vector(1, 3, true, 1.0, 0.5, 1, x, y, z, len);
  EXPECT_DOUBLE_EQ(len, 7.0);
  // Full cell centres are used, 3 and 8, which gives 5. A saturation of 0.1 would have put them at
  // 0.3 and 6.2, 5.9 apart.
  d.connection_vector(5, 1, false, 0.1, 0.1, 0, x, y, z, len);  // vertical: saturation not used
  EXPECT_DOUBLE_EQ(len, 5.0);
  EXPECT_EQ(z, 1.0);
  double xc = 0, yc = 0;
  d.get_cellxy(8, xc, yc);  // layer 2, row 2, column 2
  EXPECT_EQ(xc, 4.0);
  EXPECT_EQ(yc, 4.0);
  d.get_cellxy(1, xc, yc);
  EXPECT_EQ(xc, 1.0);
  EXPECT_EQ(yc, 11.0);
}

// Nodes 1 and 2 differ by one, as neighbours along a row do in a wider grid. With a single column
// they are neighbours in different rows, so the normal must lie in y.
TEST_F(GwfDisTest, OneColumnGridHasNormalsAlongTheColumn) {
  read_dis(dis_file(1, 2, 1, kOneCell));
  double x = 9, y = 9, z = 9;
  g().connection_normal(1, 2, 1, x, y, z, 0);
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0, -1, 0}));
  g().connection_normal(2, 1, 1, x, y, z, 0);
  EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0, 1, 0}));
  EXPECT_EQ(g().cellx(1), 0.5);
}

// ---------------------------------------------------------------------------------------------
// Arrays over the grid.

class GwfDisArrays : public GwfDisTest {
 protected:
  void SetUp() override {
    GwfDisTest::SetUp();
    // 2 layers of 1 x 2; user cell 2 removed, cell 3 passes flow through: reduced cells 1 and 4.
    read_dis(dis_file(2, 1, 2,
                      "  DELR\n CONSTANT 1\n  DELC\n CONSTANT 1\n  TOP\n CONSTANT 1\n  BOTM LAYERED\n CONSTANT 0\n"
                      " CONSTANT -1\n  IDOMAIN\n INTERNAL\n 1 0 -1 1\n"));
  }
};

TEST_F(GwfDisArrays, LayeredArrayFillsOnlyActiveCells) {
  const int u = open_input("array.txt", "INTERNAL\n 1.5 2.5\nCONSTANT 7.0\n");
  // Sized for the two reduced cells, although the file holds a value for each user cell. The -9
  // shows any element left unset.
  std::vector<double> k = {-9, -9};
  std::string line = "K LAYERED ";
  // Position 2 is just past the name K, so the next word found is LAYERED and one record is read
  // per layer. Layer 1 gives 1.5 to cell 1 and drops the 2.5 of removed cell 2.
  int lloc = 2, istart = 0, istop = 0;
  g().read_dbl_array(line, lloc, istart, istop, LST, u, Array1<double>(k.data(), 2), "K");
  EXPECT_EQ(k, (std::vector<double>{1.5, 7.0}));

  const int u2 = open_input("iarray.txt", "INTERNAL\n 4 5 6 7\n");
  std::vector<int> ic = {-9, -9};
  line = "ICELLTYPE ";
  // ICELLTYPE has nine letters, so reading starts at the closing blank and finds no word. One
  // record then covers all four user cells, and the values of cells 1 and 4 are kept.
  lloc = 10;
  g().read_int_array(line, lloc, istart, istop, LST, u2, Array1<int>(ic.data(), 2), "ICELLTYPE");
  EXPECT_EQ(ic, (std::vector<int>{4, 7}));
}

// The word after the array's name chooses the layered form. The line is what follows the name,
// with the blank the block parser ends it with; a name that ends its line leaves no word, and
// the array is then one record of all user cells.
TEST_F(GwfDisArrays, WordAfterTheArrayNameChoosesTheLayeredForm) {
  struct Case {
    std::string line;
    std::string records;
    std::vector<double> k;
  };
  const std::string flat = "INTERNAL\n 1.5 2.5 3.5 4.5\n";
  const std::string layers = "INTERNAL\n 1.5 2.5\nCONSTANT 7.0\n";
  const Case cases[] = {
      {" ", flat, {1.5, 4.5}},            // the name ends its line
      {"", flat, {1.5, 4.5}},             // not even the blank
      {"LAYERS ", flat, {1.5, 4.5}},      // another word
      {"layered ", layers, {1.5, 7.0}},   // read in upper case
      {"LAYERED 5 ", layers, {1.5, 7.0}}  // more words are not read
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line + "'");
    // Each case gets a file of its own, as reading moves the file on to its next record.
    const int u = open_input("k" + std::to_string(++n) + ".txt", c.records);
    std::vector<double> k = {-9, -9};
    std::string line = c.line;
    int lloc = 1, istart = 0, istop = 0;
    g().read_dbl_array(line, lloc, istart, istop, LST, u, Array1<double>(k.data(), 2), "K");
    EXPECT_EQ(k, c.k);
    EXPECT_TRUE(errors().empty());
  }
}

TEST_F(GwfDisArrays, LayerNumbersBecomeANodeListAndLayerValuesFollowIt) {
  const int u = open_input("layers.txt", "INTERNAL\n 1 2\nINTERNAL\n 2.5 3.5\n");
  std::vector<int> nodelist(3, -9);
  int nbound = 0;
  g().nlarray_to_nodelist(Array1<int>(nodelist.data(), 3), 3, nbound, "IRCH", u, LST);
  EXPECT_EQ(nbound, 2);
  // Column 1 names layer 1, user cell 1, reduced node 1. Column 2 names layer 2, user cell 4,
  // reduced node 2. The unused third entry is set to 0.
  EXPECT_EQ(nodelist, (std::vector<int>{1, 2, 0}));
  std::vector<double> bnd(2 * 3, 0.0);
  // Reads the second record of the same file, so it must follow the layer numbers. The first index
  // of the array runs fastest: column 2 of entry 1 is element 2 and column 2 of entry 2 is element
  // 4.
  g().read_layer_array(Array1<int>(nodelist.data(), 3), Array2<double>(bnd.data(), 2, 3), 2, nbound, 2, "RECHARGE", u,
                       LST);
  EXPECT_EQ(bnd, (std::vector<double>{0, 2.5, 0, 3.5, 0, 0}));
}

TEST_F(GwfDisArrays, LayerNumberOfARemovedCellGivesNoNode) {
  const int u = open_input("layers.txt", "INTERNAL\n 2 2\n");
  std::vector<int> nodelist(2, -9);
  int nbound = 0;
  g().nlarray_to_nodelist(Array1<int>(nodelist.data(), 2), 2, nbound, "IRCH", u, LST);
  EXPECT_EQ(nbound, 1);  // layer 2 of column 1 passes flow through
  // User cell 3 is skipped and leaves no gap: node 2, from column 2, moves up to the first place.
  EXPECT_EQ(nodelist, (std::vector<int>{2, 0}));
}

TEST_F(GwfDisArrays, BadLayerNumbersAndTooSmallNodeListsStop) {
  const int u = open_input("layers.txt", "INTERNAL\n 1 3\n");
  std::vector<int> nodelist(2, 0);
  int nbound = 0;
  EXPECT_EQ(stop_status([&] { g().nlarray_to_nodelist(Array1<int>(nodelist.data(), 2), 2, nbound, "IRCH", u, LST); }),
            2);
  EXPECT_EQ(errors().back(), "INVALID LAYER NUMBER: 3");
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("layers.txt")});

  const int u2 = open_input("layers2.txt", "INTERNAL\n 1 2\n");
  // The list is offered with room for one node although two are found. Counting goes on past the
  // full list, so the message can give the size needed, 2.
  EXPECT_EQ(stop_status([&] { g().nlarray_to_nodelist(Array1<int>(nodelist.data(), 1), 1, nbound, "IRCH", u2, LST); }),
            2);
  const auto e = errors();
  // The invalid layer message of the first half is still stored, so just the last two are
  // compared.
  EXPECT_EQ(std::vector<std::string>(e.end() - 2, e.end()),
            (std::vector<std::string>{"MAXBOUND DIMENSION IS TOO SMALL.", "INCREASE MAXBOUND TO: 2"}));
  EXPECT_EQ(unit_errors().back(), read_error_of("layers2.txt"));
}

// ---------------------------------------------------------------------------------------------
// Records.

class GwfDisRecords : public GwfDisTest {
 protected:
  static constexpr int SAVE = 2001;
  void SetUp() override {
    GwfDisTest::SetUp();
    // Step 3, period 2, length 1.5, period time 4 and total time 9 all differ, so a swapped field
    // shows in the saved bytes.
    set_step(3, 2, 1.5, 4.0, 9.0);
    // A failed ASSERT in SetUp keeps the test body from running, so no record is written to a unit
    // that did not open.
    ASSERT_EQ(unit_open(SAVE, "save.bin", "UNFORMATTED", "STREAM", "REPLACE", "WRITE"), 0);
  }
  std::string saved() {
    // Without the flush, bytes still in the buffer would be missing from the file read next.
    unit_flush(SAVE);
    return dir.read("save.bin");
  }
  PrintLayout layout() {
    PrintLayout p;
    io_build_real_format(10, 11, 4, 'G', p);
    return p;
  }
};

TEST_F(GwfDisRecords, PositiveUnitSavesOneArrayRecordPerLayerWithInactiveValues) {
  read_dis(dis_file(3, 1, 2,
                    "  DELR\n CONSTANT 1\n  DELC\n CONSTANT 1\n  TOP\n CONSTANT 3\n  BOTM\n INTERNAL\n 2 2 1 1 0 0\n"
                    "  IDOMAIN\n INTERNAL\n 1 1 1 0 1 1\n"));
  // Five values for five reduced nodes. User cell 4 is removed, so the record for layer 2 holds 3
  // and the inactive value -999, and reduced node 4 moves on to layer 3.
  std::vector<double> head = {1, 2, 3, 4, 5};
  g().record_array(Array1<double>(head.data(), 5), LST, 0, SAVE, "            HEAD", layout(), 10, 11, 'G', -999.0);
  EXPECT_TRUE(in_order(listing(), {" ",
                                   " HEAD WILL BE SAVED ON UNIT 2001 AT END OF TIME STEP    3, STRESS "
                                   "PERIOD    2"}));
  test::Bytes b;
  b.header(3, 2, 4.0, 9.0, "            HEAD", 2, 1, 1).f64(1).f64(2);
  b.header(3, 2, 4.0, 9.0, "            HEAD", 2, 1, 2).f64(3).f64(-999.0);
  b.header(3, 2, 4.0, 9.0, "            HEAD", 2, 1, 3).f64(4).f64(5);
  EXPECT_EQ(saved(), b.str());
}

TEST_F(GwfDisRecords, NegativeUnitSavesOneBudgetRecordWithMinusNlay) {
  read_dis(
      dis_file(3, 1, 1, "  DELR\n CONSTANT 1\n  DELC\n CONSTANT 1\n  TOP\n CONSTANT 3\n  BOTM\n INTERNAL\n 2 1 0\n"));
  std::vector<double> q = {0.5, 1.5, 2.5};
  // The minus sign on the unit selects the budget form: one record for the whole grid, with the
  // layer count written as -3, followed by 1, the three times from SetUp and then the values.
  g().record_array(Array1<double>(q.data(), 3), LST, 0, -SAVE, "         STORAGE", layout(), 10, 11, 'G', 0.0);
  test::Bytes b;
  b.i32(3).i32(2).text("         STORAGE", 16).i32(1).i32(1).i32(-3);
  b.i32(1).f64(1.5).f64(4.0).f64(9.0).f64(0.5).f64(1.5).f64(2.5);
  EXPECT_EQ(saved(), b.str());
}

TEST_F(GwfDisRecords, PrintFlagPrintsEveryLayerAndSavesNothing) {
  read_dis(dis_file(2, 1, 2, test::constant_griddata(2)));
  std::vector<double> h = {1, 2, 3, 4};
  g().record_array(Array1<double>(h.data(), 4), LST, 1, 0, "            HEAD", layout(), 10, 11, 'G', 0.0);
  const auto lst = listing();
  // Counts the layer headings in the listing rather than the printed numbers.
  int layers = 0;
  for (const auto& l : lst) {
    if (l.find("HEAD IN LAYER") != std::string::npos) ++layers;
  }
  EXPECT_EQ(layers, 2);
  EXPECT_EQ(saved(), "");
}

TEST_F(GwfDisRecords, ListHeaderCarriesTheGridShape) {
  read_dis(dis_file(2, 3, 4, test::constant_griddata(2)));
  g().record_srcdst_list_header("             WEL", "GWF", "WEL-1", "GWF", "WEL-1", 0, {}, SAVE, 5, 0);
  const std::string s = saved();
  test::Bytes b;
  b.i32(3).i32(2).text("             WEL", 16).i32(4).i32(3).i32(-2);
  // Just the part that holds the grid shape is compared: two integers, 16 characters and three
  // more integers, 8 + 16 + 12 = 36 bytes.
  EXPECT_EQ(s.substr(0, 36), b.str());
}

}  // namespace
}  // namespace qv
