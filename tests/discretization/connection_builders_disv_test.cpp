// The vertex-grid connection builder of connection_builders.cpp.
#include <cmath>
#include <vector>

#include "discretization/connections.hpp"
#include "discretization/disv_grid_fixture.hpp"
#include "test_support.hpp"

namespace qv {
namespace {

constexpr double PI = 3.141592653589793;

template <class T>
std::vector<T> values(const Array1<T>& a) {
  return std::vector<T>(a.begin(), a.end());
}

class DisvConnections : public test::CleanRun {
 protected:
  ConnectionsType con;
  test::VertexGrid g;
  // Only vertices, rings, elevations and IDOMAIN are set by hand in the tests below, so g.build()
  // has to run before the sizes and number maps are handed to the builder. The grid is moved into
  // the fixture so its storage outlives this call.
  void build(test::VertexGrid grid) {
    g = std::move(grid);
    g.build();
    con.con_disv_connections("GWF", g.nodes, g.ncpl(), g.nlay, g.nrsize(), g.nvert(), g.vertices(), g.v(g.iavert),
                             g.v(g.javert), g.cellxy(), g.v(g.top), g.v(g.bot), g.v(g.nodered), g.v(g.nodeuser));
  }
  // A test that builds twice calls con_da itself in between; this releases the last build.
  void TearDown() override {
    con.con_da();
    test::CleanRun::TearDown();
  }
};

TEST_F(DisvConnections, TwoSquaresSharingAnEdge) {
  build(test::square_row(2));
  // Two diagonals plus the shared edge seen from both sides give 4 entries, but one symmetric
  // connection.
  EXPECT_EQ(*con.nja, 4);
  EXPECT_EQ(*con.njas, 1);
  EXPECT_EQ(values(con.ia), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2, 2, 1}));
  EXPECT_EQ(values(con.ihc), (std::vector<int>{1}));
  EXPECT_EQ(values(con.hwva), (std::vector<double>{1.0}));
  EXPECT_EQ(values(con.cl1), (std::vector<double>{0.5}));
  EXPECT_EQ(values(con.cl2), (std::vector<double>{0.5}));
  EXPECT_EQ(values(con.anglex), (std::vector<double>{0.0}));  // seen from the left (lower) cell
  EXPECT_EQ(*con.ianglex, 1);
  EXPECT_EQ(con.iausr.data(), con.ia.data());  // all active: the user rows are the rows
}

TEST_F(DisvConnections, BlockOfFourConnectsAcrossEdgesOnlyNotCorners) {
  // 2 x 2 unit squares, cells 1 2 on top, 3 4 below; vertices on a 3 x 3 lattice, row by row.
  test::VertexGrid q;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) q.verts.push_back({static_cast<double>(c), static_cast<double>(2 - r)});
  }
  // Vertex numbers are 1-based: at(1, 2) is 3 + 2 + 1 = 6.
  auto at = [](int r, int c) { return 3 * r + c + 1; };
  for (int r = 0; r < 2; ++r) {
    // The rings run clockwise. Cell 1 is 1, 2, 5, 4 and cell 2 is 2, 3, 6, 5, so their common edge
    // is walked 2 to 5 by one and 5 to 2 by the other.
    for (int c = 0; c < 2; ++c) q.rings.push_back({at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c)});
  }
  q.top2d = {1, 1, 1, 1};
  q.botm = {0, 0, 0, 0};
  build(q);
  // Cells 1 and 4 share vertex 5 but no edge, so neither appears in the other's row.
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2, 3, 2, 1, 4, 3, 1, 4, 4, 2, 3}));
  // Connections 1-2 (east), 1-3 (south), 2-4 (south), 3-4 (east).
  const std::vector<double> expected = {0.0, 1.5 * PI, 1.5 * PI, 0.0};
  EXPECT_TRUE(test::near(expected, values(con.anglex), 1e-15, 0));
}

TEST_F(DisvConnections, PassThroughCellsAreSkippedAndRemovedCellsEndTheSearch) {
  test::VertexGrid col = test::square_row(1, 3);
  col.idomain = {1, -1, 1};
  build(col);
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2, 2, 1}));
  EXPECT_EQ(values(con.ihc), (std::vector<int>{0}));
  EXPECT_EQ(values(con.hwva), (std::vector<double>{1.0}));
  // Half thicknesses of the connected cells themselves (2 each), not of the skipped one.
  EXPECT_EQ(values(con.cl1), (std::vector<double>{1.0}));
  EXPECT_EQ(values(con.cl2), (std::vector<double>{1.0}));
  // User cell 2 starts and ends at 3, an empty row; the entries of JAUSR are user numbers.
  EXPECT_EQ(values(con.iausr), (std::vector<int>{1, 3, 3, 5}));
  EXPECT_EQ(values(con.jausr), (std::vector<int>{1, 3, 3, 1}));
  con.con_da();

  col = test::square_row(1, 3);
  col.idomain = {1, 0, 1};
  build(col);
  // An IDOMAIN of 0 ends the downward search, which leaves the two diagonals.
  EXPECT_EQ(*con.nja, 2);
  EXPECT_EQ(*con.njas, 0);
}

TEST_F(DisvConnections, RingsRunningTheSameWayAlongAnEdgeAreNotConnected) {
  test::VertexGrid same = test::square_row(2);
  // Both cells now walk edge 3-4 in the same direction, and an edge is matched only when its two
  // cells walk it in opposite directions.
  same.rings[1] = {3, 4, 6, 5};
  build(same);
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2}));
}

TEST_F(DisvConnections, HorizontalNeighboursStayInTheirLayer) {
  build(test::square_row(2, 2));
  // Cell 1: itself, east 2, below 3.
  EXPECT_EQ(values(con.ja), (std::vector<int>{1, 2, 3, 2, 1, 4, 3, 1, 4, 4, 2, 3}));
  // In order 1-2, 1-3, 2-4, 3-4: 1 marks a horizontal connection, 0 a vertical one.
  EXPECT_EQ(values(con.ihc), (std::vector<int>{1, 0, 0, 1}));
}

}  // namespace
}  // namespace qv
