#pragma once
// DisvGeomType: the geometry of one selected cell of a layered vertex grid, asked about a pair
// of cells (this one and a second object that selected the other cell): whether they share an
// edge, the connection properties of the pair (IHC, CL1, CL2, HWVA, ANGLEX), the unit normal
// of the shared edge, the unit vector between the cell centres and the cell's plane area.
// Coordinates are the grid's own (origin and rotation not applied); angles are radians
// counter-clockwise from +x in [0, 2*pi). Cell rings are closed (last entry = first) and listed
// clockwise, so the left normal of every edge points out of the cell.
//
// Owns nothing: it holds views of the grid's TOP, BOT (reduced nodes), IAVERT, JAVERT,
// VERTICES, CELLXY, NODEREDUCED and NODEUSER, bound by dvg_init and read on every question; it
// is valid while those arrays exist and are not reallocated. Vertex numbers of the rings must
// lie in 1..number of vertices (the grid checks them before it binds an object).
//
// Phases: dvg_init once, then a selection per cell (dvg_select_layer_cell2d or
// dvg_select_nodered), then any question. No operation stores a message or allocates.
#include <span>

#include "utilities/memory/array_views.hpp"

namespace qv {

class DisvGeomType {
 public:
  int layer = 0;    // layer of the selected cell
  int icell2d = 0;  // two-dimensional cell of the selected cell
  int nodeu = 0;    // user node of the selected cell
  int nodered = 0;  // reduced node of the selected cell (below 1: a removed cell)
  int nlay = 0;
  int ncpl = 0;
  bool reduced = false;  // the grid has removed cells (nlay * ncpl > nodes)
  int nodes = 0;
  double cell_top = 0.0;
  double cell_bot = 0.0;
  Array1<double> top_by_node;  // TOP, reduced nodes
  Array1<double> bot_by_node;  // BOT, reduced nodes
  Array1<int> iavert;          // ncpl + 1 ring starts
  Array1<int> javert;          // the rings, cell after cell
  Array2<double> vertex_xy;    // 2 x nvert
  Array2<double> centre_xy;    // 2 x ncpl
  Array2<int> nodereduced;     // ncpl x nlay view of the user -> reduced map (when reduced)
  Array1<int> nodeuser;        // reduced -> user map (when reduced)

  void dvg_init(int nlay_in, int ncpl_in, int nodes_in, const Array1<double>& top, const Array1<double>& bot,
                const Array1<int>& iavert_in, const Array1<int>& javert_in, const Array2<double>& vertices,
                const Array2<double>& cellxy, const Array1<int>& nodereduced_in, const Array1<int>& nodeuser_in);
  // Selects the cell of layer k, two-dimensional cell j.
  void dvg_select_layer_cell2d(int k, int j);
  // Selects reduced node n.
  void dvg_select_nodered(int n);
  // cell_top and cell_bot of the selected cell; both 0 for a removed cell (no TOP/BOT exists).
  void dvg_set_top_bot();
  // Properties of the connection from this cell to cell2's: a vertical pair (same
  // two-dimensional cell) gives ihc 0, the plane area, the half thicknesses and ax 0; a
  // horizontal pair ihc 1, the shared edge's length, the distances of both centres from the
  // edge's line and the angle of the edge's normal. Without a shared edge: hwva 0, cl1 = cl2 = 1
  // and ax unchanged.
  void dvg_cprops(const DisvGeomType& cell2, double& hwva, double& cl1, double& cl2, double& ax, int& ihc) const;
  // Unit normal of the shared edge, pointing from this cell into cell2's; (0, 0) without one.
  void dvg_edge_normal(const DisvGeomType& cell2, double& xcomp, double& ycomp) const;
  // Unit vector and distance from this cell's centre to cell2's, at the middle of each cell's
  // saturated part (satn, satm) unless nozee.
  void dvg_connection_vector(const DisvGeomType& cell2, bool nozee, double satn, double satm, double& xcomp,
                             double& ycomp, double& zcomp, double& conlen) const;
  // True when the two cells share an edge that cell2 lists in the reverse order.
  bool dvg_shares_edge(const DisvGeomType& cell2) const;
  // Plane area of the selected cell, never negative.
  double dvg_cell_area() const;

  // The ring of two-dimensional cell j.
  std::span<const int> ring(int j) const;

 private:
  void shared_edge(const DisvGeomType& cell2, int& istart, int& istop) const;
};

// The first edge (s, t) of list1, in its order, that list2 holds as (t, s); (0, 0) when none.
void dvg_find_shared_edge(std::span<const int> list1, std::span<const int> list2, int& istart, int& istop);
// The angle of the left normal of the direction (x0, y0) -> (x1, y1), in [0, 2*pi).
double dvg_edge_normal_angle(double x0, double y0, double x1, double y1);
double dvg_distance(double x0, double y0, double x1, double y1);
// Distance of (xpt, ypt) from the straight line through (x1, y1) and (x2, y2).
double dvg_point_line_distance(double xpt, double ypt, double x1, double y1, double x2, double y2);
// Unit left normal of the direction (x0, y0) -> (x1, y1); (0, 0) for two equal points.
void dvg_line_unit_normal(double x0, double y0, double x1, double y1, double& xcomp, double& ycomp);
// (xcomp, ycomp, zcomp) = the unit vector from (x0, y0, z0) to (x1, y1, z1); vmag its length;
// equal points give a zero vector.
void dvg_line_unit_vector(double x0, double y0, double z0, double x1, double y1, double z1, double& xcomp,
                          double& ycomp, double& zcomp, double& vmag);
// The shoelace sum of a ring of vertex numbers: sum over consecutive entries of
// x_i * y_(i+1) - x_(i+1) * y_i, closed by the term of the last and the first entry (0 for a
// closed ring). Twice the area, negative for a clockwise ring; 0 for an empty one.
double dvg_ring_cross_sum(std::span<const int> ring, const Array2<double>& vertices);

}  // namespace qv
