/*
 * Tests what grids have in common, mostly through a 2 x 2 x 2 structured grid read from generated
 * input with some cells removed by IDOMAIN. The tests follow cell numbers between user and reduced
 * form, place connections in a solution matrix, read boundary lists with multipliers and time
 * series, and compare binary records byte by byte. Small derived grids cover the rest: one adds
 * scalars of its own, the other overrides nothing and shows that unfilled slots stop the run.
 * Fixtures build on one another, so a grid has to be read before the list and record helpers are
 * used.
 */
#include "discretization/dis_base.hpp"

#include <functional>
#include <string>
#include <vector>

#include "dis_fixture.hpp"
#include "timeseries/time_series_link.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/reader_fixture.hpp"
#include "utilities/sparse.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

using test::dis_file;

class DisBaseTest : public test::DisFixture {
 protected:
  // One layer of 2 x 2 cells with a second layer under it: 8 user cells. With `idomain` some
  // are removed.
  void grid(const std::string& idomain = "") { read_dis(dis_file(2, 2, 2, test::constant_griddata(2, idomain))); }
};

// A grid that registers two dimensions of its own, as the concrete grids do.
class TwoScalarGrid : public DisBaseType {
 public:
  int* na = nullptr;
  int* nb = nullptr;
  void dis_allocate_scalars(std::string_view model_name) override {
    DisBaseType::dis_allocate_scalars(model_name);
    dis_add_scalars({{&na, "NA"}, {&nb, "NB"}});
  }
};

TEST_F(DisBaseTest, OwnScalarsAreRegisteredAsZeroAndReleasedWithTheGrid) {
  TwoScalarGrid g;
  g.dis_allocate_scalars("GRIDM");
  ASSERT_NE(g.na, nullptr);
  ASSERT_NE(g.nb, nullptr);
  EXPECT_NE(g.na, g.nb);
  EXPECT_EQ(*g.na, 0);
  EXPECT_EQ(*g.nb, 0);
  *g.na = 4;
  // Reading through the registered name must give the value just written through the member, so
  // both refer to the same integer.
  for (const auto& [name, want] : {std::pair<const char*, int>{"NA", 4}, {"NB", 0}}) {
    int* p = nullptr;
    mem_setptr(p, name, "GRIDM/DIS");
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(*p, want) << name;
  }
  g.dis_da();
  EXPECT_EQ(g.na, nullptr);
  EXPECT_EQ(g.nb, nullptr);
  g.dis_da();  // a second release finds nothing left to release
  EXPECT_EQ(g.na, nullptr);
}

TEST_F(DisBaseTest, ConnectionsGoIntoTheSolutionRowsAtTheModelOffset) {
  grid();
  const int n = *dis->nodes, off = 100;
  SparseMatrix sp;
  sp.sparse_init(off + n, off + n, 7);
  // Gives the 100 rows in front of the model one diagonal each, so that the model's first row
  // starts at position 101.
  for (int r = 1; r <= off; ++r) sp.sparse_addconnection(r, r, 1);
  // dis_ac adds the model's connections to the matrix pattern; dis_mc can look up positions only
  // after the pattern has been turned into IA and JA.
  dis->dis_ac(off, sp);
  std::vector<int> ia(static_cast<std::size_t>(off + n + 1)), ja(static_cast<std::size_t>(sp.nnz));
  int ierr = 0;
  sp.sparse_filliaja(ia, ja, ierr, true);
  ASSERT_EQ(ierr, 0);
  // The grid has 8 diagonals and 12 pairs counted twice, so NJA is 32 and the matrix has 132
  // entries.
  EXPECT_EQ(sp.nnz, off + *dis->nja);
  // -7 is no valid position, so an entry that dis_mc left unset fails the range check below.
  std::vector<int> idxglo(static_cast<std::size_t>(*dis->nja), -7);
  Array1<int> iasln(ia.data(), static_cast<int>(ia.size())), jasln(ja.data(), static_cast<int>(ja.size()));
  dis->dis_mc(off, Array1<int>(idxglo.data(), *dis->nja), iasln, jasln);
  const Array1<int>& cia = dis->con->ia;
  const Array1<int>& cja = dis->con->ja;
  for (int r = 1; r <= n; ++r) {
    for (int ii = cia(r); ii < cia(r + 1); ++ii) {
      const int k = idxglo[static_cast<std::size_t>(ii - 1)];
      // The position must lie within the solution row of the same cell, shifted by the offset; the
      // column found there must be the neighbour, shifted likewise.
      ASSERT_GE(k, iasln(r + off));
      ASSERT_LT(k, iasln(r + off + 1));
      EXPECT_EQ(jasln(k), cja(ii) + off);
    }
  }
  EXPECT_EQ(idxglo[0], iasln(off + 1));  // the diagonal first
}

TEST_F(DisBaseTest, ConnectionMissingFromTheSolutionIsAProgramErrorAndLeavesNoPosition) {
  grid();
  // Solution rows holding only the diagonals.
  const int n = *dis->nodes;
  std::vector<int> ia(static_cast<std::size_t>(n + 1)), ja(static_cast<std::size_t>(n));
  for (int r = 1; r <= n; ++r) {
    ia[static_cast<std::size_t>(r - 1)] = r;
    ja[static_cast<std::size_t>(r - 1)] = r;
  }
  ia[static_cast<std::size_t>(n)] = n + 1;
  // The filler differs from both possible results, so the 0 checked below must have been written
  // by dis_mc.
  std::vector<int> idxglo(static_cast<std::size_t>(*dis->nja), 12345);
  EXPECT_EQ(stop_status([&] {
              dis->dis_mc(0, Array1<int>(idxglo.data(), *dis->nja), Array1<int>(ia.data(), n + 1),
                          Array1<int>(ja.data(), n));
            }),
            2);
  // The diagonal is found at position 1, while the missing connection gets 0 instead of a stale
  // number.
  EXPECT_EQ(idxglo[0], 1);
  EXPECT_EQ(idxglo[1], 0);
  EXPECT_EQ(errors().front(),
            "Program error: connection 2 of model GWF (row 1, column 2) is not in the solution matrix.");
  // Of the 32 entries the 8 diagonals are found; the mapping goes on to the end and counts the
  // other 24 before it stops.
  EXPECT_EQ(errors().back(), "Program error: 24 connections could not be mapped.");
}

TEST_F(DisBaseTest, ReducedConversionsReportCellsOutsideTheActiveDomain) {
  // Layered rows each start a new line.
  grid("  IDOMAIN LAYERED\n CONSTANT 1\n INTERNAL\n 1 0\n -1 1\n");
  const int in = *dis->inunit;
  EXPECT_EQ(dis->dis_noder_from_cellid("2 1 1", in, LST), 5);
  EXPECT_EQ(dis->dis_noder_from_cellid("2 1 2", in, LST), 0);
  EXPECT_EQ(dis->dis_noder_from_cellid("2 2 1", in, LST), -1);
  std::string line = "  2 2 2 4.0 ";
  // Reading starts at column 1 and takes the three indices of the cell; the 4.0 after them is left
  // alone.
  int lloc = 1, istart = 0, istop = 0;
  EXPECT_EQ(dis->dis_noder_from_string(lloc, istart, istop, in, LST, line), 6);
  line = " SITE_A 1.0 ";
  lloc = 1;
  // The last argument allows a name in place of a cell. The result is then -2, and no error is
  // stored.
  EXPECT_EQ(dis->dis_noder_from_string(lloc, istart, istop, in, LST, line, true), -2);
  EXPECT_EQ(errors(), (std::vector<std::string>{" Cell is outside active grid domain: (2,1,2)",
                                                " Cell is outside active grid domain: (2,2,1)"}));
  // Reduced cell 6 is user cell 8, because 6 and 7 are not active; the text and index forms below
  // are made from the user cell too.
  EXPECT_EQ(dis->get_nodeuser(6), 8);
  std::string t;
  dis->noder_to_string(6, t);
  EXPECT_EQ(t, "(2,2,2)");
  int a[3] = {0, 0, 0};
  dis->noder_to_array(5, a);
  EXPECT_EQ(std::vector<int>(a, a + 3), (std::vector<int>{2, 1, 1}));
}

TEST_F(DisBaseTest, FillCopiesActiveCellsOnly) {
  grid("  IDOMAIN\n INTERNAL\n 1 1 1 1 1 0 -1 1\n");
  // The reduced arrays have room for the 6 active cells. User values 6 and 7 are skipped, whether
  // the cell is removed or passed through.
  std::vector<int> iu = {1, 2, 3, 4, 5, 6, 7, 8}, ir(6, -1);
  dis->fill_int_array(Array1<int>(iu.data(), 8), Array1<int>(ir.data(), 6));
  EXPECT_EQ(ir, (std::vector<int>{1, 2, 3, 4, 5, 8}));
  std::vector<double> du = {1, 2, 3, 4, 5, 6, 7, 8}, dr(6, -1);
  dis->fill_dbl_array(Array1<double>(du.data(), 8), Array1<double>(dr.data(), 6));
  EXPECT_EQ(dr, (std::vector<double>{1, 2, 3, 4, 5, 8}));
}

TEST_F(DisBaseTest, CellVolumeFollowsTheSaturatedThickness) {
  grid();  // cell 1: top 10, bottom 0, area 200
  // A head above the top counts as the top, so 12 gives the same 200 x 10 as 10 does; a head below
  // the bottom gives zero, not a negative volume.
  EXPECT_DOUBLE_EQ(dis->get_cell_volume(1, 12.0), 2000.0);
  EXPECT_DOUBLE_EQ(dis->get_cell_volume(1, 10.0), 2000.0);
  EXPECT_DOUBLE_EQ(dis->get_cell_volume(1, 5.0), 1000.0);
  EXPECT_EQ(dis->get_cell_volume(1, -1.0), 0.0);
  EXPECT_EQ(dis->get_area(4), 200.0);
}

// ibound is indexed from the top layer down; start and result are cell numbers from 1 to 4.
struct BelowCase {
  const char* name;
  std::vector<int> ibound;  // 4 layers, one cell each
  int start, result;
};

class FirstActiveBelow : public DisBaseTest, public ::testing::WithParamInterface<BelowCase> {};

TEST_P(FirstActiveBelow, WalksDownThroughCellsOfIboundZero) {
  read_dis(dis_file(4, 1, 1, test::constant_griddata(4)));
  std::vector<int> ib = GetParam().ibound;
  int node = GetParam().start;
  // The node is changed in place. The search starts in the cell below, not in the cell itself.
  dis->dis_first_active_below(node, Array1<int>(ib.data(), 4));
  EXPECT_EQ(node, GetParam().result);
}

// From the bottom cell there is nowhere to go and the node stays 4. With no active cell below, the
// node also ends at 4, so the result can be a cell whose IBOUND is 0 and a caller has to check it.
INSTANTIATE_TEST_SUITE_P(Columns, FirstActiveBelow,
                         ::testing::Values(BelowCase{"BottomCell", {1, 1, 1, 1}, 4, 4},
                                           BelowCase{"NeighbourActive", {1, 1, 1, 1}, 1, 2},
                                           BelowCase{"TwoInactiveThenActive", {1, 0, 0, 1}, 1, 4},
                                           BelowCase{"NoneActive", {1, 0, 0, 0}, 1, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// List input.

class DisReadList : public DisBaseTest {
 protected:
  // Room for five rows. bnd holds two values per row, stored row after row, so bnd[2] is the first
  // value of the second row; aux holds one value per row.
  std::vector<int> nodes_ = std::vector<int>(5, -9);
  std::vector<double> bnd = std::vector<double>(2 * 5, 0.0), aux = std::vector<double>(1 * 5, 0.0);
  std::vector<std::string> auxn = {"MULT"}, bname = std::vector<std::string>(5);
  // Writes the rows to a file, closes them with the END line that ends the list, and returns the
  // number of rows read. A row is layer, row, column, two boundary values, one auxiliary value
  // and, with inamedbound set, a name.
  int read(const std::string& rows, int iauxmultcol = 0, int iprpak = 0, TimeSeriesManagerType* tsm = nullptr,
           int inamedbound = 0, std::optional<int> indxconvertflux = std::nullopt) {
    const int u = open_input("list.txt", rows + "END PERIOD\n");
    int nlist = -1;
    dis->read_list(u, LST, iprpak, nlist, inamedbound, iauxmultcol, Array1<int>(nodes_.data(), 5),
                   Array2<double>(bnd.data(), 2, 5), Array2<double>(aux.data(), 1, 5),
                   Array1<std::string>(auxn.data(), 1), Array1<std::string>(bname.data(), 5), "WELLS", "WEL-1", tsm, 1,
                   indxconvertflux);
    return nlist;
  }
};

TEST_F(DisReadList, CellIdsBecomeReducedNodes) {
  grid("  IDOMAIN\n INTERNAL\n 1 0 1 1 1 1 1 1\n");
  EXPECT_EQ(read("1 1 1 -5.0 1.0 1.0\n2 2 2 -6.0 2.0 1.0\n1 2 1 -7.0 3.0 1.0\n"), 3);
  // User cell 2 is removed, so user cells 8 and 3 become 7 and 2; the order of the list is kept.
  EXPECT_EQ(std::vector<int>(nodes_.begin(), nodes_.begin() + 3), (std::vector<int>{1, 7, 2}));
  EXPECT_EQ(bnd[2], -6.0);
  EXPECT_TRUE(errors().empty());
}

TEST_F(DisReadList, WithoutRemovedCellsTheListKeepsUserNodes) {
  grid();
  EXPECT_EQ(read("2 2 2 -5.0 1.0 2.0\n"), 1);
  EXPECT_EQ(nodes_[0], 8);
}

TEST_F(DisReadList, RowsNamingRemovedCellsAreAllReportedThenTheRunStops) {
  grid("  IDOMAIN\n INTERNAL\n 1 0 1 1 1 1 -1 1\n");
  // The valid second row stands between two bad ones, which shows that reading goes on after the
  // first error and stops only after the list.
  EXPECT_EQ(stop_status([&] { read("1 1 2 -5.0 1.0 1.0\n1 1 1 -6.0 2.0 1.0\n2 2 1 -7.0 3.0 1.0\n"); }), 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{" Cell is outside active grid domain: (1,1,2)",
                                      " Cell is outside active grid domain: (2,2,1)", "2 errors encountered."}));
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("list.txt")}));
}

TEST_F(DisReadList, AuxiliaryMultiplierScalesItsColumnAndTheListIsEchoed) {
  grid();
  EXPECT_EQ(read("1 1 1 -5.0 1.0 2.0\n1 1 2 -6.0 2.0 0.5\n", 1, 1), 2);
  // The first column is scaled in place: -5 x 2 = -10 and -6 x 0.5 = -3. The second column and the
  // unused rows stay as they were.
  EXPECT_EQ(bnd, (std::vector<double>{-10.0, 1.0, -3.0, 2.0, 0, 0, 0, 0, 0, 0}));
  const auto lst = listing();
  // The echo shows the rows as they were stored, the multiplier applied.
  EXPECT_NE(std::find_if(lst.begin(), lst.end(), [](const std::string& l) { return l.find("WELLS") != l.npos; }),
            lst.end());
  EXPECT_NE(
      std::find_if(lst.begin(), lst.end(), [](const std::string& l) { return l.find("1    -10.0000000") != l.npos; }),
      lst.end());
}

TEST_F(DisReadList, SeriesNamesBecomeLinksWithTheListsMultiplierNameAndArea) {
  grid();
  std::unique_ptr<TimeSeriesManagerType> mgr;
  tsmgr_cr(mgr, LST);
  dir.write("rate.ts6",
            "BEGIN ATTRIBUTES\nNAMES rate mult\nMETHODS stepwise stepwise\nEND ATTRIBUTES\nBEGIN TIMESERIES\n"
            "0 -4.0 3.0\n100 -4.0 3.0\nEND TIMESERIES\n");
  mgr->tsmgr_add_tsfile("rate.ts6", 0);
  // The series must be loaded before the list is read, because the names in it are looked up then.
  mgr->tsmgr_df();
  // Row 1 takes its boundary value from a series, row 2 its multiplier; the last two arguments
  // turn on names and flux conversion for column 1.
  EXPECT_EQ(read("1 1 1 rate 1.0 2.0 well_a\n1 1 2 -5.0 1.0 mult well_b\n", 1, 0, mgr.get(), 1, 1), 2);
  // The series value, times the row's multiplier.
  EXPECT_EQ(bnd[0], -8.0);
  EXPECT_EQ(aux[1], 3.0);
  // The multiplier of row 2 is itself a series value, 3.0, and is already applied: -5 x 3.
  EXPECT_EQ(bnd[2], -15.0);
  ASSERT_EQ(mgr->tsmgr_count_links("BND"), 1);
  TimeSeriesLinkType* link = mgr->tsmgr_get_link("BND", 1);
  // The link holds the addresses of the stored value and of its multiplier, so the arrays must not
  // move while links exist.
  EXPECT_EQ(link->bnd_element, &bnd[0]);
  EXPECT_EQ(link->r_multiplier, &aux[0]);
  EXPECT_EQ(link->bnd_name, "WELL_A");
  EXPECT_TRUE(link->convert_flux);
  // The area of the cell, which converts a flux into a flow.
  EXPECT_EQ(link->cf_multiplier, 200.0);
  ASSERT_EQ(mgr->tsmgr_count_links("AUX"), 1);
  TimeSeriesLinkType* alink = mgr->tsmgr_get_link("AUX", 1);
  EXPECT_EQ(alink->bnd_element, &aux[1]);
  EXPECT_EQ(alink->bnd_name, "WELL_B");
  EXPECT_TRUE(errors().empty());
  mgr->tsmgr_da();
}

TEST_F(DisReadList, ValueThatIsNeitherANumberNorASeriesIsAnError) {
  grid();
  // Without a series manager no name can match. Unlike a cell outside the grid, this error is
  // stored and read() returns.
  read("1 1 1 rate 1.0 2.0\n");
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "Error in list input. Expected numeric value or time-series name, but found 'rate'.",
                          "TIME SERIES OF THE PACKAGE'S TS6 FILES: none."}));
}

// ---------------------------------------------------------------------------------------------
// Records shared by every grid.

class DisBaseRecords : public DisBaseTest {
 protected:
  static constexpr int BUD = 2002;
  // The step numbers and times set here reappear in the record headers, so they have to be set
  // before anything is written.
  void SetUp() override {
    DisBaseTest::SetUp();
    set_step(2, 1, 0.5, 1.5, 11.5);
    ASSERT_EQ(unit_open(BUD, "bud.bin", "UNFORMATTED", "STREAM", "REPLACE", "WRITE"), 0);
  }
  // Flushes first, since data still held in the unit's buffer would be missing from the file read
  // here.
  std::string saved() {
    unit_flush(BUD);
    return dir.read("bud.bin");
  }
};

TEST_F(DisBaseRecords, FlowJaFaceIsOneRowOfEveryConnectionPosition) {
  grid();
  std::vector<double> flowja(static_cast<std::size_t>(*dis->nja), 0.25);
  dis->record_connection_array(Array1<double>(flowja.data(), *dis->nja), BUD, LST);
  test::Bytes b;
  // The header repeats the step numbers, has the label right-aligned in 16 characters and gives
  // the array as NJA by 1; the times follow, then the values in JA order.
  b.i32(2).i32(1).text("    FLOW-JA-FACE", 16).i32(*dis->nja).i32(1).i32(-1);
  b.i32(1).f64(0.5).f64(1.5).f64(11.5);
  for (double v : flowja) b.f64(v);
  EXPECT_EQ(saved(), b.str());
}

TEST_F(DisBaseRecords, ListEntriesConvertTheNodesTheirFlagsAllow) {
  grid("  IDOMAIN\n INTERNAL\n 0 1 1 1 1 1 1 1\n");  // reduced node r is user node r + 1
  const double aux[1] = {9.0};
  // By default both nodes are converted, so the entry 1, 2 is written as 2, 3.
  dis->record_srcdst_list_entry(BUD, 1, 2, 3.5, 1, aux);
  // The two flags switch the conversion for each node separately: here only the first is
  // converted, giving 2, 2.
  dis->record_srcdst_list_entry(BUD, 1, 2, 4.5, 1, aux, true, false);
  // With no auxiliary values the record ends after the flow.
  dis->record_srcdst_list_entry(BUD, 1, 2, 5.5, 0, {}, false, false);
  test::Bytes b;
  b.i32(2).i32(3).f64(3.5).f64(9.0);
  b.i32(2).i32(2).f64(4.5).f64(9.0);
  b.i32(1).i32(2).f64(5.5);
  EXPECT_EQ(saved(), b.str());
}

// ---------------------------------------------------------------------------------------------
// Slots a grid must fill.

class BareGrid : public DisBaseType {};

// call runs one method on a bare grid; message is the full error text, compared exactly.
struct StubCase {
  const char* name;
  std::function<void(DisBaseType&)> call;
  const char* message;
};

class DisBaseStubs : public test::InputFixture, public ::testing::WithParamInterface<StubCase> {};

TEST_P(DisBaseStubs, StopWithAProgramError) {
  BareGrid grid;
  // Allocation is not one of the slots under test; the scalars are made here and released by
  // dis_da at the end.
  grid.dis_allocate_scalars("GWF");
  EXPECT_EQ(stop_status([&] { GetParam().call(grid); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{GetParam().message}));
  grid.dis_da();
}

// Targets for the methods' output arguments. They live at namespace scope so the lambdas can use
// them without a capture.
std::string s_;
int i_ = 0;
double d_ = 0.0;

INSTANTIATE_TEST_SUITE_P(
    Slots, DisBaseStubs,
    ::testing::Values(
        StubCase{"DisDf", [](DisBaseType& g) { g.dis_df(); },
                 "Program error: DisBaseType method dis_df not implemented."},
        StubCase{"WriteGrb", [](DisBaseType& g) { g.write_grb(Array1<int>()); },
                 "Program error: DisBaseType method write_grb not implemented."},
        StubCase{"NodeuToString", [](DisBaseType& g) { g.nodeu_to_string(1, s_); },
                 "Program error: DisBaseType method nodeu_to_string not implemented."},
        StubCase{"SupportsLayers", [](DisBaseType& g) { g.supports_layers(); },
                 "Program error: DisBaseType method supports_layers not implemented."},
        StubCase{"GetNcpl", [](DisBaseType& g) { g.get_ncpl(); },
                 "Program error: DisBaseType method get_ncpl not implemented."},
        StubCase{"Idx2", [](DisBaseType& g) { g.get_nodenumber_idx2(1, 1, 0); },
                 "Program error: get_nodenumber_idx2 not implemented."},
        StubCase{"ConnectionVector", [](DisBaseType& g) { g.connection_vector(1, 2, false, 1, 1, 1, d_, d_, d_, d_); },
                 "Program error: connection_vector not implemented."},
        StubCase{"GetCellxy", [](DisBaseType& g) { g.get_cellxy(1, d_, d_); },
                 "Program error: get_cellxy not implemented."},
        StubCase{"ReadDblArray",
                 [](DisBaseType& g) {
                   int a = 1, b = 0, c = 0;
                   g.read_dbl_array(s_, a, b, c, 0, 0, Array1<double>(), "K");
                 },
                 "Programmer error: read_dbl_array needs to be overridden in any DIS type that extends DisBaseType"},
        StubCase{
            "RecordArray",
            [](DisBaseType& g) { g.record_array(Array1<double>(), 0, 0, 0, "HEAD", PrintLayout{}, 10, 11, 'G', 0.0); },
            "Programmer error: record_array needs to be overridden in any DIS type that extends DisBaseType"},
        StubCase{"NlarrayToNodelist", [](DisBaseType& g) { g.nlarray_to_nodelist(Array1<int>(), 0, i_, "IRCH", 0, 0); },
                 "Programmer error: nlarray_to_nodelist needs to be overridden in any DIS type that extends "
                 "DisBaseType"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisBaseTest, StubsOfGeometrySetTheirNoDataFirst) {
  BareGrid grid;
  double x = 0, y = 0;
  std::string t;
  EXPECT_EQ(stop_status([&] { grid.get_cellxy(1, x, y); }), 2);
  // The outputs are set before the stop, so a caller that continues, as this test does, finds the
  // no-data value instead of its old 0.
  EXPECT_EQ(x, -999999.0);
  EXPECT_EQ(y, -999999.0);
  EXPECT_EQ(stop_status([&] { grid.get_dis_type(t); }), 2);
  EXPECT_EQ(t, "Not implemented");
}

}  // namespace
}  // namespace qv
