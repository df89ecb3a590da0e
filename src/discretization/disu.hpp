#pragma once
// GwfDisuType: the unstructured grid. The user lists every cell with its top, bottom and plan
// area, and every connection with its type (IHC), its two half-lengths (CL12), its face width
// or area (HWVA) and optionally its face-normal angle (ANGLDEGX); cell outlines (VERTICES,
// CELL2D) are optional and only give cell centres for connection vectors and the binary grid
// file. Read from a DISU6 file (OPTIONS, DIMENSIONS, GRIDDATA, CONNECTIONDATA, then VERTICES
// and CELL2D when NVERT > 0) or made from arrays; the input is checked, cells with IDOMAIN 0
// are removed (no pass-through: IDOMAIN must be 0 or 1), the rest renumbered and connected.
// Cell ids are one integer, the user node number.
//
// Owns (memory manager, "<model>/DIS"), besides the base's: NJAUSR, NVERT, VOFFSETTOL, the
// user-numbered input arrays TOP1D, BOT1D, AREA1D, IDOMAIN (NODESUSER), IAINP (NODESUSER + 1),
// JAINP, IHCINP, CL12INP, HWVAINP, ANGLDEGXINP (NJAUSR), VERTICES (2 x NVERT), CELLXY
// (2 x NODESUSER, 2 x 0 without vertices), IAVERT and JAVERT (with CELL2D), NODEREDUCED and
// NODEUSER. Without ANGLDEGX the connections hold no angles (IANGLEX 0).
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "discretization/dis_base.hpp"

namespace qv {

class GwfDisuType : public DisBaseType {
 public:
  int* njausr = nullptr;
  int* nvert = nullptr;
  double* voffsettol = nullptr;
  Array2<double> vertices;     // 2 x NVERT
  Array2<double> cellxy;       // 2 x NODESUSER, or 2 x 0
  Array1<double> top1d;        // NODESUSER
  Array1<double> bot1d;        // NODESUSER
  Array1<double> area1d;       // NODESUSER
  Array1<int> iainp;           // NODESUSER + 1 row starts (from IAC)
  Array1<int> jainp;           // NJAUSR
  Array1<int> ihcinp;          // NJAUSR
  Array1<double> cl12inp;      // NJAUSR
  Array1<double> hwvainp;      // NJAUSR
  Array1<double> angldegxinp;  // NJAUSR
  Array1<int> iavert;          // NODESUSER + 1 (with CELL2D)
  Array1<int> javert;          // the closed rings
  Array1<int> idomain;         // NODESUSER
  bool angldegx_given = false;

  GwfDisuType() : DisBaseType(GridKind{"DISU", false}) {}

  void dis_df() override;
  void dis_da() override;
  void nodeu_to_array(int nodeu, std::span<int> arr) override;
  void connection_vector(int noden, int nodem, bool nozee, double satn, double satm, int ihc, double& xcomp,
                         double& ycomp, double& zcomp, double& conlen) override;
  // The cell centre; (0, 0) on a grid without vertices, which has no centres.
  void get_cellxy(int node, double& xcell, double& ycell) override;
  void dis_allocate_scalars(std::string_view model_name) override;
  void dis_allocate_arrays() override;
  void write_grb(const Array1<int>& icelltype) override;

  // The grid's own operations.
  void disu_check_grid();
  void disu_finalize_grid();
  void disu_read_options();
  void disu_read_dimensions();
  void disu_read_griddata();
  void disu_read_connectivity();
  void disu_read_vertices();
  void disu_read_cell2d();

  // Registers the user input arrays for NODESUSER, NJAUSR and NVERT (IDOMAIN 1 everywhere).
  void allocate_input_arrays();
  // Turns the IAC counts in IAINP into row starts after checking that every row holds at least
  // its own cell and that the rows fill exactly NJAUSR entries; false (errors stored) otherwise.
  bool set_row_starts();

 protected:
  // NODESUSER x 1 x 1.
  std::optional<GridShape> grid_shape() override;
  // The one integer is the user node.
  int cellid_to_nodeu(std::span<const int> ids) override;
};

// Creates the unstructured grid of a model that reads a DISU6 file on inunit (nothing read).
void disu_cr(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int inunit, int iout);

// The optional parts of an unstructured grid made from arrays.
struct DisuArrayOptions {
  std::optional<std::span<const double>> angldegx;  // nja values
  int nvert = 0;                                    // with vertices (2 x nvert) and cellxy (2 x nodes)
  std::span<const double> vertices;
  std::span<const double> cellxy;
  std::optional<std::span<const int>> idomain;  // nodes values, 0 or 1
};

// Creates the unstructured grid from the caller's arrays, in the form of the DISU6 file: top,
// bot, area and iac (connection counts) per cell; ja, ihc, cl12, hwva per entry. dis_df then
// checks and finalises them exactly as it does a file's input (errors end the run).
void disu_create_from_arrays(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int iout, int nodes,
                             int nja, std::span<const double> top, std::span<const double> bot,
                             std::span<const double> area, std::span<const int> iac, std::span<const int> ja,
                             std::span<const int> ihc, std::span<const double> cl12, std::span<const double> hwva,
                             const DisuArrayOptions& options = {});

}  // namespace qv
