/*
 * Runs the recharge package on small grids and checks where its water goes. A rate per area is
 * multiplied by the cell area when the period is read, and the fill then enters it, negated, on
 * the right-hand side of the cell that receives it. That cell is chosen again at each fill by
 * going down the column from the entry's starting cell, unless FIXED_CELL is set. Tests thus
 * follow one order: grid, make, begin_period, change ibound, fill, then look. The closing part
 * creates the package through the flow model's factory, next to evapotranspiration.
 */
#include "boundary/rch.hpp"

#include <gtest/gtest.h>

#include "areal_fixture.hpp"
#include "boundary/evt.hpp"
#include "discretization/disu.hpp"
#include "model/gwf_fixture.hpp"

namespace qv {
namespace {

using test::ArealFixture;

class RchTest : public ArealFixture {};

TEST_F(RchTest, ConstantArrayOnAHundredCellsGivesAnInflowOfTen) {
  grid(1, 10, 10);
  // There is no DIMENSIONS block here: with READASARRAYS the bound comes from the grid, one entry
  // for each of the 100 cells of the layer.
  make(rch_cr,
       "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN PERIOD 1\n  RECHARGE\n    CONSTANT 0.001\nEND PERIOD\n");
  EXPECT_EQ(*pkg->maxbound, 100);
  begin_period(1);
  fill();
  ASSERT_EQ(*pkg->nbound, 100);
  // 0.001 on a cell of area 100 gives 0.1, and 100 such cells give the total inflow of 10.
  EXPECT_TRUE(test::near(std::vector<double>(100, 0.1), column(1), 1e-15, 1e-12));
  EXPECT_TRUE(test::near(-0.1, rhs(37), 1e-15, 1e-12));
  // Recharge does not depend on head, so it adds nothing to the diagonal.
  EXPECT_EQ(diag(37), 0.0);
  const auto [in, out] = in_out();
  EXPECT_TRUE(test::near(10.0, in, 1e-12, 1e-12));
  EXPECT_EQ(out, 0.0);
  EXPECT_TRUE(listing_has("    RECHARGE INPUT WILL BE READ AS ARRAY(S)."));
}

TEST_F(RchTest, ListEntryRateBecomesVolumetricByCellArea) {
  grid(1, 2, 2);
  make(rch_cr, "BEGIN DIMENSIONS\n  MAXBOUND 2\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 2 1 0.01\nEND PERIOD\n");
  begin_period(1);
  // Layer 1, row 2, column 1 on a grid two columns wide is node (2 - 1) * 2 + 1 = 3. MAXBOUND is
  // 2, but only the one entry that was read is listed.
  EXPECT_EQ(nodelist(), (std::vector<int>{3}));
  EXPECT_TRUE(test::near(std::vector<double>{1.0}, column(1), 1e-15, 1e-12));
  fill();
  EXPECT_TRUE(test::near(1.0, in_out().first, 1e-15, 1e-12));
  EXPECT_TRUE(test::near(std::vector<double>{1.0}, rates(), 1e-15, 1e-12));
}

// A column of three layers under each of two positions; recharge 0.01 on 100 m2 gives 1.
class RchColumn : public ArealFixture {
 protected:
  // Leaves the package with its period read but not yet filled, so a test can change ibound before
  // the cell is chosen.
  void make_column(const std::string& options) {
    grid(3, 1, 2);
    make(rch_cr,
         "BEGIN OPTIONS\n" + options + "END OPTIONS\nBEGIN PERIOD 1\n  RECHARGE\n    CONSTANT 0.01\nEND PERIOD\n");
    begin_period(1);
  }
};

// Each fill has to search from the original top cell, not from the cell found last time. Otherwise
// the entry would stay at node 5 and could not return to 3 and then to 1 as those cells become
// active.
TEST_F(RchColumn, GoesToTheHighestActiveCellAndBackUpWhenRewetted) {
  make_column("  READASARRAYS\n");
  // Column of position 1: nodes 1, 3, 5.
  set_ibound(1, 0);
  set_ibound(3, 0);
  fill();
  EXPECT_EQ(nodelist(), (std::vector<int>{5, 2}));
  EXPECT_TRUE(test::near(1.0, rhs(5) * -1.0, 1e-15, 1e-12));
  EXPECT_EQ(rhs(1), 0.0);
  EXPECT_EQ(rhs(3), 0.0);
  set_ibound(3, 1);  // the middle cell is wetted again
  fill();
  EXPECT_EQ(nodelist(), (std::vector<int>{3, 2}));
  EXPECT_TRUE(test::near(-1.0, rhs(3), 1e-15, 1e-12));
  EXPECT_EQ(rhs(5), 0.0);
  set_ibound(1, 1);
  fill();
  EXPECT_EQ(nodelist(), (std::vector<int>{1, 2}));
  // Both positions recharge again, 1 each.
  EXPECT_TRUE(test::near(2.0, in_out().first, 1e-15, 1e-12));
}

TEST_F(RchColumn, ConstantHeadCellBelowStopsTheSearchAndReceivesNothing) {
  make_column("  READASARRAYS\n");
  set_ibound(1, 0);
  // A negative ibound marks a constant head. The search ends there, so node 3 is listed but gets
  // no term, and the water is not passed on to the active node 5 below.
  set_ibound(3, -1);
  fill();
  EXPECT_EQ(nodelist(), (std::vector<int>{3, 2}));
  EXPECT_EQ(rhs(3), 0.0);
  EXPECT_EQ(rhs(5), 0.0);
  const auto [in, out] = in_out();
  EXPECT_TRUE(test::near(1.0, in, 1e-15, 1e-12));  // only position 2
  EXPECT_EQ(rates()[0], 0.0);
}

TEST_F(RchColumn, FixedCellGoesToTheGivenCellOnly) {
  make_column("  READASARRAYS\n  FIXED_CELL\n");
  EXPECT_TRUE(listing_has("    RECHARGE WILL BE APPLIED TO SPECIFIED CELL."));
  set_ibound(1, 0);
  fill();
  // The entry stays on inactive node 1 and its water is dropped: nodes 3 and 5 are active, yet the
  // search is not made.
  EXPECT_EQ(nodelist(), (std::vector<int>{1, 2}));
  EXPECT_EQ(rhs(1), 0.0);
  EXPECT_EQ(rhs(3), 0.0);
  // Starting cells are kept only for the search, so with fixed cells there are none.
  EXPECT_TRUE(as<RchType>().nodes_on_top.empty());
}

TEST_F(RchColumn, CellUnderALakeGetsNoTerms) {
  make_column("  READASARRAYS\n");
  // 10000 is the ibound value that stands for a cell under a lake. The entry of position 2 must
  // vanish from the package's own terms as well as from the matrix, while position 1 keeps its
  // full -1.
  set_ibound(2, 10000);
  fill();
  EXPECT_EQ(rhs(2), 0.0);
  EXPECT_EQ(pkg->rhs(2), 0.0);
  EXPECT_TRUE(test::near(-1.0, rhs(1), 1e-15, 1e-12));
}

class RchListColumn : public ArealFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(RchListColumn, EntryOnAnInactiveCellGoesDownUnlessFixed) {
  const bool fixed = GetParam();
  grid(3, 1, 2);
  // The same column test for list input, which needs a DIMENSIONS block. The entry names layer 1,
  // row 1, column 2, which is node 2; the cell below it is node 4.
  make(rch_cr, std::string("BEGIN OPTIONS\n") + (fixed ? "  FIXED_CELL\n" : "") +
                   "END OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\nBEGIN PERIOD 1\n  1 1 2 0.01\n"
                   "END PERIOD\n");
  begin_period(1);
  set_ibound(2, 0);
  fill();
  // Fixed, the entry stays on the inactive cell and delivers 0; otherwise it moves to node 4 and
  // delivers 0.01 * 100 = 1.
  EXPECT_EQ(nodelist(), (std::vector<int>{fixed ? 2 : 4}));
  EXPECT_TRUE(test::near(fixed ? 0.0 : 1.0, in_out().first, 1e-15, 1e-12));
}

INSTANTIATE_TEST_SUITE_P(FixedOrNot, RchListColumn, ::testing::Bool());

TEST_F(RchColumn, LayerIndexArrayChoosesTheTopCell) {
  grid(3, 1, 2);
  make(rch_cr,
       "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN PERIOD 1\n  IRCH\n    INTERNAL\n      2 3\n"
       "  RECHARGE\n    INTERNAL\n      0.01 0.02\nEND PERIOD\n");
  begin_period(1);
  // IRCH gives a layer for each position: layer 2 of position 1 is node 3, and layer 3 of position
  // 2 is (3 - 1) * 2 + 2 = 6.
  EXPECT_EQ(nodelist(), (std::vector<int>{3, 6}));
  EXPECT_EQ(*as<RchType>().ini_flag, 1);
  EXPECT_TRUE(test::near(std::vector<double>{1.0, 2.0}, column(1), 1e-15, 1e-12));
  set_ibound(3, 0);  // searched downward from the chosen cell, never above it
  fill();
  // Node 1 is active all along, yet the entry goes to 5, because the search starts at the layer
  // that IRCH gave.
  EXPECT_EQ(nodelist(), (std::vector<int>{5, 6}));
}

TEST_F(RchColumn, ObservationByCellFollowsTheEntryDownTheColumn) {
  grid(3, 1, 2);
  // Written before make, because the OBS6 option names this file. The observations identify their
  // entries by the cell given in the input.
  dir.write("rch.obs", "BEGIN CONTINUOUS FILEOUT rch.obs.csv\n  top rch 1 1 1\n  other rch 1 1 2\nEND CONTINUOUS\n");
  make(rch_cr,
       "BEGIN OPTIONS\n  READASARRAYS\n  OBS6 FILEIN rch.obs\nEND OPTIONS\nBEGIN PERIOD 1\n  RECHARGE\n"
       "    INTERNAL\n      0.01 0.02\nEND PERIOD\n");
  begin_period(1);
  set_ibound(1, 0);
  fill();
  // The observation reports simulated flows, so these have to be computed before bnd_bd_obs
  // collects them.
  flows();
  pkg->bnd_bd_obs();
  // The entry of cell (1,1,1) now recharges (2,1,1); its observation still reports it.
  EXPECT_TRUE(test::near(1.0, pkg->obs->obs_get_item(1)->step_value, 1e-15, 1e-12));
  EXPECT_TRUE(test::near(2.0, pkg->obs->obs_get_item(2)->step_value, 1e-15, 1e-12));
}

// ---- the array form of a PERIOD block ----

class RchLayerIndexOrder : public ArealFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(RchLayerIndexOrder, NotFirstOrTwiceStopsTheRun) {
  grid(1, 1, 2);
  make(rch_cr,
       std::string("BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN PERIOD 1\n") + GetParam() + "END PERIOD\n");
  // The variables are read with the period, so make succeeds and the run stops only here.
  EXPECT_TRUE(stops_naming([&] { begin_period(1); }));
  EXPECT_TRUE(has_error("IRCH IS NOT FIRST VARIABLE IN PERIOD BLOCK OR IT IS SPECIFIED MORE THAN ONCE."));
}

// First IRCH after another variable, then IRCH given twice.
INSTANTIATE_TEST_SUITE_P(Cases, RchLayerIndexOrder,
                         ::testing::Values("  RECHARGE\n    CONSTANT 0.01\n  IRCH\n    CONSTANT 1\n",
                                           "  IRCH\n    CONSTANT 1\n  IRCH\n    CONSTANT 1\n"));

TEST_F(RchTest, UnknownVariableStoresTheTextAndTheLine) {
  grid(1, 1, 2);
  make(rch_cr,
       "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN PERIOD 1\n  RECHARGE\n    CONSTANT 0.01\n"
       "  SURFACE   CONSTANT 1   \nEND PERIOD\n");
  EXPECT_TRUE(stops_naming([&] { begin_period(1); }));
  // The message and the offending text are two separate entries. The text loses its outer blanks
  // but keeps the inner ones.
  const auto e = errors();
  ASSERT_GE(e.size(), 2u);
  // The store keeps texts without trailing blanks.
  EXPECT_EQ(e[e.size() - 2], "****ERROR. LOOKING FOR VALID VARIABLE NAME.  FOUND:");
  EXPECT_EQ(e.back(), "SURFACE   CONSTANT 1");
}

TEST_F(RchTest, WordAfterTheKeywordIsIgnoredAndTheControlRecordIsTheNextLine) {
  grid(1, 1, 2);
  make(rch_cr,
       "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN PERIOD 1\n  RECHARGE CONSTANT 5.0\n"
       "    CONSTANT 0.01\nEND PERIOD\n");
  begin_period(1);
  // 0.01 * 100 = 1 comes from the control record; had the 5.0 on the keyword line counted, each
  // value would be 500.
  EXPECT_TRUE(test::near(std::vector<double>{1.0, 1.0}, column(1), 1e-15, 1e-12));
}

TEST_F(RchTest, PeriodWithoutABlockReusesTheRates) {
  grid(1, 1, 2);
  make(rch_cr,
       "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN PERIOD 1\n  RECHARGE\n    CONSTANT 0.01\nEND PERIOD\n");
  begin_period(1);
  // The input has no block for period 2. The stored rates are already volumetric, so reuse must
  // not multiply by the area again, which would turn 1 into 100.
  begin_period(2);
  const auto l = listing();
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[l.size() - 2], " ");
  EXPECT_EQ(l.back(), " REUSING RCHS FROM LAST STRESS PERIOD");
  EXPECT_TRUE(test::near(std::vector<double>{1.0, 1.0}, column(1), 1e-15, 1e-12));
}

TEST_F(RchTest, DimensionsBlockWithReadAsArraysGivesTheHint) {
  grid(1, 1, 2);
  make(rch_cr,
       "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 2\nEND DIMENSIONS\n"
       "BEGIN PERIOD 1\n  RECHARGE\n    CONSTANT 0.01\nEND PERIOD\n");
  // With READASARRAYS the block is not expected, so make passes over it without complaint, and it
  // is met only when the reader looks for the first PERIOD block.
  EXPECT_TRUE(stops_naming([&] { begin_period(1); }));
  const auto e = errors();
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(e[e.size() - 2], "Error.  Looking for BEGIN PERIOD iper.  Found BEGIN DIMENSIONS instead.");
  EXPECT_EQ(e.back(),
            "When READASARRAYS is specified for the selected discretization package, DIMENSIONS block must be "
            "omitted.");
}

struct DefineError {
  const char* name;
  std::string text;
  std::string error;
};

class RchDefineErrors : public ArealFixture, public ::testing::WithParamInterface<DefineError> {};

TEST_P(RchDefineErrors, StopTheRunNamingTheFile) {
  grid(1, 1, 2);
  // These errors arise while the options and dimensions are read, so make itself stops and no
  // period is begun.
  EXPECT_TRUE(stops_naming([&] { make(rch_cr, GetParam().text); })) << GetParam().name;
  EXPECT_TRUE(has_error(GetParam().error)) << GetParam().name;
}

// The name becomes part of the test name, which is why it holds letters only. A missing DIMENSIONS
// block is an error here because none of these cases asks for arrays.
INSTANTIATE_TEST_SUITE_P(
    Cases, RchDefineErrors,
    ::testing::Values(
        DefineError{"MaxboundZero", "BEGIN DIMENSIONS\n  MAXBOUND 0\nEND DIMENSIONS\n",
                    " MAXBOUND must be an integer greater than zero."},
        DefineError{"UnknownDimension", "BEGIN DIMENSIONS\n  NSEG 2\nEND DIMENSIONS\n",
                    "    Unknown RCH DIMENSION: NSEG"},
        DefineError{"NoDimensions", "BEGIN OPTIONS\nEND OPTIONS\n", "Required DIMENSIONS block not found."},
        DefineError{"MoverIsNotAnOption", "BEGIN OPTIONS\n  MOVER\nEND OPTIONS\n", "UNKNOWN RCH OPTION: MOVER"}),
    [](const ::testing::TestParamInfo<DefineError>& i) { return i.param.name; });

TEST_F(RchTest, UnstructuredGridRefusesReadAsArrays) {
  // The smallest consistent unstructured grid: two nodes with two connection entries each, which
  // gives the NJA of 4 and the JA list 1 2 2 1.
  const int u =
      open_input("g.disu",
                 "BEGIN DIMENSIONS\n  NODES 2\n  NJA 4\nEND DIMENSIONS\nBEGIN GRIDDATA\n  TOP\n    CONSTANT 1\n"
                 "  BOT\n    CONSTANT 0\n  AREA\n    CONSTANT 1\nEND GRIDDATA\nBEGIN CONNECTIONDATA\n"
                 "  IAC\n    CONSTANT 2\n  JA\n    INTERNAL\n    1 2 2 1\n  IHC\n    CONSTANT 1\n"
                 "  CL12\n    CONSTANT 1\n  HWVA\n    CONSTANT 1\nEND CONNECTIONDATA\n");
  // Takes the place of the grid call. The discretization must exist before make, since the option
  // is checked against its type.
  disu_cr(dis, "GWF", u, LST);
  dis->dis_df();
  EXPECT_TRUE(stops_naming([&] { make(rch_cr, "BEGIN OPTIONS\n  READASARRAYS\nEND OPTIONS\n"); }));
  EXPECT_TRUE(has_error("READASARRAYS option is not compatible with selected discretization type."));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The flow model's factory creates the real packages from RCH6 and EVT6 lines.
class RchEvtInTheFlowModel : public test::GwfFixture {};

TEST_F(RchEvtInTheFlowModel, NameFileLinesCreateThePackages) {
  // The real creators go into a local table first, and only the two under test are copied into the
  // shared one, so its other entries stay as they are.
  GwfPackageFactory real;
  gwf_package_factory_fill(real);
  gwf_package_factory()["RCH6"] = real.at("RCH6");
  gwf_package_factory()["EVT6"] = real.at("EVT6");
  // EVT6 is named first on purpose: the order checked below must come from the package table and
  // not from the name file.
  write_model(std::string(kRequired) + "  EVT6 a.evt\n  RCH6 a.rch\n  RCH6 b.rch\n");
  for (const char* f : {"a.evt", "a.rch", "b.rch"}) dir.write(f, "# input\n");
  GwfModelType& m = create();
  ASSERT_EQ(m.bndlist.list_count(), 3);
  // Table order: recharge before evapotranspiration.
  EXPECT_NE(dynamic_cast<RchType*>(bnd_get_from_list(m.bndlist, 1)), nullptr);
  EXPECT_NE(dynamic_cast<RchType*>(bnd_get_from_list(m.bndlist, 2)), nullptr);
  EXPECT_NE(dynamic_cast<EvtType*>(bnd_get_from_list(m.bndlist, 3)), nullptr);
  // Packages without a name of their own are numbered within their type, so the second recharge
  // line becomes RCH-2. The name is stored padded, hence the trim.
  EXPECT_EQ(rtrim(bnd_get_from_list(m.bndlist, 2)->packName), "RCH-2");
  EXPECT_EQ(bnd_get_from_list(m.bndlist, 1)->text, "             RCH");
  EXPECT_EQ(bnd_get_from_list(m.bndlist, 3)->filtyp, "EVT  ");
}

}  // namespace
}  // namespace qv
