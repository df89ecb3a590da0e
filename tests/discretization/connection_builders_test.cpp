/*
 * Builds the connections of small structured grids and checks row starts, neighbours, symmetric
 * numbering and geometry against hand-worked values or the general search routines. A Grid holds
 * user cells; its build() first numbers the active ones and then passes views of its vectors to
 * con_dis_connections, which fills the fixture's ConnectionsType. IDOMAIN decides the outcome:
 * positive cells get rows, zero ends a vertical search and negative lets it pass through. Further
 * tests cover arrays shared between equal grids and a grid too large for int positions. The
 * fixture releases its connections after each test; a test with more objects releases those
 * itself.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "discretization/connections.hpp"
#include "test_support.hpp"
#include "utilities/sim_messages.hpp"

namespace qv {
namespace {

template <class T>
std::vector<T> values(const Array1<T>& a) {
  return std::vector<T>(a.begin(), a.end());
}

// A structured grid for the builder: sizes, widths, and per reduced cell top and bottom made
// from IDOMAIN the way the grid numbers its cells.
struct Grid {
  int nlay, nrow, ncol;
  std::vector<double> delr, delc;
  std::vector<int> idomain;          // user cells
  std::vector<double> top_u, bot_u;  // user cells
  // nodered runs over user cells and holds the reduced number, 0 for a removed cell or -1 for a
  // pass-through one; nodeuser is the way back and has active cells only.
  std::vector<int> nodered, nodeuser;
  std::vector<double> top, bot;
  int nodes = 0;

  // Walks the user cells in order and numbers the active ones. IDOMAIN {1, -1, 1} gives nodered
  // {1, -1, 2}, nodeuser {1, 3} and nodes 2. It appends to the vectors and goes on counting from
  // nodes, so it may run once per Grid, and so may build().
  void number() {
    const int n = nlay * nrow * ncol;
    for (int u = 1; u <= n; ++u) {
      const int id = idomain[static_cast<std::size_t>(u - 1)];
      if (id > 0) {
        nodered.push_back(++nodes);
        nodeuser.push_back(u);
        top.push_back(top_u[static_cast<std::size_t>(u - 1)]);
        bot.push_back(bot_u[static_cast<std::size_t>(u - 1)]);
      } else {
        nodered.push_back(id < 0 ? -1 : 0);
      }
    }
  }
  void build(ConnectionsType& con, const char* model = "GWF") {
    number();
    // Zero tells the builder that user and reduced numbers are the same. A column of three with
    // one cell inactive passes 2.
    const int nrsize = nodes < nlay * nrow * ncol ? nodes : 0;
    // These are views of the vectors' own memory, so the vectors must keep their size while the
    // builder reads them.
    auto vi = [](std::vector<int>& v) { return Array1<int>(v.data(), static_cast<int>(v.size())); };
    auto vd = [](std::vector<double>& v) { return Array1<double>(v.data(), static_cast<int>(v.size())); };
    con.con_dis_connections(model, nodes, ncol, nrow, nlay, nrsize, vd(delr), vd(delc), vd(top), vd(bot), vi(nodered),
                            vi(nodeuser));
  }
};

// One column of three layers, tops 30, 20, 10 and bottoms 20, 10, 0 (middle cell 10 thick, the
// others too; the bottom cell is made 4 thick to tell the half thicknesses apart).
Grid column(std::vector<int> idomain) {
  // The last four empty lists are nodered, nodeuser, top and bot, which number() fills; nodes
  // keeps its default of 0.
  return Grid{3, 1, 1, {5.0}, {7.0}, std::move(idomain), {30.0, 20.0, 10.0}, {20.0, 10.0, 6.0}, {}, {}, {}, {}};
}

class ConDisConnections : public test::CleanRun {
 protected:
  ConnectionsType con;
  void TearDown() override {
    con.con_da();
    test::CleanRun::TearDown();
  }
};

TEST_F(ConDisConnections, AGridLikeOneBuiltBeforeReadsItsArrays) {
  // Only the first column width varies, so two grids made with the same width agree in all the
  // builder's input.
  auto two_by_two = [](double width) {
    return Grid{1, 2, 2, {width, 30.0}, {4.0, 6.0}, {1, 1, 1, 1}, {5, 5, 5, 5}, {0, 0, 0, 0}, {}, {}, {}, {}};
  };
  Grid g = two_by_two(10.0), same = two_by_two(10.0), other = two_by_two(11.0);
  g.build(con);
  ConnectionsType twin, unlike;
  // Another model name is used, so the sharing checked below is between models.
  same.build(twin, "GWT");
  other.build(unlike, "GWT2");
  for (auto [a, b] : {std::pair{&con.ia, &twin.ia},
                      {&con.ja, &twin.ja},
                      {&con.isym, &twin.isym},
                      {&con.jas, &twin.jas},
                      {&con.ihc, &twin.ihc}})
    EXPECT_EQ(a->data(), b->data());
  for (auto [a, b] :
       {std::pair{&con.cl1, &twin.cl1}, {&con.cl2, &twin.cl2}, {&con.hwva, &twin.hwva}, {&con.anglex, &twin.anglex}})
    EXPECT_EQ(a->data(), b->data());
  // The aliases inside one object hold for shared arrays too: MASK is still JA, and the user rows
  // are still IA.
  EXPECT_EQ(twin.mask.data(), twin.ja.data());
  EXPECT_EQ(twin.iausr.data(), con.ia.data());
  // A grid that differs in one width keeps arrays of its own, with its own values.
  EXPECT_NE(unlike.ja.data(), con.ja.data());
  EXPECT_NE(unlike.cl1.data(), con.cl1.data());
  // Half of the 11.0 width; the grid with width 10.0 has 5.0 here.
  EXPECT_EQ(unlike.cl1(1), 5.5);
  EXPECT_EQ(values(unlike.ja), values(con.ja));
  // Releasing either one first leaves the other's release harmless.
  twin.con_da();
  // The twin has been released by now, yet the arrays it shared must stay readable through con,
  // which is released last, in TearDown.
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2, 3, 2, 1, 4, 3, 1, 4, 4, 2, 3}));
  unlike.con_da();
}

TEST_F(ConDisConnections, ReversePositionsAreThoseOfTheGeneralSearch) {
  // 3 x 3 x 3 cells, some removed (0) and some passed through (-1).
  std::vector<int> idomain(27, 1);
  // The indices are 0-based and a layer has 9 cells. Index 10 lets cell 1 reach cell 19 two layers
  // down, while the search from 4 passes through 13 and then ends at 22, which is removed.
  for (int u : {2, 5, 14, 22}) idomain[static_cast<std::size_t>(u)] = 0;
  for (int u : {10, 13}) idomain[static_cast<std::size_t>(u)] = -1;
  std::vector<double> top(27), bot(27);
  for (int u = 0; u < 27; ++u) {
    // Integer division gives the layer, so tops are 0, -1 and -2 and each cell is 1 thick.
    top[static_cast<std::size_t>(u)] = -(u / 9);
    bot[static_cast<std::size_t>(u)] = -(u / 9) - 1.0;
  }
  Grid g{3, 3, 3, {1.0, 2.0, 3.0}, {1.0, 1.5, 2.0}, idomain, top, bot, {}, {}, {}, {}};
  g.build(con);
  std::vector<int> want(static_cast<std::size_t>(*con.nja));
  con_fill_isym(*con.nodes, *con.nja, con.ia, con.ja, Array1<int>(want.data(), *con.nja));
  EXPECT_EQ(values(con.isym), want);
  // Reversing twice must come back to the same position; a diagonal is its own reverse.
  for (int k = 1; k <= *con.nja; ++k) EXPECT_EQ(con.isym(con.isym(k)), k);
}

TEST_F(ConDisConnections, EveryConnectionHasTheGeneralNumberAndItsCellsGeometry) {
  // 3 layers of 3 x 4 cells with removed (0) and pass-through (-1) cells, widths and
  // thicknesses all different, so that each property tells which pair it belongs to.
  const int nlay = 3, nrow = 3, ncol = 4;
  std::vector<int> idomain(static_cast<std::size_t>(nlay * nrow * ncol), 1);
  for (int u : {1, 6, 17, 30}) idomain[static_cast<std::size_t>(u)] = 0;
  for (int u : {13, 14, 21}) idomain[static_cast<std::size_t>(u)] = -1;
  std::vector<double> top(idomain.size()), bot(idomain.size());
  for (std::size_t u = 0; u < idomain.size(); ++u) {
    const double layer = static_cast<double>(u / (nrow * ncol));
    // Tops drop by up to 1 and bottoms rise by up to 1 within a layer, so thicknesses stay between
    // 8 and 10. Index 4 has top -1 and bottom -9.5, a half thickness of 4.25.
    top[u] = -10.0 * layer - 0.25 * static_cast<double>(u % 5);
    bot[u] = -10.0 * (layer + 1.0) + 0.5 * static_cast<double>(u % 3);
  }
  Grid g{nlay, nrow, ncol, {1.0, 2.0, 4.0, 8.0}, {3.0, 5.0, 7.0}, idomain, top, bot, {}, {}, {}, {}};
  g.build(con);
  const int nja = *con.nja;
  std::vector<int> jas_want(static_cast<std::size_t>(nja));
  // The expected numbering comes from the general routine, run on the builder's own IA, JA and
  // ISYM.
  con_fill_jas(*con.nodes, nja, con.ia, con.ja, con.isym, Array1<int>(jas_want.data(), nja));
  EXPECT_EQ(values(con.jas), jas_want);
  int upper = 0;
  for (int n = 1; n <= *con.nodes; ++n) {
    const int un = g.nodeuser[static_cast<std::size_t>(n - 1)] - 1;
    // Splits a 0-based user index into layer, row and column: 19 gives layer 1, row 4 % 3 = 1 and
    // column 3, and 12 + 4 + 3 is 19 again.
    const int kn = un / (nrow * ncol), in = un / ncol % nrow, jn = un % ncol;
    // Starts one past the row start to leave out the diagonal.
    for (int ii = con.ia(n) + 1; ii < con.ia(n + 1); ++ii) {
      const int m = con.ja(ii);
      // Each pair stands in two rows. Taking it from the lower cell's row visits it once and makes
      // n the cell that CL1 belongs to.
      if (m < n) continue;
      ++upper;
      const int jj = con.jas(ii);
      const int um = g.nodeuser[static_cast<std::size_t>(m - 1)] - 1;
      const int km = um / (nrow * ncol), im = um / ncol % nrow, jm = um % ncol;
      const auto d = [](const std::vector<double>& v, int idx) { return v[static_cast<std::size_t>(idx)]; };
      SCOPED_TRACE("cells " + std::to_string(n) + " and " + std::to_string(m));
      // The layers may differ by more than one, so the half thicknesses are taken from the two
      // connected cells and the area from their common column.
      if (km != kn) {  // below, through any pass-through cells
        EXPECT_EQ(con.ihc(jj), 0);
        EXPECT_EQ(con.cl1(jj), 0.5 * (d(top, un) - d(bot, un)));
        EXPECT_EQ(con.cl2(jj), 0.5 * (d(top, um) - d(bot, um)));
        EXPECT_EQ(con.hwva(jj), d(g.delr, jn) * d(g.delc, in));
      } else if (im != in) {  // in front
        // Horizontal neighbours must be adjacent: pass-through cells are crossed downwards only,
        // not along rows or columns.
        EXPECT_EQ(im, in + 1);
        EXPECT_EQ(con.ihc(jj), 1);
        EXPECT_EQ(con.cl1(jj), 0.5 * d(g.delc, in));
        EXPECT_EQ(con.cl2(jj), 0.5 * d(g.delc, im));
        EXPECT_EQ(con.hwva(jj), d(g.delr, jn));
      } else {  // to the right
        EXPECT_EQ(jm, jn + 1);
        EXPECT_EQ(con.ihc(jj), 1);
        EXPECT_EQ(con.cl1(jj), 0.5 * d(g.delr, jn));
        EXPECT_EQ(con.cl2(jj), 0.5 * d(g.delr, jm));
        EXPECT_EQ(con.hwva(jj), d(g.delc, in));
      }
    }
  }
  // The pairs visited must account for all symmetric numbers, so that none is left without a pair.
  EXPECT_EQ(upper, *con.njas);
  EXPECT_EQ(con.ia(*con.nodes + 1), nja + 1);
}

TEST_F(ConDisConnections, MoreConnectionsThanAnArrayHoldsAreRefusedWithoutRows) {
  // 400 x 1000 x 1000 active cells: 2,796,400,000 entries, more than an int counts.
  const Array1<double> none;
  // The arrays are empty, so the size has to be worked out and refused from the dimensions before
  // any width or elevation is read. The count is 400,000,000 diagonals plus twice 399,600,000 +
  // 399,600,000 + 399,000,000 neighbour pairs.
  const Array1<int> no_cells;
  con.con_dis_connections("GWF", 400000000, 1000, 1000, 400, 0, none, none, none, none, no_cells, no_cells);
  // The builder stores the error and returns. The assertion guards the read of message 1 below.
  ASSERT_EQ(sim_count_errors(), 1);
  // The limit is one below the largest int, which leaves room for the closing row start, NJA + 1.
  EXPECT_EQ(sim_messages().sim_errors.text(1),
            "ERROR.  THE GRID HAS 2796400000 CELL CONNECTIONS (NJA), MORE THAN THE LARGEST ARRAY, 2147483646.");
  EXPECT_EQ(*con.nja, 0);
  EXPECT_EQ(con.ja.size(), 0);
  EXPECT_EQ(con.ia.size(), 1);
}

TEST_F(ConDisConnections, OneCellHasOnlyItsDiagonal) {
  Grid g{1, 1, 1, {1.0}, {1.0}, {1}, {1.0}, {0.0}, {}, {}, {}, {}};
  g.build(con);
  EXPECT_EQ(*con.nja, 1);
  EXPECT_EQ(*con.njas, 0);
  EXPECT_EQ(values(con.ia), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(con.ja), (std::vector<int>{1}));
  EXPECT_EQ(con.iausr.data(), con.ia.data());
}

TEST_F(ConDisConnections, TwoByTwoLayerRowsAndConnectionProperties) {
  Grid g{1, 2, 2, {10.0, 30.0}, {4.0, 6.0}, {1, 1, 1, 1}, {5, 5, 5, 5}, {0, 0, 0, 0}, {}, {}, {}, {}};
  g.build(con);
  EXPECT_EQ(values(con.ia), (std::vector<int>{1, 4, 7, 10, 13}));
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2, 3, 2, 1, 4, 3, 1, 4, 4, 2, 3}));
  // Diagonals have number 0, and both directions of a pair share one number: positions 2 (1 to 2)
  // and 5 (2 to 1) are both connection 1.
  EXPECT_EQ(values(con.jas), (std::vector<int>{0, 1, 2, 0, 1, 3, 0, 2, 4, 0, 3, 4}));
  EXPECT_EQ(values(con.ihc), (std::vector<int>{1, 1, 1, 1}));
  // Connection 1: cell 1 to its right neighbour; connection 2: cell 1 to the cell in front.
  EXPECT_EQ(con.cl1(1), 5.0);
  EXPECT_EQ(con.cl2(1), 15.0);
  EXPECT_EQ(con.hwva(1), 4.0);
  // Half of the row widths 4 and 6; the face is as wide as the column, 10.
  EXPECT_EQ(con.cl1(2), 2.0);
  EXPECT_EQ(con.cl2(2), 3.0);
  EXPECT_EQ(con.hwva(2), 10.0);
  // The grid gives its normals from rows and columns: the angles are known but not stored.
  EXPECT_EQ(*con.ianglex, 1);
  EXPECT_EQ(con.anglex.size(), 0);
  // Connection 4: cell 3 to its right neighbour, in the second row.
  EXPECT_EQ(con.cl1(4), 5.0);
  EXPECT_EQ(con.hwva(4), 6.0);
}

TEST_F(ConDisConnections, PassThroughCellJoinsTheCellsAboveAndBelow) {
  Grid g = column({1, -1, 1});
  g.build(con);
  EXPECT_EQ(*con.nodes, 2);
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2, 2, 1}));
  EXPECT_EQ(values(con.ihc), (std::vector<int>{0}));
  // The area of the column, 5 by 7.
  EXPECT_EQ(con.hwva(1), 35.0);
  EXPECT_EQ(con.cl1(1), 5.0);  // the cells' own half thicknesses, not the skipped cell's
  // The bottom cell runs from 10 to 6, so half its thickness is 2.
  EXPECT_EQ(con.cl2(1), 2.0);
  EXPECT_EQ(values(con.iausr), (std::vector<int>{1, 3, 3, 5}));
  EXPECT_EQ(values(con.jausr), (std::vector<int>{1, 3, 3, 1}));
}

// One IDOMAIN for the three-layer column and the JA it must give, in reduced numbers.
struct ColumnCase {
  const char* name;
  std::vector<int> idomain;
  std::vector<int> ja;
};

class ConDisColumns : public ConDisConnections, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ConDisColumns, VerticalSearchStopsAtRemovedCellsAndTheGridEdge) {
  Grid g = column(GetParam().idomain);
  g.build(con);
  EXPECT_EQ(values(con.ja), GetParam().ja);
}

// With the top cell passed through, user cells 2 and 3 become 1 and 2 and are connected as usual.
// With two pass-through cells below, the search runs off the grid and cell 1 keeps its diagonal
// alone.
INSTANTIATE_TEST_SUITE_P(Idomain, ConDisColumns,
                         ::testing::Values(ColumnCase{"AllActive", {1, 1, 1}, {1, 2, 2, 1, 3, 3, 2}},
                                           ColumnCase{"RemovedMiddle", {1, 0, 1}, {1, 2}},
                                           ColumnCase{"PassThroughAtTheBottom", {1, 1, -1}, {1, 2, 2, 1}},
                                           ColumnCase{"PassThroughAtTheTop", {-1, 1, 1}, {1, 2, 2, 1}},
                                           ColumnCase{"TwoPassThroughs", {1, -1, -1}, {1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConDisConnections, RemovedNeighbourInARowGivesNoHorizontalConnection) {
  // The middle cell is -1 here, not 0: passing through is a vertical rule, so cells 1 and 3 stay
  // unconnected along the row.
  Grid g{1, 1, 3, {1, 2, 3}, {1}, {1, -1, 1}, {1, 1, 1}, {0, 0, 0}, {}, {}, {}, {}};
  g.build(con);
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2}));
  EXPECT_EQ(*con.njas, 0);
}

}  // namespace
}  // namespace qv
