#pragma once
// GwfDisvType: the layered vertex grid, NLAY layers of the same NCPL two-dimensional cells.
// Each two-dimensional cell is a polygon of vertex numbers (a closed ring, listed clockwise)
// with a centre point; each layer gives every cell a bottom, layer 1 a top of its own. Read
// from a DISV6 file (OPTIONS, DIMENSIONS, GRIDDATA, VERTICES, CELL2D) or made from arrays;
// cells with IDOMAIN <= 0 are removed (IDOMAIN < 0 lets vertical connections pass through),
// the rest are numbered, given TOP, BOT, AREA (the polygon's area) and connected through the
// cells' geometry. Cell ids are two integers: layer, two-dimensional cell.
// User node of (k, j): (k - 1) * NCPL + j.
//
// Owns (memory manager, "<model>/DIS"), besides the base's: NLAY, NCPL, NVERT, VERTICES
// (2 x NVERT), CELLXY (2 x NCPL), IAVERT (NCPL + 1), JAVERT (the rings), TOP2D (NCPL x 1),
// BOT3D and IDOMAIN (NCPL x 1 x NLAY), NODEREDUCED and NODEUSER; two geometry objects bound to
// those arrays at the end of finalisation. Coordinates are the grid's own, without origin or
// rotation.
//
// Every vertex number of a ring must name a vertex, and an active cell must have a polygon of
// non-zero area listed clockwise; anything else is an input error.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "discretization/dis_base.hpp"
#include "discretization/disv_geom.hpp"

namespace qv {

class GwfDisvType : public DisBaseType {
 public:
  int* nlay = nullptr;
  int* ncpl = nullptr;
  int* nvert = nullptr;
  Array2<double> vertices;  // 2 x NVERT
  Array2<double> cellxy;    // 2 x NCPL
  Array1<int> iavert;       // NCPL + 1
  Array1<int> javert;       // the closed rings, cell after cell
  Array2<double> top2d;     // NCPL x 1
  Array3<double> bot3d;     // NCPL x 1 x NLAY
  Array3<int> idomain;      // NCPL x 1 x NLAY
  DisvGeomType cell1;
  DisvGeomType cell2;

  GwfDisvType() : DisBaseType(GridKind{"DISV", true}) {}

  void dis_df() override;
  int get_nodenumber_idx2(int k, int j, int icheck) override;
  void nodeu_to_array(int nodeu, std::span<int> arr) override;
  void connection_vector(int noden, int nodem, bool nozee, double satn, double satm, int ihc, double& xcomp,
                         double& ycomp, double& zcomp, double& conlen) override;
  void get_cellxy(int node, double& xcell, double& ycell) override;
  void dis_allocate_scalars(std::string_view model_name) override;
  void dis_allocate_arrays() override;
  void write_grb(const Array1<int>& icelltype) override;
  void read_layer_array(const Array1<int>& nodelist, const Array2<double>& darray, int ncolbnd, int maxbnd, int icolbnd,
                        std::string_view aname, int inunit_in, int iout_in) override;
  void nlarray_to_nodelist(const Array1<int>& nodelist, int maxbnd, int& nbound, std::string_view aname, int inunit_in,
                           int iout_in) override;

  // The grid's own operations.
  void disv_read_options();
  void disv_read_dimensions();
  void disv_read_vertices();
  void disv_read_cell2d();
  void disv_read_griddata();
  void disv_finalize_grid();
  void disv_build_connections();
  // Signed plane area of two-dimensional cell j: positive for a clockwise ring.
  double disv_get_cell2d_area(int j);

  // Registers IDOMAIN (1 everywhere), TOP2D, BOT3D, VERTICES and CELLXY for the dimensions.
  void allocate_grid_arrays();

 protected:
  // NCPL x 1 x NLAY.
  std::optional<GridShape> grid_shape() override;
  // Layer and two-dimensional cell: each outside NLAY or NCPL is stored with its own message.
  int cellid_to_nodeu(std::span<const int> ids) override;

 private:
  // The user node of layer k and two-dimensional cell j (-1 outside the grid).
  int node_of(int k, int j) const;
};

// Creates the vertex grid of a model that reads a DISV6 file on inunit (nothing is read yet).
void disv_cr(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int inunit, int iout);

// Creates the vertex grid from the caller's arrays: top2d (NCPL), bot3d (NCPL x NLAY, cell
// fastest), vertices (2 x nvert: x, y of each vertex), cellxy (2 x NCPL), the cells' vertex
// lists as row starts (NCPL + 1) and vertex numbers (a list need not repeat its first vertex),
// and idomain (NCPL x NLAY, 1 everywhere when absent). dis_df then only finalises.
void disv_create_from_arrays(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int iout, int nlay,
                             int ncpl, int nvert, std::span<const double> top2d, std::span<const double> bot3d,
                             std::span<const double> vertices, std::span<const double> cellxy,
                             std::span<const int> icell_starts, std::span<const int> icell_vertices,
                             std::optional<std::span<const int>> idomain = std::nullopt);

}  // namespace qv
