/*
 * Checks what the lake package makes of its input blocks: the members set from options, lakes,
 * connections, outlets and tables, and the errors that stop the run. LakInput builds the grid
 * first, then a test joins block texts into one model file and passes it to make_lak, or to
 * make_fails when the exit matters. The parameterised suites share that path, comparing stored
 * errors and the file named by the last of them. The table tests go on to query volumes, areas and
 * conductances, since these show how the rows were stored.
 */
#include <gtest/gtest.h>

#include "flow/advanced/lak_fixture.hpp"

namespace qv {
namespace {

using test::lak_block;
using test::lak_dims;

// One lake starting at 12 with one VERTICAL connection under cell (1, 1, 2).
const std::string kOneLake = lak_dims(1) + lak_block("PACKAGEDATA", "  1 12.0 1\n") +
                             lak_block("CONNECTIONDATA", "  1 1 1 1 2 VERTICAL 0.1 3.0 7.0 0.0 0.0\n");

class LakInput : public test::LakFixture {
 protected:
  void SetUp() override {
    LakFixture::SetUp();
    lake_grid();
  }
};

TEST_F(LakInput, VerticalConnectionTakesTheCellTopAndTheSurfaceDepression) {
  make_lak(lak_block("OPTIONS", "  SURFDEP 0.5\n") + kOneLake);
  EXPECT_EQ(*lak().maxbound, 1);
  // belev and telev of a VERTICAL connection do not come from the 3.0 and 7.0 on its line: the
  // bottom is the cell top 10 and the top is that plus SURFDEP, 10.5. The lake bottom follows, and
  // the lake top is set 100 above it.
  EXPECT_EQ(lak().belev(1), 10.0);
  EXPECT_EQ(lak().telev(1), 10.5);
  EXPECT_EQ(lak().lakebot(1), 10.0);
  EXPECT_EQ(lak().laketop(1), 110.0);
  EXPECT_EQ(lak().cellid(1), 2);
  EXPECT_EQ(lak().nodesontop(1), 2);
  EXPECT_EQ(lak().lakeboundname[0], "Lake000000001");
  EXPECT_EQ(*lak().listlabel, "LAK NO.  LAYER    ROW    COL     STRESS RATE");
}

TEST_F(LakInput, HorizontalConnectionWithEqualElevationsSpansTheCell) {
  make_lak(lak_dims(1) + lak_block("PACKAGEDATA", "  1 5.0 2\n") +
           lak_block("CONNECTIONDATA",
                     "  1 1 1 1 1 HORIZONTAL NONE 0.0 0.0 5.0 10.0\n  1 2 2 1 1 HORIZONTAL 1.0 -8.0 -2.0 5.0 10.0\n"));
  // Equal elevations mean the whole cell, 0 to 10, while connection 2 keeps its own -8 to -2. The
  // lake takes its top from the highest connection and its bottom from the lowest, without the 100
  // added for a VERTICAL one.
  EXPECT_EQ(lak().telev(1), 10.0);
  EXPECT_EQ(lak().belev(1), 0.0);
  EXPECT_EQ(lak().telev(2), -2.0);
  EXPECT_EQ(lak().belev(2), -8.0);
  EXPECT_EQ(lak().laketop(1), 10.0);
  EXPECT_EQ(lak().lakebot(1), -8.0);
}

TEST_F(LakInput, LakeNamesAreNumberedUnlessBoundnamesGiveThem) {
  std::string rows;
  // Lake 2 carries a name, but without the BOUNDNAMES option it is ignored.
  for (int n = 1; n <= 7; ++n) rows += "  " + std::to_string(n) + " 1.0 0" + (n == 2 ? " west" : "") + "\n";
  // The CONNECTIONDATA block is needed even when no lake has a connection; the NoConnectiondata
  // case shows the error without it.
  make_lak(lak_dims(7) + lak_block("PACKAGEDATA", rows) + lak_block("CONNECTIONDATA", ""));
  EXPECT_EQ(lak().lakeboundname[6], "Lake000000007");
  EXPECT_EQ(lak().lakeboundname[1], "Lake000000002");
  EXPECT_EQ(*lak().maxbound, 0);
  // A lake without connections keeps its bottom, and its top is the bottom plus 100.
  EXPECT_EQ(lak().lakebot(3), 1.0e20);
  // Neighbouring doubles near 1.0e20 are 16384 apart, so adding 100 leaves the value unchanged and
  // it can be compared exactly.
  EXPECT_EQ(lak().laketop(3), 1.0e20);
}

TEST_F(LakInput, BoundnamesAreUpperCasedAndABlankOneKeepsTheDefault) {
  make_lak(lak_block("OPTIONS", "  BOUNDNAMES\n") + lak_dims(2) +
           lak_block("PACKAGEDATA", "  1 12.0 1 west\n  2 12.0 0\n") +
           lak_block("CONNECTIONDATA", "  1 1 1 1 2 VERTICAL 0.1 3.0 7.0 0.0 0.0\n"));
  EXPECT_EQ(lak().lakeboundname[0], "WEST");
  EXPECT_EQ(lak().lakeboundname[1], "Lake000000002");
  // A connection takes the name of the lake it belongs to.
  EXPECT_EQ(trim(lak().boundname(1)), "WEST");
}

TEST_F(LakInput, OutletsAreRead) {
  make_lak(lak_dims(2, 2) + lak_block("PACKAGEDATA", "  1 12.0 1\n  2 12.0 0\n") +
           lak_block("CONNECTIONDATA", "  1 1 1 1 2 VERTICAL 0.1 3.0 7.0 0.0 0.0\n") +
           lak_block("OUTLETS", "  1 1 2 WEIR 11.0 2.0 0.03 0.001\n  2 2 0 manning 9.0 3.0 0.04 0.002\n"));
  EXPECT_EQ(lak().lakein(1), 1);
  EXPECT_EQ(lak().lakeout(1), 2);
  // The type word becomes a code, 2 for WEIR and 1 for MANNING, and is accepted in lower case too.
  EXPECT_EQ(lak().iouttype(1), 2);
  EXPECT_EQ(lak().iouttype(2), 1);
  // A lakeout of 0 is valid, unlike a lakein outside 1 to the number of lakes, which
  // OutletTwiceAndMissing expects to be refused.
  EXPECT_EQ(lak().lakeout(2), 0);
  EXPECT_EQ(lak().outinvert(2), 9.0);
  EXPECT_EQ(lak().outwidth(2), 3.0);
  EXPECT_EQ(lak().outrough(2), 0.04);
  EXPECT_EQ(lak().outslope(2), 0.002);
  EXPECT_EQ(lak().outrate(1), 0.0);
}

struct InputErrorCase {
  const char* name;
  std::string text;
  std::vector<std::string> messages;  // each the start of a stored error
  std::string file = "model.lak";     // the file the unit error names
};

class LakInputError : public LakInput, public ::testing::WithParamInterface<InputErrorCase> {};

TEST_P(LakInputError, StopsWithItsMessagesNamingTheFile) {
  const InputErrorCase& c = GetParam();
  // The four tables are written for every case, though few cases name one. a.tab declares 5 rows
  // and holds 6, b.tab repeats stage 1, and d.tab has a volume of 0 in both rows. c.tab is well
  // formed, with three columns, and serves cases whose error lies elsewhere.
  for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"a.tab",
            "BEGIN DIMENSIONS\n NROW 5\n NCOL 3\nEND DIMENSIONS\nBEGIN TABLE\n 0 0 1\n 1 1 1\n 2 2 1\n"
            " 3 3 1\n 4 4 1\n 5 5 1\nEND TABLE\n"},
           {"b.tab",
            "BEGIN DIMENSIONS\n NROW 3\n NCOL 3\nEND DIMENSIONS\nBEGIN TABLE\n 0 0 1\n 1 1 1\n 1 2 1\n"
            "END TABLE\n"},
           {"c.tab", "BEGIN DIMENSIONS\n NROW 2\n NCOL 3\nEND DIMENSIONS\nBEGIN TABLE\n 0 0 1\n 1 1 1\nEND TABLE\n"},
           {"d.tab",
            "BEGIN DIMENSIONS\n NROW 2\n NCOL 4\nEND DIMENSIONS\nBEGIN TABLE\n 0 0 1 1\n 1 0 1 1\n"
            "END TABLE\n"}}) {
    dir.write(name, text);
  }
  // A result of 2 means that input errors stopped the run; it is -1 when the package is made
  // without a stop.
  EXPECT_EQ(make_fails(c.text), 2);
  // The messages are searched for one by one, so their order does not matter and further errors
  // may be stored beside them.
  for (const auto& m : c.messages)
    EXPECT_TRUE(has_error(m)) << "missing: " << m << "\n" << ::testing::PrintToString(errors());
  ASSERT_FALSE(unit_errors().empty());
  // The final error names the file being read when the run stopped: the table file when its
  // contents are refused, model.lak otherwise.
  EXPECT_EQ(unit_errors().back(), read_error_of(c.file));
}

// Lake 2 declares no connections, so the single line of kConn1 is enough to complete this block.
const std::string kPkg2 = lak_block("PACKAGEDATA", "  1 12.0 1\n  2 12.0 0\n");
const std::string kConn1 = lak_block("CONNECTIONDATA", "  1 1 1 1 2 VERTICAL 0.1 3.0 7.0 0.0 0.0\n");
const std::string kEmbedded = lak_block("PACKAGEDATA", "  1 12.0 1\n") +
                              lak_block("CONNECTIONDATA", "  1 1 1 1 2 EMBEDDEDH 0.1 3.0 7.0 1.0 0.0\n");

// kOneLake.substr(lak_dims(1).size()) cuts off its DIMENSIONS block so that one declaring tables
// can go in front. Errors are collected before the run stops: in OutletTwiceAndMissing, with four
// outlets declared, outlet 4 comes twice, outlet 2 not at all and outlet 3 names lake 7 of 2, and
// the three messages are expected together. A case refused for its table's contents must set the
// last member, as the default is model.lak.
INSTANTIATE_TEST_SUITE_P(
    Cases, LakInputError,
    ::testing::Values(
        InputErrorCase{
            "NoDimensions",
            lak_block("OPTIONS", ""),
            {"REQUIRED DIMENSIONS BLOCK NOT FOUND.", "NLAKES WAS NOT SPECIFIED OR WAS SPECIFIED INCORRECTLY."}},
        InputErrorCase{"LakeTwice",
                       lak_dims(3) + lak_block("PACKAGEDATA", " 1 1.0 0\n 2 1.0 0\n 3 1.0 0\n 3 2.0 0\n"),
                       {"DATA FOR LAKE 3 SPECIFIED 2 TIMES"}},
        InputErrorCase{
            "LakeMissing", lak_dims(2) + lak_block("PACKAGEDATA", " 1 1.0 0\n"), {"NO DATA SPECIFIED FOR LAKE 2"}},
        InputErrorCase{"LakeNumber",
                       lak_dims(1) + lak_block("PACKAGEDATA", " 1 1.0 0\n 4 1.0 0\n"),
                       {"lakeno MUST BE > 0 and <=       1"}},
        InputErrorCase{"NoPackagedata", lak_dims(1), {"REQUIRED PACKAGEDATA BLOCK NOT FOUND."}},
        InputErrorCase{"NoConnectiondata",
                       lak_dims(1) + lak_block("PACKAGEDATA", " 1 1.0 0\n"),
                       {"REQUIRED CONNECTIONDATA BLOCK NOT FOUND."}},
        InputErrorCase{"OutletsWithoutNoutlets",
                       lak_dims(2) + kPkg2 + kConn1 + lak_block("OUTLETS", " 1 1 0 WEIR 1 1 1 1\n"),
                       {"AN OUTLETS BLOCK SHOULD NOT BE SPECIFIED IF NOUTLETS IS NOT SPECIFIED OR IS SPECIFIED TO BE "
                        "0."}},
        InputErrorCase{"NoOutletsBlock", lak_dims(2, 2) + kPkg2 + kConn1, {"REQUIRED OUTLETS BLOCK NOT FOUND."}},
        InputErrorCase{
            "OutletType",
            lak_dims(2, 2) + kPkg2 + kConn1 + lak_block("OUTLETS", " 1 1 0 WEIR 1 1 1 1\n 2 1 0 GATE 1 1 1 1\n"),
            {"UNKNOWN couttype FOR OUTLET     2 (GATE)"}},
        InputErrorCase{"OutletTwiceAndMissing",
                       lak_dims(2, 4) + kPkg2 + kConn1 +
                           lak_block("OUTLETS",
                                     " 1 1 0 WEIR 1 1 1 1\n 4 1 0 WEIR 1 1 1 1\n 4 1 0 WEIR 1 1 1 1\n"
                                     " 3 7 0 WEIR 1 1 1 1\n"),
                       {"DATA FOR OUTLET 4 SPECIFIED 2 TIMES", "NO DATA SPECIFIED FOR OUTLET 2",
                        "lakein FOR OUTLET     3 MUST BE > 0 and <=       2"}},
        InputErrorCase{"HorizontalTopBelowBottom",
                       lak_dims(1) + lak_block("PACKAGEDATA", " 1 5.0 1\n") +
                           lak_block("CONNECTIONDATA", " 1 1 1 1 1 HORIZONTAL 1.0 5.0 4.0 5.0 10.0\n"),
                       {"telev FOR LAKE     1  HORIZONTAL CONNECTION     1 MUST BE >= belev"}},
        InputErrorCase{"ConnectionType",
                       lak_dims(1) + lak_block("PACKAGEDATA", " 1 5.0 2\n") +
                           lak_block("CONNECTIONDATA",
                                     " 1 1 1 1 1 VERTICAL 1.0 0 0 0 0\n"
                                     " 1 2 1 1 2 SIDEWAYS 1.0 0 0 0 0\n"),
                       {"UNKNOWN ctype FOR LAKE     1 connection    2 (SIDEWAYS)"}},
        InputErrorCase{"ConnectionMissingAndBedleakWord",
                       lak_dims(1) + lak_block("PACKAGEDATA", " 1 5.0 2\n") +
                           lak_block("CONNECTIONDATA", " 1 1 1 1 1 VERTICAL LOW 0 0 0 0\n"),
                       {"bedleak FOR LAKE     1 connection    1 MUST BE A NUMBER OR NONE (LOW)"}},
        InputErrorCase{"ConnectionWithoutLine",
                       lak_dims(1) + lak_block("PACKAGEDATA", " 1 5.0 2\n") +
                           lak_block("CONNECTIONDATA", " 1 1 1 1 1 VERTICAL 1.0 0 0 0 0\n"),
                       {"NO DATA SPECIFIED FOR LAKE 1 CONNECTION 2"}},
        InputErrorCase{"TwoEmbedded",
                       lak_dims(1) + lak_block("PACKAGEDATA", " 1 5.0 2\n") +
                           lak_block("CONNECTIONDATA",
                                     " 1 1 1 1 1 EMBEDDEDH 1.0 0 0 1 0\n"
                                     " 1 2 1 1 2 EMBEDDEDV 1.0 0 0 1 0\n"),
                       {"nlakeconn FOR LAKE    1 EMBEDDED CONNECTION    2  EXCEEDS 1."}},
        InputErrorCase{"LengthConversionZero",
                       lak_block("OPTIONS", "  LENGTH_CONVERSION 0.0\n") + kOneLake,
                       {"LENGTH_CONVERSION MUST BE GREATER THAN 0"}},
        InputErrorCase{"TimeConversionNegative",
                       lak_block("OPTIONS", "  TIME_CONVERSION -86400.0\n") + kOneLake,
                       {"TIME_CONVERSION MUST BE GREATER THAN 0"}},
        InputErrorCase{"StageWithoutFileout",
                       lak_block("OPTIONS", "  STAGE stages.bin\n") + kOneLake,
                       {"OPTIONAL STAGE KEYWORD MUST BE FOLLOWED BY FILEOUT"}},
        InputErrorCase{"NoTablesBlock",
                       lak_dims(1, 0, 1) + kOneLake.substr(lak_dims(1).size()),
                       {"REQUIRED TABLES BLOCK NOT FOUND."}},
        InputErrorCase{
            "TooFewTables",
            lak_dims(1, 0, 2) + kOneLake.substr(lak_dims(1).size()) + lak_block("TABLES", " 1 TAB6 FILEIN c.tab\n"),
            {"TABLE DATA ARE SPECIFIED 1 TIMES BUT NTABLES IS SET TO 2"}},
        InputErrorCase{"TableWithoutFilein",
                       lak_dims(1, 0, 1) + kOneLake.substr(lak_dims(1).size()) + lak_block("TABLES", " 1 TAB6 c.tab\n"),
                       {"TAB6 keyword must be followed by \"FILEIN\" then by filename."}},
        InputErrorCase{
            "TableRows",
            lak_dims(1, 0, 1) + kOneLake.substr(lak_dims(1).size()) + lak_block("TABLES", " 1 TAB6 FILEIN a.tab\n"),
            {"NROW SET TO 5 BUT 6 ROWS WERE READ"},
            "a.tab"},
        InputErrorCase{
            "TableStages",
            lak_dims(1, 0, 1) + kOneLake.substr(lak_dims(1).size()) + lak_block("TABLES", " 1 TAB6 FILEIN b.tab\n"),
            {"TABLE STAGE ENTRY    3 (     1.00000     ) FOR LAKE       1 MUST BE GREATER THAN THE PREVIOUS "
             "STAGE ENTRY    2 (     1.00000     )"},
            "b.tab"},
        InputErrorCase{"EmbeddedTableColumns",
                       lak_dims(1, 0, 1) + kEmbedded + lak_block("TABLES", " 1 TAB6 FILEIN c.tab\n"),
                       {"LAKE TABLE NCOL MUST BE >=  4"},
                       "c.tab"},
        InputErrorCase{"EmbeddedTableWithoutWater",
                       lak_dims(1, 0, 1) + kEmbedded + lak_block("TABLES", " 1 TAB6 FILEIN d.tab\n"),
                       {"LAKE TABLE FOR LAKE 1 HAS NO ROW WITH A POSITIVE VOLUME, SURFACE AREA AND EXCHANGE AREA",
                        "TABLE VOLUME ENTRY    2"},
                       "d.tab"}),
    [](const ::testing::TestParamInfo<InputErrorCase>& i) { return std::string(i.param.name); });

class LakDevOption : public LakInput, public ::testing::WithParamInterface<const char*> {};

TEST_P(LakDevOption, EndsTheRunAsAnInvalidKeyword) {
  const std::string kw = GetParam();
  // PRINT_STAGE comes first and its echo is still found in the listing, so the options are handled
  // one by one until the refused keyword.
  EXPECT_EQ(make_fails(lak_block("OPTIONS", "  PRINT_STAGE\n  " + kw + " 3.0\n") + kOneLake), 2);
  EXPECT_TRUE(has_error("Invalid keyword '" + kw + "' detected in block 'OPTIONS'."));
  EXPECT_EQ(unit_errors().back(), read_error_of("model.lak"));
  EXPECT_TRUE(listing_has("    LAK STAGES WILL BE PRINTED TO LISTING FILE."));
}

INSTANTIATE_TEST_SUITE_P(Cases, LakDevOption,
                         ::testing::Values("DEV_GROUNDWATER_HEAD_CONDUCTANCE", "DEV_MAXIMUM_OUTLET_DEPTH",
                                           "DEV_NO_FINAL_CHECK", "DEV_NO_FINAL_RESIDUAL_CHECK",
                                           "DEV_MAXIMUM_PERCENT_DIFFERENCE"));

TEST_F(LakInput, OptionsSetTheirMembersAndEcho) {
  make_lak(lak_block("OPTIONS",
                     "  SURFDEP -0.5\n  LENGTH_CONVERSION 3.28081\n  TIME_CONVERSION 86400.0\n"
                     "  STAGE FILEOUT lake.stg\n  MOVER\n") +
           lak_dims(2) + kPkg2 + kConn1);
  // A negative SURFDEP is raised to 0, and the echo shows the value in use, not the -0.5 that was
  // read. The two conversion factors are not corrected like this: LakInputError has 0.0 and a
  // negative value end the run.
  EXPECT_EQ(*lak().surfdep, 0.0);
  EXPECT_TRUE(listing_has("    LAKE SURFDEP VALUE (   0.000000    ) SPECIFIED."));
  EXPECT_EQ(*lak().convlength, 3.28081);
  EXPECT_TRUE(listing_has("    LENGTH CONVERSION VALUE (   3.280810    ) SPECIFIED."));
  EXPECT_EQ(*lak().convtime, 86400.0);
  EXPECT_TRUE(listing_has("    TIME CONVERSION VALUE (   86400.00    ) SPECIFIED."));
  EXPECT_GT(*lak().istageout, 0);
  EXPECT_TRUE(listing_has("    LAK  STAGE  WILL BE SAVED TO FILE: lake.stg"));
  // Saving stages needs a buffer with one value for each lake; without the option dbuff stays
  // empty, as DefaultsWithoutLakeOptions shows.
  EXPECT_EQ(lak().dbuff.size(), 2);
  EXPECT_EQ(*lak().imover, 1);
  ASSERT_TRUE(lak().mover_buffers);
  // There are two lakes to receive water and no outlet to provide it.
  EXPECT_EQ(*lak().mover_buffers->nproviders, 0);
  EXPECT_EQ(*lak().mover_buffers->nreceivers, 2);
}

TEST_F(LakInput, DefaultsWithoutLakeOptions) {
  make_lak(kOneLake);
  EXPECT_EQ(*lak().iprhed, 0);
  EXPECT_EQ(*lak().istageout, 0);
  EXPECT_EQ(lak().dbuff.size(), 0);
  EXPECT_FALSE(lak().mover_buffers);
  EXPECT_EQ(*lak().iconvchk, 1);
  EXPECT_EQ(*lak().iconvresidchk, 1);
  EXPECT_EQ(*lak().pdmax, 0.1);
  EXPECT_EQ(*lak().delh, 1.0e-5);
  EXPECT_EQ(*lak().ncolbnd, 3);
  EXPECT_EQ(*lak().isadvpak, 1);
  // The array stays empty until lak_activate_density is called.
  EXPECT_EQ(lak().denseterms.size(), 0);
  EXPECT_EQ(trim(lak().text), "LAK");
  EXPECT_EQ(trim(lak().packName), "LAK-1");
}

// ---- tables ---------------------------------------------------------------------------------

TEST_F(LakInput, TableGivesVolumeAndAreas) {
  dir.write("lake.tab",
            "BEGIN DIMENSIONS\n NROW 3\n NCOL 4\nEND DIMENSIONS\nBEGIN TABLE\n 10.0 0.0 100.0 7.0\n"
            " 11.0 100.0 200.0 7.0\n 12.0 300.0 200.0 7.0\nEND TABLE\n");
  make_lak(lak_dims(1, 0, 1) + kOneLake.substr(lak_dims(1).size()) + lak_block("TABLES", " 1 TAB6 FILEIN lake.tab\n"));
  EXPECT_EQ(lak().ntabrow(1), 3);
  EXPECT_EQ(lak().ialaktab(1), 1);
  // ialaktab holds the first table row of a lake and an end mark, so lake 1 owns rows 1 to 4 - 1 =
  // 3.
  EXPECT_EQ(lak().ialaktab(2), 4);
  // A lake whose first connection is VERTICAL keeps no exchange areas.
  EXPECT_EQ(lak().tabwarea(2), 0.0);
  EXPECT_EQ(lak().lak_calc_volume(1, 9.0), 0.0);
  EXPECT_EQ(lak().lak_calc_volume(1, 10.0), 0.0);
  // Halfway between 100 and 300 is 200. Above the last row the volume goes on at the slope of the
  // last step, 300 + 2 * 200 = 700, while the area, flat in its last step, stays at 200. Below the
  // first row the volume is 0 and the area is that of the first row, 100.
  EXPECT_DOUBLE_EQ(lak().lak_calc_volume(1, 11.5), 200.0);
  EXPECT_DOUBLE_EQ(lak().lak_calc_volume(1, 12.0), 300.0);
  EXPECT_DOUBLE_EQ(lak().lak_calc_volume(1, 14.0), 700.0);
  EXPECT_EQ(lak().lak_calc_surface_area(1, 5.0), 100.0);
  EXPECT_DOUBLE_EQ(lak().lak_calc_surface_area(1, 10.5), 150.0);
  EXPECT_EQ(lak().lak_calc_surface_area(1, 20.0), 200.0);
  EXPECT_NEAR(lak().lak_vol2stage(1, 200.0), 11.5, 1e-6);
  EXPECT_NEAR(lak().lak_vol2stage(1, 700.0), 14.0, 1e-6);
}

TEST_F(LakInput, EmbeddedLakeTakesItsBottomFromTheTable) {
  dir.write("lake.tab",
            "BEGIN DIMENSIONS\n NROW 4\n NCOL 4\nEND DIMENSIONS\nBEGIN TABLE\n 1.0 0.0 0.0 0.0\n"
            " 2.0 1.0 10.0 0.0\n 3.0 10.0 20.0 8.0\n 4.0 40.0 40.0 9.0\nEND TABLE\n");
  // make_fails is used for a run that should succeed, so that if it stops the stored errors appear
  // in the failure message.
  ASSERT_EQ(make_fails(lak_dims(1, 0, 1) + kEmbedded + lak_block("TABLES", " 1 TAB6 FILEIN lake.tab\n")), -1)
      << ::testing::PrintToString(errors());
  // 2.0 is the stage of the row just before the first one with positive volume, surface area and
  // exchange area, which is the row at 3.0. The 3.0 and 7.0 of the CONNECTIONDATA line are not
  // used: the top is that of the cell, 10.
  EXPECT_EQ(lak().lakebot(1), 2.0);
  EXPECT_EQ(lak().belev(1), 2.0);
  EXPECT_EQ(lak().telev(1), 10.0);
  EXPECT_EQ(lak().sareamax(1), 40.0);
  EXPECT_EQ(lak().tabwarea(3), 8.0);
  // The exchange area follows the table at the level of the stage and head, capped at the top.
  x_[1] = 3.5;
  // The level lies halfway between the rows at 3.0 and 4.0: 8 + 0.5 * (9 - 8) = 8.5.
  EXPECT_DOUBLE_EQ(lak().lak_calc_conn_wetted_area(1, 1, 3.5, 3.5), 8.5);
  EXPECT_DOUBLE_EQ(lak().lak_calc_wetted_area(1, 3.5), 8.5);
  EXPECT_EQ(lak().lak_calc_conn_wetted_area(1, 1, 0.0, 0.0), 0.0);
  // Conductance per unit exchange area: K 1 over CONNLENGTH 1 and the lakebed 1 / 0.1.
  EXPECT_NEAR(lak().satcond(1), 1.0 / 11.0, 1e-15);
  EXPECT_NEAR(lak().lak_calc_conn_conductance(1, 1, 3.5, 3.5), 8.5 / 11.0, 1e-14);
}

TEST(LakInterpolate, TableRulesAtTheEndsAndFlatSteps) {
  const double x[] = {1.0, 2.0, 2.0, 4.0};
  const double y[] = {10.0, 20.0, 30.0, 50.0};
  // Below the first entry the first value is held, not extended. Above the last entry the last
  // step is extended instead: 50 + (5 - 4) * 10 = 60.
  EXPECT_EQ(LakType::lak_interpolate(4, x, y, 0.0), 10.0);
  EXPECT_EQ(LakType::lak_interpolate(4, x, y, 1.0), 10.0);
  EXPECT_EQ(LakType::lak_interpolate(4, x, y, 1.5), 15.0);
  EXPECT_EQ(LakType::lak_interpolate(4, x, y, 2.0), 20.0);  // equal stages: the lower value
  // Past the doubled stage the second of its values counts: 30 + 0.5 * (50 - 30) = 40.
  EXPECT_EQ(LakType::lak_interpolate(4, x, y, 3.0), 40.0);
  EXPECT_EQ(LakType::lak_interpolate(4, x, y, 5.0), 60.0);
}

}  // namespace
}  // namespace qv
