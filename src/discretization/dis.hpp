#pragma once
// GwfDisType: the structured grid, NLAY layers of NROW rows by NCOL columns sharing one plan grid
// of column widths DELR and row widths DELC; each cell has its own bottom, layer 1 a top of its
// own. Read from a DIS6 file (OPTIONS, DIMENSIONS, GRIDDATA) or made from arrays; cells with
// IDOMAIN <= 0 are removed (IDOMAIN < 0 lets vertical connections pass through), the rest are
// numbered, given TOP, BOT, AREA and connected. Cell ids are three integers: layer, row, column.
// User node of (k, i, j): (k - 1) * NROW * NCOL + (i - 1) * NCOL + j.
//
// Owns (memory manager, "<model>/DIS"), besides the base's: NLAY, NROW, NCOL, DELR (NCOL), DELC
// (NROW), TOP2D (NCOL x NROW), BOT3D and IDOMAIN (NCOL x NROW x NLAY), CELLX (NCOL), CELLY
// (NROW), NODEREDUCED and NODEUSER. Cell centres are measured from the corner of column 1 and row
// NROW, without origin or rotation.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "discretization/dis_base.hpp"

namespace qv {

class GwfDisType : public DisBaseType {
 public:
  int* nlay = nullptr;
  int* nrow = nullptr;
  int* ncol = nullptr;
  Array1<double> delr;
  Array1<double> delc;
  Array2<double> top2d;
  Array3<double> bot3d;
  Array3<int> idomain;
  Array1<double> cellx;
  Array1<double> celly;

  GwfDisType() : DisBaseType(GridKind{"DIS", true}) {}

  void dis_df() override;
  int get_nodenumber_idx3(int k, int i, int j, int icheck) override;
  void nodeu_to_array(int nodeu, std::span<int> arr) override;
  void connection_normal(int noden, int nodem, int ihc, double& xcomp, double& ycomp, double& zcomp, int ipos) override;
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
  void gwfdis_read_options();
  void gwfdis_read_dimensions();
  void gwfdis_read_griddata();
  void gwfdis_grid_finalize();

  // Building steps shared by the two creators.
  // NODESUSER from the dimensions, computed in 64 bits; a grid beyond the 32-bit range of node
  // numbers is an input error (stored, false returned; the caller stops).
  bool set_nodesuser_checked();
  // Registers DELR, DELC, IDOMAIN (1 everywhere), TOP2D, BOT3D, CELLX, CELLY for the dimensions.
  void allocate_grid_arrays();

 protected:
  // NCOL x NROW x NLAY.
  std::optional<GridShape> grid_shape() override;
  // Layer, row and column: each outside NLAY, NROW or NCOL is stored with its own message.
  int cellid_to_nodeu(std::span<const int> ids) override;

 private:
  // Layer, row and column of a user node (all -1 outside the grid), and the user node of a cell.
  void node_to_lrc(int nodeu, int& k, int& i, int& j) const;
  int node_of(int k, int i, int j) const;
};

// Creates the structured grid of a model that reads a DIS6 file on inunit (nothing is read yet).
void gwfdis_cr(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int inunit, int iout);

// Creates the structured grid from the caller's arrays (DELR: NCOL, DELC: NROW, TOP2D: NCOL x
// NROW, BOT3D and IDOMAIN: NCOL x NROW x NLAY, column fastest); IDOMAIN 1 everywhere when absent.
// dis_df then only finalises.
void gwfdis_cr_mem(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int iout, int nlay, int nrow,
                   int ncol, std::span<const double> delr, std::span<const double> delc, std::span<const double> top2d,
                   std::span<const double> bot3d, std::optional<std::span<const int>> idomain = std::nullopt);

}  // namespace qv
