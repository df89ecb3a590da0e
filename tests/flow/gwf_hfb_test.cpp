/*
 * Checks horizontal flow barriers from their input text to their effect on the flow equations, at
 * three levels. HfbTest runs the package alone on hand-registered arrays, so expected values can
 * be worked out by hand; HfbInModel lets the flow model create and release it; HfbWithNpf solves a
 * small system with the real node-property flow. The first and last levels keep one order of
 * calls: hfb_cr, hfb_ar, hfb_rp for a stress period, hfb_fc once the matrix is filled, then hfb_cq
 * for the flows. The state they share is the saturated conductance array, which barriers change in
 * place and later periods must find restored.
 */
#include "flow/gwf_hfb.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/flow_package_fixture.hpp"
#include "flow/npf_fixture.hpp"
#include "model/gwf_fixture.hpp"

namespace qv {
namespace {

// An empty options string leaves the OPTIONS block out altogether. Options and periods are pasted
// in as they are, so they must bring their own line ends. DIMENSIONS is written even for maxhfb 0,
// which the error cases rely on.
std::string hfb_file(const std::string& periods, const std::string& options = "", int maxhfb = 4) {
  std::string s;
  if (!options.empty()) s += "BEGIN OPTIONS\n" + options + "END OPTIONS\n";
  s += "BEGIN DIMENSIONS\n  MAXHFB " + std::to_string(maxhfb) + "\nEND DIMENSIONS\n";
  return s + periods;
}

// Rows must end in a newline, or END PERIOD would land on the last row's line. With no rows the
// block is still there, and that differs from having no block: an empty block removes the barriers
// in force, a missing one keeps them.
std::string period(int kper, const std::string& rows) {
  return "BEGIN PERIOD " + std::to_string(kper) + "\n" + rows + "END PERIOD\n";
}

// Two layers of one row of three cells, 10 x 10 wide: layer 1 from 10 down to 5 (cells 1-3),
// layer 2 from 5 down to 0 (cells 4-6). The node-property-flow arrays the barriers borrow are
// registered as that package registers them, with every saturated conductance 20.
class HfbTest : public test::FlowPackageFixture {
 protected:
  void SetUp() override {
    FlowPackageFixture::SetUp();
    grid(2, 1, 3, 10.0, 10.0, {10.0, 10.0, 10.0}, {5.0, 5.0, 5.0, 0.0, 0.0, 0.0});
    // Has to follow grid, because the array sizes are read from dis.
    npf_arrays();
  }
  void npf_arrays() {
    mem_allocate(icelltype, *dis->nodes, "ICELLTYPE", "GWF/NPF");
    mem_allocate(condsat, *dis->njas, "CONDSAT", "GWF/NPF");
    mem_allocate(ixt3d, "IXT3D", "GWF/NPF");
    // Cell type 0 is confined. Tests that need a convertible cell overwrite single entries before
    // hfb_rp, since the type already decides there whether a barrier is folded into condsat.
    for (int& v : icelltype) v = 0;
    for (double& v : condsat) v = 20.0;
    *ixt3d = 0;
  }
  // Another grid in place of the fixture's, with its own node-property-flow arrays.
  void regrid(int nlay, int nrow, int ncol, const std::vector<double>& top2d, const std::vector<double>& bot3d,
              std::optional<std::vector<int>> idomain) {
    // The arrays go first, while the old grid still exists, so that npf_arrays can allocate the
    // same names again with the new grid's sizes.
    mem_deallocate(icelltype);
    mem_deallocate(condsat);
    mem_deallocate(ixt3d);
    dis->dis_da();
    dis.reset();
    grid(nlay, nrow, ncol, 10.0, 10.0, top2d, bot3d, idomain);
    npf_arrays();
  }
  // Takes the package through OPTIONS and DIMENSIONS only; barrier rows are not read until rp.
  // Errors in those two blocks therefore surface here.
  GwfHfbType& make(const std::string& text) {
    unit = open_input("model.hfb", text);
    hfb_cr(hfb, "GWF", unit, LST);
    hfb->hfb_ar(ibound, nullptr, *dis);
    return *hfb;
  }
  // Stress periods are passed in ascending order, as their blocks stand in the file.
  void rp(int kper) {
    *tdis().KPER = kper;
    hfb->hfb_rp();
  }
  int pos(int n, int m) const { return dis->con->con_get_jaindex(n, m); }
  // condsat holds one value per connection, not per direction, so jas turns the matrix position
  // into the shared entry. Being a reference into the registered array, it shows what the package
  // did to it.
  double& csat(int n, int m) const { return condsat(dis->con->jas(pos(n, m))); }
  // The node-property-flow terms of connection n-m with conductance a.
  void fill_pair(int n, int m, double a) {
    // Off-diagonals gain the conductance and diagonals lose it, so repeated calls add up on a
    // shared cell: 12 on 1-2 and 6 on 2-3 leave -18 on the diagonal of cell 2.
    amat(pos(n, n)) -= a;
    amat(pos(m, m)) -= a;
    amat(pos(n, m)) += a;
    amat(pos(m, n)) += a;
  }
  // Gives an empty vector when the line is absent, so callers that index the result check its size
  // first.
  std::vector<std::string> listing_from(const std::string& first) {
    const auto all = listing();
    return std::vector<std::string>(std::find(all.begin(), all.end(), first), all.end());
  }

  Array1<int> icelltype;
  // The same storage that the package alters under CONDSAT in GWF/NPF, not a copy for comparison.
  Array1<double> condsat;
  int* ixt3d = nullptr;
  std::unique_ptr<GwfHfbType> hfb;
  int unit = 0;
};

TEST_F(HfbTest, HeaderOptionsAndDimensionsAreEchoed) {
  make(hfb_file("", "  PRINT_INPUT\n", 3));
  const auto lst = listing();
  const std::vector<std::string> want = {
      " ",
      " HFB -- HORIZONTAL FLOW BARRIER PACKAGE, VERSION 8, 4/24/2015 INPUT READ FROM UNIT " + std::to_string(unit),
      "",
      "",
      " PROCESSING HFB OPTIONS",
      "    THE LIST OF HFBS WILL BE PRINTED.",
      " END OF HFB OPTIONS",
      " PROCESSING HFB DIMENSIONS",
      "    MAXHFB =       3",
      " END OF HFB DIMENSIONS"};
  // The listing is cut to the expected length because later lines don't matter here; the min keeps
  // a listing that is too short from being read past its end.
  EXPECT_EQ(std::vector<std::string>(lst.begin(), lst.begin() + static_cast<long>(std::min(lst.size(), want.size()))),
            want);
  EXPECT_EQ(*hfb->iprpak, 1);
  EXPECT_EQ(*hfb->maxhfb, 3);
  EXPECT_EQ(*hfb->nhfb, 0);
  // Storage follows MAXHFB, not the number of barriers read, which is still 0.
  EXPECT_EQ(hfb->noden.size(), 3);
}

TEST_F(HfbTest, ConfinedBarrierIsFoldedIntoTheSaturatedConductance) {
  // B = 0.1 * width 10 * face height 5 = 5 in series with 20: 4.
  make(hfb_file(period(1, "  1 1 1  1 1 2  0.1\n  1 1 3  1 1 2  -0.5\n  2 1 2  2 1 3  0.0\n")));
  // The three rows cover the three kinds of characteristic: 0.1 gives 20 * 5 / (20 + 5) = 4, -0.5
  // gives 0.5 * 20 = 10, and 0.0 gives 0.
  rp(1);
  EXPECT_EQ(*hfb->nhfb, 3);
  EXPECT_TRUE(test::near(4.0, csat(1, 2), 1e-14, 1e-14));
  // A negative characteristic is a factor (given as CELL1 CELL2 in either order); 0 closes.
  EXPECT_TRUE(test::near(10.0, csat(2, 3), 1e-14, 1e-14));
  EXPECT_EQ(csat(5, 6), 0.0);
  // Connection 4-5 carries no barrier and must keep its value.
  EXPECT_EQ(csat(4, 5), 20.0);
  // The value from before the barrier is kept, so that a later period can put it back.
  EXPECT_EQ(hfb->csatsav(1), 20.0);
  // The location is stored in the order the row names the cells, here 3 then 2.
  EXPECT_EQ(hfb->idxloc(2), pos(3, 2));
  // Nothing is left for the iterations and the flows.
  fill_pair(1, 2, 4.0);
  // The pair is filled first so that a correction applied a second time would show up against this
  // copy.
  const std::vector<double> before(amat.begin(), amat.end());
  Heads h({8.0, 7.0, 6.0, 4.0, 3.0, 2.0});
  hfb->hfb_fc(1, 0, amat, idxglo, rhs, h.a);
  EXPECT_EQ(std::vector<double>(amat.begin(), amat.end()), before);
  // An arbitrary flow that hfb_cq must leave alone, as the conductance already contains the
  // barrier.
  flowja(pos(1, 2)) = 1.5;
  hfb->hfb_cq(h.a, flowja);
  EXPECT_EQ(flowja(pos(1, 2)), 1.5);
}

TEST_F(HfbTest, PeriodsRestoreReuseAndRemoveBarriers) {
  *tdis().NPER = 5;
  // Periods 1 and 4 have no block, 2 and 3 name different connections, and 5 has an empty block.
  make(hfb_file(period(2, "  1 1 1  1 1 2  0.1\n") + period(3, "  1 1 2  1 1 3  0.1\n") + period(5, "")));
  rp(1);
  EXPECT_EQ(*hfb->nhfb, 0);
  EXPECT_EQ(csat(1, 2), 20.0);
  rp(2);
  EXPECT_TRUE(test::near(4.0, csat(1, 2), 1e-14, 1e-14));
  rp(3);
  // A new block replaces the old list: 1-2 returns to 20 before 2-3 is reduced.
  EXPECT_EQ(csat(1, 2), 20.0);
  EXPECT_TRUE(test::near(4.0, csat(2, 3), 1e-14, 1e-14));
  // The barrier must stay without being applied again; a second pass would give 4 * 5 / (4 + 5),
  // about 2.22.
  rp(4);
  EXPECT_TRUE(test::near(4.0, csat(2, 3), 1e-14, 1e-14));
  rp(5);
  EXPECT_EQ(*hfb->nhfb, 0);
  EXPECT_EQ(csat(2, 3), 20.0);
  const auto lst = listing();
  // The two are periods 1 and 4; the message also appears when there was no earlier list to reuse.
  EXPECT_EQ(std::count(lst.begin(), lst.end(), " REUSING HFBS FROM LAST STRESS PERIOD"), 2);
  EXPECT_NE(std::find(lst.begin(), lst.end(), "   1 HFBs READ FOR STRESS PERIOD 3"), lst.end());
  EXPECT_NE(std::find(lst.begin(), lst.end(), "   0 HFBs READ FOR STRESS PERIOD 5"), lst.end());
}

TEST_F(HfbTest, DuplicateBarriersOnOneConnectionAreAllUndone) {
  *tdis().NPER = 2;
  make(hfb_file(period(1, "  1 1 1  1 1 2  0.1\n  1 1 2  1 1 1  -0.5\n") + period(2, "")));
  rp(1);
  // The rows act one after the other: 20 becomes 4 through the barrier in series, then the factor
  // 0.5 makes it 2.
  EXPECT_TRUE(test::near(2.0, csat(1, 2), 1e-14, 1e-14));
  rp(2);
  // Restoring has to lead back past both changes. If the second row's starting value, 4, were put
  // back last, the connection would stay at 4 instead of 20.
  EXPECT_EQ(csat(1, 2), 20.0);
}

// The parameter is the cell type given to cell 2; cell 1 stays confined, so one convertible side
// is enough to change how the barrier acts.
class HfbConvertible : public HfbTest, public ::testing::WithParamInterface<int> {};

// Without Newton a barrier touching a convertible cell (any non-zero cell type) corrects the
// filled terms each iteration with the wetted face height and then sets the flows.
TEST_P(HfbConvertible, BarrierCorrectsTheMatrixAndTheFlows) {
  icelltype(2) = GetParam();
  make(hfb_file(period(1, "  1 1 1  1 1 2  0.1\n")));
  rp(1);
  // Nothing is folded in yet, because the wetted face height depends on heads known only at each
  // iteration.
  EXPECT_EQ(csat(1, 2), 20.0);
  EXPECT_EQ(hfb->csatsav(1), 20.0);
  // Cell 2 wetted 3 above its bottom: face height (5 + 3) / 2 = 4, B = 4, with A = 12: 3.
  Heads h({9.0, 8.0, 6.0, 4.0, 3.0, 2.0});
  fill_pair(1, 2, 12.0);
  // A second connection on cell 2 shows that only the barrier's share of that diagonal changes:
  // -12 - 6 + (12 - 3) = -9.
  fill_pair(2, 3, 6.0);
  hfb->hfb_fc(1, 0, amat, idxglo, rhs, h.a);
  EXPECT_TRUE(test::near(3.0, hfb->condsav(1), 1e-14, 1e-14));
  EXPECT_TRUE(test::near(3.0, amat(pos(1, 2)), 1e-14, 1e-14));
  EXPECT_TRUE(test::near(3.0, amat(pos(2, 1)), 1e-14, 1e-14));
  EXPECT_TRUE(test::near(-3.0, amat(pos(1, 1)), 1e-14, 1e-14));
  EXPECT_TRUE(test::near(-9.0, amat(pos(2, 2)), 1e-14, 1e-14));
  // A value that must be overwritten, not added to: the flow into cell 1 is 3 * (8 - 9) = -3, and
  // cell 2 gets the opposite sign.
  flowja(pos(1, 2)) = 99.0;
  hfb->hfb_cq(h.a, flowja);
  EXPECT_TRUE(test::near(-3.0, flowja(pos(1, 2)), 1e-14, 1e-14));
  EXPECT_TRUE(test::near(3.0, flowja(pos(2, 1)), 1e-14, 1e-14));
}

INSTANTIATE_TEST_SUITE_P(CellTypes, HfbConvertible, ::testing::Values(1, -1, 2));

TEST_F(HfbTest, DryFacesGiveZeroConductanceNeverNaN) {
  icelltype(1) = icelltype(2) = 1;
  make(hfb_file(period(1, "  1 1 1  1 1 2  0.1\n")));
  rp(1);
  // Both heads below the bottoms: no wetted face, and the connection has no conductance.
  Heads h({4.0, 3.0, 6.0, 4.0, 3.0, 2.0});
  // Cell conductance and barrier conductance are both zero here, so a plain a * b / (a + b) would
  // be 0 / 0 and spread NaN through the matrix.
  hfb->hfb_fc(1, 0, amat, idxglo, rhs, h.a);
  EXPECT_EQ(hfb->condsav(1), 0.0);
  for (double v : amat) EXPECT_FALSE(std::isnan(v));
  EXPECT_EQ(amat(pos(1, 2)), 0.0);
  EXPECT_EQ(hfb_series_conductance(0.0, 0.0), 0.0);
  // It is the sum that must not be zero: 5 and -5 would divide by zero although neither term is.
  EXPECT_EQ(hfb_series_conductance(5.0, -5.0), 0.0);
  EXPECT_EQ(hfb_series_conductance(4.0, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(hfb_series_conductance(20.0, 5.0), 4.0);
}

TEST_F(HfbTest, NewtonFoldsEveryBarrierIntoTheSaturatedConductance) {
  *model_inewton = 1;
  icelltype(1) = icelltype(2) = 1;
  make(hfb_file(period(1, "  1 1 1  1 1 2  0.1\n")));
  rp(1);
  // Both cells are convertible, yet the barrier is folded in at the full face height: B = 0.1 * 10
  // * 5 = 5, in series with 20.
  EXPECT_TRUE(test::near(4.0, csat(1, 2), 1e-14, 1e-14));
  fill_pair(1, 2, 12.0);
  const std::vector<double> before(amat.begin(), amat.end());
  Heads h({9.0, 8.0, 6.0, 4.0, 3.0, 2.0});
  hfb->hfb_fc(1, 0, amat, idxglo, rhs, h.a);
  // The filled 12 stays as it is; correcting it here as well would count the barrier twice.
  EXPECT_EQ(std::vector<double>(amat.begin(), amat.end()), before);
}

TEST_F(HfbTest, PrintInputEchoesTheRows) {
  make(hfb_file(period(1, "  1 1 1  1 1 2  0.1\n  1 1 2  1 1 3  -2.5E-3\n"), "  PRINT_INPUT\n"));
  rp(1);
  // Lines are compared whole, trailing blanks included: 0.1 is printed in fixed form with four
  // blanks where an exponent would stand, while -2.5E-3 takes the exponent form.
  EXPECT_EQ(listing_from(" READING HFB DATA"),
            (std::vector<std::string>{" READING HFB DATA", "   HFB NUM     CELL1     CELL2         HYDCHR",
                                      "         1   (1,1,1)   (1,1,2)   0.100000    ",
                                      "         2   (1,1,2)   (1,1,3)  -2.500000E-03",
                                      "   2 HFBs READ FOR STRESS PERIOD 1", " END READING HFB DATA"}));
}

TEST_F(HfbTest, PairsThatAreNotHorizontalNeighboursAreAllReported) {
  make(hfb_file(period(1, "  1 1 1  1 1 3  0.1\n  1 1 2  2 1 2  0.1\n  1 1 1  1 1 2  0.1\n")));
  // Reading goes on past a bad row, so both faulty pairs are reported in one run before it stops.
  EXPECT_EQ(stop_status([&] { rp(1); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          " HFB no. 1 is between two unconnected cells: (1,1,1) and (1,1,3)",
                          " HFB no. 2 is between two cells not horizontally connected: (1,1,2) and (2,1,2)"}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.hfb")});
  // The third row is valid, but the run ends before any barrier is applied.
  EXPECT_EQ(csat(1, 2), 20.0);
}

// The name becomes the suffix of the test's name, so it has to be unique and made of letters,
// digits and underscores. The errors are the complete list, in order.
struct ErrorCase {
  const char* name;
  std::string text;
  std::vector<std::string> errors;
};

class HfbInputErrors : public HfbTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(HfbInputErrors, EndTheRunNamingTheFile) {
  const ErrorCase& c = GetParam();
  *tdis().NPER = 2;
  // All phases run inside the call because the cases stop at different ones: a bad option already
  // in make, too many rows in rp(1). The stray block stands after period 1, so a second period is
  // run to reach it.
  EXPECT_EQ(stop_status([&] {
              make(c.text);
              rp(1);
              rp(2);
            }),
            2);
  EXPECT_EQ(errors(), c.errors);
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.hfb")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HfbInputErrors,
    ::testing::Values(
        ErrorCase{"unknown_option",
                  hfb_file("", "  PRINT_FLOWS\n"),
                  {"    Unknown HFB option: PRINT_FLOWS", "KEYWORDS OF THE OPTIONS BLOCK: PRINT_INPUT."}},
        ErrorCase{"unknown_dimension",
                  "BEGIN DIMENSIONS\n  MAXBOUND 3\nEND DIMENSIONS\n",
                  {"    Unknown HFB dimension: MAXBOUND", "KEYWORDS OF THE DIMENSIONS BLOCK: MAXHFB."}},
        ErrorCase{"no_dimensions", "BEGIN OPTIONS\nEND OPTIONS\n", {"Required DIMENSIONS block not found."}},
        ErrorCase{"zero_maxhfb", hfb_file("", "", 0), {"MAXHFB must be specified with value greater than zero."}},
        ErrorCase{"too_many_rows",
                  hfb_file(period(1, "  1 1 1  1 1 2  0.1\n  1 1 2  1 1 3  0.1\n"), "", 1),
                  {"MAXHFB not large enough."}},
        ErrorCase{"other_block",
                  hfb_file(period(1, "") + "BEGIN OPTIONS\nEND OPTIONS\n"),
                  {"Error.  Looking for BEGIN PERIOD iper.  Found BEGIN OPTIONS instead."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HfbTest, RemovedCellIsReportedAfterTheBlock) {
  // An idomain of 0 removes cell 3 from the grid, although the barrier rows can still name it.
  regrid(1, 1, 3, {10.0, 10.0, 10.0}, {0.0, 0.0, 0.0}, std::vector<int>{1, 1, 0});
  make(hfb_file(period(1, "  1 1 2  1 1 3  0.1\n  1 1 1  1 1 2  0.1\n"), "  PRINT_INPUT\n"));
  EXPECT_EQ(stop_status([&] { rp(1); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{" Cell is outside active grid domain: (1,1,3)",
                                                "Errors encountered in HFB input file."}));
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.hfb")});
  const auto lst = listing_from(" READING HFB DATA");
  ASSERT_GE(lst.size(), 3u);
  // The offending row is still echoed: it comes after the title and the column headings, hence
  // index 2.
  EXPECT_EQ(lst[2], "         1   (1,1,2)   (1,1,3)   0.100000    ");
}

TEST_F(HfbTest, DeallocationReleasesOwnStorageOnly) {
  make(hfb_file(period(1, "  1 1 1  1 1 2  0.1\n")));
  rp(1);
  hfb->hfb_da();
  EXPECT_EQ(hfb->maxhfb, nullptr);
  EXPECT_EQ(hfb->noden.data(), nullptr);
  EXPECT_EQ(hfb->condsat.data(), nullptr);
  Array1<double> c;
  // Looks the array up again by name: it must still be registered at the same address, since the
  // package only borrows it.
  mem_setptr(c, "CONDSAT", "GWF/NPF");
  EXPECT_EQ(c.data(), condsat.data());
}

// ---- the flow model's part -----------------------------------------------------------------------

class HfbInModel : public test::GwfFixture {
 protected:
  // Only the HFB6 entry is exchanged for the shipped creator; the rest of the factory stays as the
  // base fixture set it up.
  void SetUp() override {
    GwfFixture::SetUp();
    GwfPackageFactory shipped;
    gwf_package_factory_fill(shipped);
    gwf_package_factory()["HFB6"] = shipped.at("HFB6");
  }
};

TEST_F(HfbInModel, ListedBarriersAreCreatedOnTheirFile) {
  write_model(std::string(kRequired) + "  HFB6 gwf.hfb\n");
  dir.write("gwf.hfb", "BEGIN DIMENSIONS\n  MAXHFB 1\nEND DIMENSIONS\n");
  GwfModelType& m = create();
  ASSERT_TRUE(m.hfb);
  EXPECT_GT(*m.inhfb, 0);
  // The package must read from the very unit the model opened for the listed file.
  EXPECT_EQ(*m.hfb.get()->inunit, *m.inhfb);
  EXPECT_EQ(m.hfb->memoryPath, "GWF_1/HFB");
}

TEST_F(HfbInModel, UnlistedBarriersAreCreatedWithoutInputAndReleased) {
  write_model(kRequired);
  GwfModelType& m = create();
  ASSERT_TRUE(m.hfb);
  // Unit 0 stands for no input. The object exists all the same, and the define, allocate-and-read
  // and release phases must cope with it.
  EXPECT_EQ(*m.hfb.get()->inunit, 0);
  m.model_df();
  m.model_ar();
  m.model_da();
  EXPECT_EQ(m.hfb.get()->maxhfb, nullptr);
}

// ---- with the node-property-flow package ---------------------------------------------------------

// A row of four cells 10 x 10 x 10 (K 2, conductance 20 between neighbours) between fixed heads
// 9 and 1, with a barrier of characteristic 0.1 (conductance 10) between cells 2 and 3.
class HfbWithNpf : public test::NpfFixture {
 protected:
  // Node-property flow is set up before the barriers, which borrow its arrays, and the period
  // counters are set before hfb_rp, which compares them with the block's number.
  void row(int icelltype) {
    register_model();
    tdis_allocate_scalars();
    *tdis().NPER = *tdis().KPER = *tdis().KSTP = 1;
    make_grid(1, 1, 4, 10.0, 10.0, {0.0}, 10.0);
    setup(test::npf_griddata(icelltype, 2.0), "5.0");
    ibound(1) = ibound(4) = -1;
    x(1) = 9.0;
    x(4) = 1.0;
    hfb_cr(hfb, "GWF", open_input("model.hfb", hfb_file(period(1, "  1 1 2  1 1 3  0.1\n"))), LST);
    hfb->hfb_ar(ibound, nullptr, *dis);
    hfb->hfb_rp();
  }
  // Picard iterations of the filled system until the heads stop changing; then the flows.
  std::vector<double> solve_flows() {
    // The order within a pass matters: saturations from the latest heads, then the fill, then the
    // barrier's correction of the filled terms, then the solution. Running out of passes is not
    // reported here; the callers' checks on heads and flows have to show it.
    for (int kiter = 1; kiter <= 100; ++kiter) {
      const std::vector<double> before(x.begin(), x.end());
      npf->npf_cf(kiter, nodes(), x);
      fill(x);
      hfb->hfb_fc(kiter, nja(), amat, idxglo, rhs, x);
      solve();
      double change = 0.0;
      for (int n = 1; n <= nodes(); ++n) change = std::max(change, std::fabs(x(n) - before[n - 1]));
      if (change < 1e-12) break;
    }
    auto f = flows(x);
    // The array wraps f's own storage, so hfb_cq changes the flows that are returned.
    hfb->hfb_cq(x, Array1<double>(f.data(), nja()));
    return f;
  }
  // Flow into n from m, negative when water leaves n; the shift by one turns the 1-based position
  // into a vector index.
  double into(const std::vector<double>& f, int n, int m) { return f[static_cast<std::size_t>(pos(n, m) - 1)]; }
  std::unique_ptr<GwfHfbType> hfb;
};

TEST_F(HfbWithNpf, ConfinedBarrierActsInSeriesWithTheConnection) {
  row(0);
  const auto f = solve_flows();
  // 1 / (1/20 + 1/(20 * 10 / 30) + 1/20) = 4, over a head difference of 8.
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(test::near(-32.0, into(f, n, n + 1), 1e-10, 1e-12)) << n;
  // Each outer connection loses 32 / 20 = 1.6, which leaves heads of 7.4 and 2.6 and a drop of 4.8
  // across the barrier.
  EXPECT_TRUE(test::near(9.0 - 32.0 / 20.0, x(2), 1e-10, 1e-12));
  EXPECT_TRUE(test::near(1.0 + 32.0 / 20.0, x(3), 1e-10, 1e-12));
}

// Taking the node-property-flow conductance from the package instead of the filled matrix
// changes nothing when no other package filled the connection.
TEST_F(HfbWithNpf, ConductanceFromTheNodePropertyFlowGivesTheSameAnswer) {
  row(1);
  const std::vector<double> start(x.begin(), x.end());
  const auto filled = solve_flows();
  const std::vector<double> h_filled(x.begin(), x.end());
  // Both runs must start from identical heads, because the results are compared exactly.
  std::copy(start.begin(), start.end(), x.begin());
  hfb->npf = npf.get();
  const auto computed = solve_flows();
  EXPECT_EQ(std::vector<double>(x.begin(), x.end()), h_filled);
  EXPECT_EQ(computed, filled);
}

TEST_F(HfbWithNpf, ConvertibleBarrierKeepsTheRowBalanced) {
  row(1);
  const auto f = solve_flows();
  const double q = into(f, 1, 2);
  EXPECT_LT(q, 0.0);
  // With no sources or storage, the same flow has to pass through each connection of the row.
  for (int n = 2; n <= 3; ++n) EXPECT_TRUE(test::near(q, into(f, n, n + 1), 1e-9, 1e-9)) << n;
  // The flow across the barrier is the combined conductance of the last iteration.
  EXPECT_TRUE(test::near(hfb->condsav(1) * (x(3) - x(2)), into(f, 2, 3), 1e-12, 1e-12));
  // That conductance is the barrier's, at the wetted face height, in series with the cells'.
  const double b = 0.1 * 10.0 * 0.5 * (x(2) + x(3));
  EXPECT_LT(hfb->condsav(1), b);
  EXPECT_GT(x(2) - x(3), x(1) - x(2));
}

}  // namespace
}  // namespace qv
