/*
 * Works out how two cells of a layered polygon grid meet. The free functions do plain plane
 * geometry; the class methods look up rings, centres and elevations and hand them over. A
 * selection sets the cell and node numbers, then refreshes the elevations, so a question about a
 * pair needs a selection on both objects first. The edge-based answers share one search, and the
 * edge's direction follows the ring of the object being asked.
 */
#include "discretization/disv_geom.hpp"

#include <cmath>

#include "utilities/cell_index.hpp"

namespace qv {

namespace {
constexpr double TWO_PI = 6.283185307179586;
}  // namespace

// ---------------------------------------------------------------------------------------------
// Plain geometry.

void dvg_find_shared_edge(std::span<const int> list1, std::span<const int> list2, int& istart, int& istop) {
  istart = 0;
  istop = 0;
  const std::size_t n1 = list1.size(), n2 = list2.size();
  // Two clockwise neighbours run along their common edge in opposite directions, hence the
  // reversed match. Rings 1 2 5 4 1 and 2 3 6 5 2 give s = 2, t = 5, because the second ends in 5,
  // 2. Writing i + 1 < n1 keeps an empty list from wrapping the unsigned size.
  for (std::size_t i = 0; i + 1 < n1; ++i) {
    const int s = list1[i], t = list1[i + 1];
    for (std::size_t q = n2; q >= 2; --q) {
      if (list2[q - 1] == s && list2[q - 2] == t) {
        istart = s;
        istop = t;
        return;
      }
    }
  }
}

double dvg_edge_normal_angle(double x0, double y0, double x1, double y1) {
  // The left normal of (dx, dy) is (-dy, dx), so dx is atan2's first argument. An edge from (1, 1)
  // down to (1, 0) gives 0, a normal along +x; a leftward edge gives -pi/2, lifted to 3*pi/2.
  double a = std::atan2(x1 - x0, -(y1 - y0));
  if (a < 0.0) a += TWO_PI;
  return a;
}

double dvg_distance(double x0, double y0, double x1, double y1) {
  return std::sqrt((x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1));
}

double dvg_point_line_distance(double xpt, double ypt, double x1, double y1, double x2, double y2) {
  const double len = dvg_distance(x1, y1, x2, y2);
  // A line through one point has no direction; the distance to that point stands in for it.
  if (len == 0.0) return dvg_distance(xpt, ypt, x1, y1);
  // Twice the area of the three points' triangle over its base is its height, measured to the
  // endless line even where the foot lies outside the edge.
  return std::fabs((x2 - x1) * (y1 - ypt) - (x1 - xpt) * (y2 - y1)) / len;
}

void dvg_line_unit_normal(double x0, double y0, double x1, double y1, double& xcomp, double& ycomp) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0.0) {
    xcomp = ycomp = 0.0;
    return;
  }
  xcomp = -dy / len;
  ycomp = dx / len;
}

void dvg_line_unit_vector(double x0, double y0, double z0, double x1, double y1, double z1, double& xcomp,
                          double& ycomp, double& zcomp, double& vmag) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double dz = z1 - z0;
  vmag = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Two equal points have no direction (and the run traps divisions by zero).
  if (vmag == 0.0) {
    xcomp = ycomp = zcomp = 0.0;
    return;
  }
  xcomp = dx / vmag;
  ycomp = dy / vmag;
  zcomp = dz / vmag;
}

double dvg_ring_cross_sum(std::span<const int> ring, const Array2<double>& vertices) {
  const std::size_t n = ring.size();
  if (n == 0) return 0.0;
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    // The modulo closes an open ring; in a closed one it pairs equal vertices and adds 0. A
    // clockwise unit square sums to -2.
    const int a = ring[i], b = ring[(i + 1) % n];
    sum += vertices(1, a) * vertices(2, b) - vertices(1, b) * vertices(2, a);
  }
  return sum;
}

// ---------------------------------------------------------------------------------------------
// The selected cell.

void DisvGeomType::dvg_init(int nlay_in, int ncpl_in, int nodes_in, const Array1<double>& top,
                            const Array1<double>& bot, const Array1<int>& iavert_in, const Array1<int>& javert_in,
                            const Array2<double>& vertices, const Array2<double>& cellxy,
                            const Array1<int>& nodereduced_in, const Array1<int>& nodeuser_in) {
  nlay = nlay_in;
  ncpl = ncpl_in;
  nodes = nodes_in;
  top_by_node = top;
  bot_by_node = bot;
  iavert = iavert_in;
  javert = javert_in;
  vertex_xy = vertices;
  centre_xy = cellxy;
  // Widened before multiplying, so that a large grid cannot overflow int.
  reduced = static_cast<long long>(nlay) * ncpl > nodes;
  // Without removed cells the maps hold one element and are never read.
  nodereduced = reduced ? Array2<int>(nodereduced_in.data(), ncpl, nlay) : Array2<int>();
  nodeuser = nodeuser_in;
}

void DisvGeomType::dvg_select_layer_cell2d(int k, int j) {
  layer = k;
  icell2d = j;
  nodeu = io_lrc_to_node(k, 1, j, nlay, 1, ncpl);
  // A node below 1 has no entry in the map, so it counts as removed without a lookup.
  if (nodeu < 1) {
    nodered = 0;
  } else {
    nodered = reduced ? nodereduced(j, k) : nodeu;
  }
  dvg_set_top_bot();
}

void DisvGeomType::dvg_select_nodered(int n) {
  nodered = n;
  // The map is read at n directly, so n must be a reduced node of the grid. With ncpl = 10, user
  // node 23 becomes layer 3, cell 3.
  nodeu = reduced ? nodeuser(n) : n;
  io_node_to_lc(nodeu, ncpl, nlay, icell2d, layer);
  dvg_set_top_bot();
}

void DisvGeomType::dvg_set_top_bot() {
  if (nodered >= 1 && nodered <= nodes) {
    cell_top = top_by_node(nodered);
    cell_bot = bot_by_node(nodered);
  } else {
    cell_top = cell_bot = 0.0;
  }
}

std::span<const int> DisvGeomType::ring(int j) const {
  // Ring starts count from 1 and the pointer from 0. Starts 1 and 6 give the five entries at
  // offsets 0 to 4.
  const int start = iavert(j);
  return std::span<const int>(javert.data() + (start - 1), static_cast<std::size_t>(iavert(j + 1) - start));
}

void DisvGeomType::shared_edge(const DisvGeomType& cell2, int& istart, int& istop) const {
  dvg_find_shared_edge(ring(icell2d), ring(cell2.icell2d), istart, istop);
}

bool DisvGeomType::dvg_shares_edge(const DisvGeomType& cell2) const {
  int s = 0, t = 0;
  shared_edge(cell2, s, t);
  return s != 0 && t != 0;
}

void DisvGeomType::dvg_cprops(const DisvGeomType& cell2, double& hwva, double& cl1, double& cl2, double& ax,
                              int& ihc) const {
  // Only the two-dimensional cell is compared, not the layer. A cell from 4 to 10 has a half
  // thickness of 3.
  if (icell2d == cell2.icell2d) {
    ihc = 0;
    hwva = dvg_cell_area();
    cl1 = 0.5 * (cell_top - cell_bot);
    cl2 = 0.5 * (cell2.cell_top - cell2.cell_bot);
    ax = 0.0;
    return;
  }
  ihc = 1;
  int s = 0, t = 0;
  shared_edge(cell2, s, t);
  if (s == 0 || t == 0) {
    hwva = 0.0;
    cl1 = 1.0;
    cl2 = 1.0;
    return;
  }
  const double x1 = vertex_xy(1, s), y1 = vertex_xy(2, s);
  const double x2 = vertex_xy(1, t), y2 = vertex_xy(2, t);
  hwva = dvg_distance(x1, y1, x2, y2);
  cl1 = dvg_point_line_distance(centre_xy(1, icell2d), centre_xy(2, icell2d), x1, y1, x2, y2);
  cl2 = dvg_point_line_distance(centre_xy(1, cell2.icell2d), centre_xy(2, cell2.icell2d), x1, y1, x2, y2);
  // The edge runs in this cell's ring order, so the normal leaves this cell; asking from the other
  // cell turns the angle by pi.
  ax = dvg_edge_normal_angle(x1, y1, x2, y2);
}

void DisvGeomType::dvg_edge_normal(const DisvGeomType& cell2, double& xcomp, double& ycomp) const {
  int s = 0, t = 0;
  shared_edge(cell2, s, t);
  if (s == 0 || t == 0) {
    xcomp = ycomp = 0.0;
    return;
  }
  dvg_line_unit_normal(vertex_xy(1, s), vertex_xy(2, s), vertex_xy(1, t), vertex_xy(2, t), xcomp, ycomp);
}

void DisvGeomType::dvg_connection_vector(const DisvGeomType& cell2, bool nozee, double satn, double satm, double& xcomp,
                                         double& ycomp, double& zcomp, double& conlen) const {
  double z1 = 0.0, z2 = 0.0;
  if (!nozee) {
    // Half the saturated thickness above the bottom: bottom 0, top 10 and satn 0.5 give 2.5. With
    // nozee both heights stay 0, so conlen is the plan distance.
    z1 = cell_bot + 0.5 * satn * (cell_top - cell_bot);
    z2 = cell2.cell_bot + 0.5 * satm * (cell2.cell_top - cell2.cell_bot);
  }
  dvg_line_unit_vector(centre_xy(1, icell2d), centre_xy(2, icell2d), z1, centre_xy(1, cell2.icell2d),
                       centre_xy(2, cell2.icell2d), z2, xcomp, ycomp, zcomp, conlen);
}

double DisvGeomType::dvg_cell_area() const {
  return 0.5 * std::fabs(dvg_ring_cross_sum(ring(icell2d), vertex_xy));
}

}  // namespace qv
