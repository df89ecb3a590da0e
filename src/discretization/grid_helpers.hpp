#pragma once
// Steps that the grids share: creation, the listing header of the grid file, the numbering of
// the active cells, the common OPTIONS keywords, reading the integers of a cell id and the
// messages of a cell id outside the grid, the VERTICES and CELL2D blocks, the release of
// registered arrays that may not exist yet, and the stop after stored input errors.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "discretization/dis_base.hpp"
#include "discretization/grb_writer.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {

// Creates a grid of type T for the model (its scalars registered, INUNIT and IOUT set) and
// makes dis own it.
template <class T>
T& grid_create(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int inunit, int iout) {
  auto grid = std::make_unique<T>();
  T& g = *grid;
  g.dis_allocate_scalars(name_model);
  *g.inunit = inunit;
  *g.iout = iout;
  dis = std::move(grid);
  return g;
}

// The echo labels of the arrays the layered grids share (24 characters).
inline constexpr const char* GRID_LABEL_TOP = "TOP ELEVATION OF LAYER 1";
inline constexpr const char* GRID_LABEL_BOTM = "  MODEL LAYER BOTTOM EL.";
inline constexpr const char* GRID_LABEL_IDOMAIN = "                 IDOMAIN";

// The grid file's header in the listing: a blank line, the title and the unit, two empty lines.
void grid_write_header(DisBaseType& dis, std::string_view title);
// With removed cells, numbers the cells of IDOMAIN > 0 (idomain over user nodes) in user order:
// NODEREDUCED 0 for IDOMAIN 0, -1 for IDOMAIN < 0, and NODEUSER of every reduced node.
void grid_number_nodes(DisBaseType& dis, std::span<const int> idomain);
// NODES := the cells of IDOMAIN > 0 (idomain over user nodes). A grid without one is an input
// error, no_active and the advice to give IDOMAIN values above zero, that ends the run.
void grid_count_active(DisBaseType& dis, std::span<const int> idomain, std::string_view no_active);
// The finalising step of every grid once NODES is counted and the cells checked: with removed
// cells, the listing's note of the user and the solution's node counts (each in `width`
// columns; 0: the number alone); the grid's arrays registered (dis_allocate_arrays); the active
// cells numbered (grid_number_nodes). True when cells are removed.
bool grid_allocate_reduced(DisBaseType& dis, std::span<const int> idomain, int width);

// A real of an echo line or a message: G(24, 15), the exponent form with one digit before the
// point.
std::string grid_g24(double v);

// Handles one OPTIONS keyword common to the grids ("LENGTH_UNITS", "NOGRB", "XORIGIN",
// "YORIGIN", "ANGROT"), reading its value from the grid's parser and echoing it; false for any
// other keyword.
bool grid_read_common_option(DisBaseType& dis, std::string_view keyword);
// The keywords grid_read_common_option takes, listed after an option no reader takes.
std::vector<std::string> grid_common_option_words();
// Reads the grid's OPTIONS block (LENUNI 0 first; the listing's heading, end line or note of no
// block, and of an undefined length unit): the common keywords here, every other one by other.
void grid_read_options(DisBaseType& dis, const std::function<void(const std::string&)>& other);

// Stops with a program error unless an array for a cell id has NDIM elements.
void grid_check_cellid_size(DisBaseType& dis, std::size_t size);

// Reads ids.size() integers of a cell id from line at lloc into ids. With flag_string, a first
// word that is not an integer returns false, lloc unmoved and istart/istop marking that word as
// written (it is a name, read by the caller).
bool grid_read_cellid(int& lloc, int& istart, int& istop, int in, int iout, std::string& line, bool flag_string,
                      std::span<int> ids);

// A cell id whose user node nodeu lies outside the grid: the node message (unless an index of
// the cell id was reported outside its range already), `source` with the line or cell id; then
// the run stops naming the file of unit `in`.
[[noreturn]] void grid_cellid_outside(int nodeu, int in, std::string_view source, std::string_view line,
                                      bool index_reported);

// Reads a VERTICES block of nvert lines "iv x y" (iv counting from 1) into vertices (2 x nvert)
// with its echo; a missing block stores not_found and stops, a block of fewer lines says how
// many it has against NVERT and stops.
void grid_read_vertices(DisBaseType& dis, int nvert, const Array2<double>& vertices, std::string_view not_found);
// Reads a CELL2D block of ncells lines "icell xc yc ncvert iv ..." into cellxy (2 x ncells) and
// registers IAVERT and JAVERT (grid_build_rings) with its echo; stops after the block when a
// vertex number is outside 1..nvert. A block of fewer lines says how many it has against the
// dimension count_name (NCPL, NODES) and stops.
void grid_read_cell2d(DisBaseType& dis, int ncells, std::string_view count_name, int nvert,
                      const Array2<double>& cellxy, Array1<int>& iavert, Array1<int>& javert);
// Registers IAVERT (ncells + 1) and JAVERT under the grid's path from the cells' vertex lists
// (row starts and numbers), closing every list of two or more vertices into a ring; a number
// outside 1..nvert is stored as an error naming the cell.
void grid_build_rings(DisBaseType& dis, int ncells, int nvert, std::span<const int> starts,
                      std::span<const int> numbers, Array1<int>& iavert, Array1<int>& javert);

// The binary grid file's records that every grid writes alike: NJA with the grid's placement
// (XORIGIN, YORIGIN, ANGROT), and the user-numbered connection rows (IA, JA).
void grid_grb_placement(GrbWriter& grb, const DisBaseType& dis);
void grid_grb_connections(GrbWriter& grb, const DisBaseType& dis);

// Ends the run after stored input errors, naming the grid file when there is one.
[[noreturn]] void grid_stop_input(DisBaseType& dis);

// A contiguous read-only span over any registered view.
template <class V>
auto grid_span(const V& a) {
  using T = std::remove_reference_t<decltype(*a.data())>;
  return std::span<const T>(a.data(), static_cast<std::size_t>(a.size()));
}

}  // namespace qv
