/*
 * Checks the geometry of cells in a grid of layers over vertex outlines: shared edges, connection
 * properties, areas, normals and node numbering. A Pair builds one small grid and binds two
 * geometry objects to it; a test selects a cell in each and then asks the first about the second.
 * Selection has to come first, because the results depend on the cell each object currently holds.
 * The last test calls the free functions directly with plain coordinates.
 */
#include "discretization/disv_geom.hpp"

#include <cmath>
#include <vector>

#include "discretization/disv_grid_fixture.hpp"
#include "test_support.hpp"

namespace qv {
namespace {

constexpr double PI = 3.141592653589793;

// Two objects bound to one grid, selecting by layer and cell.
struct Pair {
  test::VertexGrid g;
  DisvGeomType a, b;
  // Works on the member g and not on the moved-from parameter. build() runs before the objects are
  // bound, and both get the same arrays, so they differ only in their selected cell.
  explicit Pair(test::VertexGrid grid) : g(std::move(grid)) {
    g.build();
    for (DisvGeomType* c : {&a, &b}) {
      c->dvg_init(g.nlay, g.ncpl(), g.nodes, g.v(g.top), g.v(g.bot), g.v(g.iavert), g.v(g.javert), g.vertices(),
                  g.cellxy(), g.v(g.nodered), g.v(g.nodeuser));
    }
  }
  void select(int ka, int ja, int kb, int jb) {
    a.dvg_select_layer_cell2d(ka, ja);
    b.dvg_select_layer_cell2d(kb, jb);
  }
};

// The starting values are ones no valid connection has, so a test can tell a result that was
// written from one left alone.
struct Props {
  double hwva = -1, cl1 = -1, cl2 = -1, ax = 42.0;
  int ihc = -1;
};
// Describes the connection as seen from a: cl1 belongs to a, cl2 to b, and the angle points from a
// to b.
Props cprops(const DisvGeomType& a, const DisvGeomType& b) {
  Props p;
  a.dvg_cprops(b, p.hwva, p.cl1, p.cl2, p.ax, p.ihc);
  return p;
}

TEST(DisvGeom, TwoClockwiseSquaresShareTheirEdgeInOppositeDirections) {
  Pair p(test::square_row(2));
  p.select(1, 1, 1, 2);
  ASSERT_TRUE(p.a.dvg_shares_edge(p.b));
  Props left = cprops(p.a, p.b);
  EXPECT_EQ(left.ihc, 1);
  EXPECT_DOUBLE_EQ(left.hwva, 1.0);
  EXPECT_DOUBLE_EQ(left.cl1, 0.5);
  EXPECT_DOUBLE_EQ(left.cl2, 0.5);
  EXPECT_DOUBLE_EQ(left.ax, 0.0);
  double xc = 0, yc = 0;
  p.a.dvg_edge_normal(p.b, xc, yc);
  EXPECT_DOUBLE_EQ(xc, 1.0);
  EXPECT_DOUBLE_EQ(yc, 0.0);

  Props right = cprops(p.b, p.a);
  EXPECT_DOUBLE_EQ(right.hwva, 1.0);
  EXPECT_DOUBLE_EQ(right.ax, PI);
  p.b.dvg_edge_normal(p.a, xc, yc);
  EXPECT_DOUBLE_EQ(xc, -1.0);
  // Compared within 1e-15, because a direction of PI can leave a rounding residue instead of an
  // exact 0.
  EXPECT_TRUE(test::near(0.0, yc, 1e-15, 0));
}

TEST(DisvGeom, SquareAboveAnotherHasNormalsDownAndUp) {
  test::VertexGrid g;
  g.verts = {{0, 2}, {1, 2}, {1, 1}, {0, 1}, {1, 0}, {0, 0}};
  // The common edge runs from vertex 3 to 4 in the upper ring and from 4 to 3 in the lower one, as
  // is needed for it to count as shared.
  g.rings = {{1, 2, 3, 4}, {4, 3, 5, 6}};
  g.top2d = {1, 1};
  g.botm = {0, 0};
  Pair p(g);
  p.select(1, 1, 1, 2);
  // Angles are not negative: straight down is 1.5 PI, not -0.5 PI.
  EXPECT_DOUBLE_EQ(cprops(p.a, p.b).ax, 1.5 * PI);
  EXPECT_DOUBLE_EQ(cprops(p.b, p.a).ax, 0.5 * PI);
}

TEST(DisvGeom, CellsOfOneColumnAreAVerticalPair) {
  test::VertexGrid g = test::square_row(1, 2);
  g.botm = {7.0, 3.0};  // thicknesses 3 and 4
  Pair p(g);
  p.select(1, 1, 2, 1);
  Props v = cprops(p.a, p.b);
  EXPECT_EQ(v.ihc, 0);
  // For a vertical pair hwva is the cell area, and each length is half a thickness: 3 / 2 = 1.5
  // and 4 / 2 = 2.
  EXPECT_DOUBLE_EQ(v.hwva, 1.0);
  EXPECT_DOUBLE_EQ(v.cl1, 1.5);
  EXPECT_DOUBLE_EQ(v.cl2, 2.0);
  EXPECT_DOUBLE_EQ(v.ax, 0.0);
}

TEST(DisvGeom, CellsWithoutAnEdgeListedInReverseShareNothing) {
  // Touching at one vertex: two unit squares corner to corner.
  test::VertexGrid corner;
  corner.verts = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {2, 1}, {2, 2}, {1, 2}};
  corner.rings = {{1, 2, 3, 4}, {7, 6, 5, 2}};
  corner.top2d = {1, 1};
  corner.botm = {0, 0};
  // The common edge listed in the same direction in both rings (the second one counter-clockwise).
  test::VertexGrid same = test::square_row(2);
  same.rings[1] = {3, 4, 6, 5};
  for (test::VertexGrid g : {corner, same}) {
    Pair p(g);
    p.select(1, 1, 1, 2);
    EXPECT_FALSE(p.a.dvg_shares_edge(p.b));
    Props none = cprops(p.a, p.b);
    // Two cells of one layer count as horizontal even when they do not touch; the width of 0 is
    // what shows that there is no connection.
    EXPECT_EQ(none.ihc, 1);
    EXPECT_EQ(none.hwva, 0.0);
    EXPECT_EQ(none.cl1, 1.0);
    EXPECT_EQ(none.cl2, 1.0);
    EXPECT_EQ(none.ax, 42.0);  // left as it was
    // Starts from 9 so that the zeros below must have been written by the call.
    double xc = 9, yc = 9;
    p.a.dvg_edge_normal(p.b, xc, yc);
    EXPECT_EQ(xc, 0.0);
    EXPECT_EQ(yc, 0.0);
  }
}

TEST(DisvGeom, AreaIsPositiveInBothOrientationsAndZeroForAnEmptyRing) {
  test::VertexGrid g;
  g.verts = {{0, 0}, {0, 2}, {3, 2}, {3, 0}};
  g.rings = {{1, 2, 3, 4}, {4, 3, 2, 1}, {}};
  g.top2d = {1, 1, 1};
  g.botm = {0, 0, 0};
  Pair p(g);
  for (int j = 1; j <= 2; ++j) {
    p.a.dvg_select_layer_cell2d(1, j);
    EXPECT_DOUBLE_EQ(p.a.dvg_cell_area(), 6.0) << "cell " << j;
  }
  p.a.dvg_select_layer_cell2d(1, 3);
  EXPECT_EQ(p.a.dvg_cell_area(), 0.0);
  // The signed sum tells the orientation: negative for the clockwise ring.
  EXPECT_DOUBLE_EQ(dvg_ring_cross_sum(p.a.ring(1), p.g.vertices()), -12.0);
  // The sum is twice the signed area. In the clockwise ring the steps to (3,2) and to (3,0) give
  // -6 each and the others 0, so -12 stands for an area of 6.
  EXPECT_DOUBLE_EQ(dvg_ring_cross_sum(p.a.ring(2), p.g.vertices()), 12.0);
}

TEST(DisvGeom, ConnectionVectorFollowsTheSaturatedMiddles) {
  test::VertexGrid g = test::square_row(2);
  g.botm = {8.0, 6.0};  // thicknesses 2 and 4
  Pair p(g);
  p.select(1, 1, 1, 2);
  double xc = 0, yc = 0, zc = 0, len = 0;
  // The flag true leaves height out: zc is exactly 0 although the middles differ by 1.
  p.a.dvg_connection_vector(p.b, true, 1.0, 1.0, xc, yc, zc, len);
  EXPECT_DOUBLE_EQ(len, 1.0);
  EXPECT_DOUBLE_EQ(xc, 1.0);
  EXPECT_EQ(zc, 0.0);
  // Middles at 9 and 8: one down over one across.
  p.a.dvg_connection_vector(p.b, false, 1.0, 1.0, xc, yc, zc, len);
  EXPECT_DOUBLE_EQ(len, std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(zc, -1.0 / std::sqrt(2.0));
}

TEST(DisvGeom, SelectionsGiveReducedNumbersThroughTheMaps) {
  test::VertexGrid g = test::square_row(2, 2);
  Pair full(g);
  full.a.dvg_select_layer_cell2d(2, 1);
  // Cells are numbered layer by layer: (2 - 1) * 2 + 1 = 3.
  EXPECT_EQ(full.a.nodeu, 3);
  EXPECT_EQ(full.a.nodered, 3);
  EXPECT_FALSE(full.a.reduced);

  // Only user cells 2 and 3 stay active and become nodes 1 and 2, so layer 2, cell 1 is user cell
  // 3 and node 2.
  g.idomain = {0, 1, 1, -1};
  Pair red(g);
  EXPECT_TRUE(red.a.reduced);
  red.a.dvg_select_layer_cell2d(2, 1);
  EXPECT_EQ(red.a.nodeu, 3);
  EXPECT_EQ(red.a.nodered, 2);
  EXPECT_DOUBLE_EQ(red.a.cell_top, 8.0);
  EXPECT_DOUBLE_EQ(red.a.cell_bot, 6.0);
  // The way back: node 1 is user cell 2, which is layer 1, cell 2.
  red.a.dvg_select_nodered(1);
  EXPECT_EQ(red.a.nodeu, 2);
  EXPECT_EQ(red.a.layer, 1);
  EXPECT_EQ(red.a.icell2d, 2);
  // A removed cell has no top or bottom to read.
  red.a.dvg_select_layer_cell2d(2, 2);
  EXPECT_EQ(red.a.nodered, -1);
  EXPECT_EQ(red.a.cell_top, 0.0);
  EXPECT_EQ(red.a.cell_bot, 0.0);
}

TEST(DisvGeomProcedures, PlainGeometry) {
  EXPECT_DOUBLE_EQ(dvg_distance(0, 0, 3, 4), 5.0);
  EXPECT_DOUBLE_EQ(dvg_point_line_distance(0, 0, 1, -5, 1, 5), 1.0);
  EXPECT_DOUBLE_EQ(dvg_point_line_distance(2, 3, 2, 0, 2, 0), 3.0);  // a line of one point
  // The normal lies to the left of the direction of travel, which is the outside of a clockwise
  // ring. An edge towards +x therefore has its normal at 0.5 PI.
  EXPECT_DOUBLE_EQ(dvg_edge_normal_angle(0, 0, 1, 0), 0.5 * PI);
  EXPECT_DOUBLE_EQ(dvg_edge_normal_angle(0, 0, -1, 0), 1.5 * PI);
  double xc = 0, yc = 0;
  dvg_line_unit_normal(0, 0, 0, -2, xc, yc);
  EXPECT_DOUBLE_EQ(xc, 1.0);
  EXPECT_EQ(yc, 0.0);
  // Two equal points define no direction, so the result is a zero vector.
  dvg_line_unit_normal(1, 1, 1, 1, xc, yc);
  EXPECT_EQ(xc, 0.0);
  int s = -1, t = -1;
  // Both rings repeat their first vertex at the end. The results are vertex numbers in the order
  // of the first ring: it has 2 to 3, the other 3 to 2.
  dvg_find_shared_edge(std::vector<int>{1, 2, 3, 1}, std::vector<int>{3, 2, 4, 3}, s, t);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(t, 3);
  // Here both rings run from 2 to 3, so nothing is shared and both results are set to 0.
  dvg_find_shared_edge(std::vector<int>{1, 2, 3, 1}, std::vector<int>{2, 3, 4, 2}, s, t);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 0);
}

}  // namespace
}  // namespace qv
