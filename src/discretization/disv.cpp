/*
 * Builds a grid of NCPL plan cells repeated in NLAY layers, from a file or from the caller's
 * arrays. Both routes fill the same user-numbered arrays, and dis_df then runs one shared
 * finalising step: it checks thicknesses, drops inactive cells, copies elevations to the reduced
 * numbering, and derives areas and connections from the cell outlines. Counts must be set before
 * allocation, and the outlines must exist before finalising. The remaining methods convert between
 * layer and plan-cell pairs and node numbers, give connection directions, write the binary grid
 * file and read arrays with one value per plan cell.
 */
#include "discretization/disv.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "discretization/grb_writer.hpp"
#include "discretization/grid_helpers.hpp"
#include "simulation/griddata.hpp"
#include "utilities/array_readers.hpp"
#include "utilities/cell_index.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// ---------------------------------------------------------------------------------------------
// Creation.

void disv_cr(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int inunit, int iout) {
  // Ties the parser to inunit; the blocks themselves are read when dis_df is called.
  GwfDisvType& g = grid_create<GwfDisvType>(dis, name_model, inunit, iout);
  g.parser.parser_initialize(inunit, iout);
}

void disv_create_from_arrays(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int iout, int nlay,
                             int ncpl, int nvert, std::span<const double> top2d, std::span<const double> bot3d,
                             std::span<const double> vertices, std::span<const double> cellxy,
                             std::span<const int> icell_starts, std::span<const int> icell_vertices,
                             std::optional<std::span<const int>> idomain) {
  // With unit 0, dis_df reads no blocks and goes directly to finalising.
  GwfDisvType& g = grid_create<GwfDisvType>(dis, name_model, 0, iout);
  if (nlay < 1 || ncpl < 1 || nvert < 1) {
    sim_store_error("ERROR.  NLAY, NCPL AND NVERT MUST BE GREATER THAN 0.", true);
  }
  // Multiplied as long long: 50,000 layers of 50,000 cells give 2,500,000,000, which does not fit
  // an int. The value is narrowed to NODESUSER only after the test against INT_MAX.
  const long long ncell = static_cast<long long>(nlay) * ncpl;
  if (ncell > INT_MAX) sim_store_error("ERROR.  NLAY x NCPL EXCEEDS THE LARGEST NUMBER OF CELLS.", true);
  const auto nc = static_cast<std::size_t>(ncpl);
  const auto nu = static_cast<std::size_t>(ncell);
  // The outline starts need NCPL + 1 values, because the length of an outline is the difference
  // between two neighbouring starts. TOP has one value per plan cell, while BOTM and IDOMAIN have
  // one for each cell of each layer.
  if (top2d.size() != nc || bot3d.size() != nu || vertices.size() != 2 * static_cast<std::size_t>(nvert) ||
      cellxy.size() != 2 * nc || icell_starts.size() != nc + 1 || (idomain && idomain->size() != nu)) {
    sim_store_error("Program error: disv_create_from_arrays was given arrays that do not match NLAY, NCPL and NVERT.",
                    true);
  }
  *g.nlay = nlay;
  *g.ncpl = ncpl;
  *g.nvert = nvert;
  *g.nodesuser = static_cast<int>(ncell);
  // Reads the sizes from the counts stored just above.
  g.allocate_grid_arrays();
  std::copy(top2d.begin(), top2d.end(), g.top2d.data());
  std::copy(bot3d.begin(), bot3d.end(), g.bot3d.data());
  std::copy(vertices.begin(), vertices.end(), g.vertices.data());
  std::copy(cellxy.begin(), cellxy.end(), g.cellxy.data());
  // When it is not given, IDOMAIN keeps its starting value of 1 and no cell is removed.
  if (idomain) std::copy(idomain->begin(), idomain->end(), g.idomain.data());
  // Fills IAVERT and JAVERT, which the file route gets from the CELL2D block. Errors stored on the
  // way stop the run here, before dis_df uses the outlines.
  grid_build_rings(g, ncpl, nvert, icell_starts, icell_vertices, g.iavert, g.javert);
  if (sim_count_errors() > 0) grid_stop_input(g);
}

// ---------------------------------------------------------------------------------------------
// Reading.

void GwfDisvType::dis_df() {
  // The dimensions must be read before the other data, because they size and allocate the arrays.
  // Vertices and CELL2D are required here, whereas the unstructured grid can do without them.
  if (*inunit != 0) {
    grid_write_header(*this, "DISV -- VERTEX GRID DISCRETIZATION PACKAGE, VERSION 1 : 12/23/2015");
    disv_read_options();
    disv_read_dimensions();
    disv_read_griddata();
    disv_read_vertices();
    disv_read_cell2d();
  }
  disv_finalize_grid();
}

void GwfDisvType::disv_read_options() {
  *lenuni = 0;
  // The block is optional. Without it LENUNI stays 0, the value reported as undefined.
  if (!parser.parser_open_block("OPTIONS", true, false)) {
    unit_write(*iout, " NO DISV OPTION BLOCK DETECTED.");
    unit_write(*iout, "   MODEL LENGTH UNIT IS UNDEFINED");
    return;
  }
  unit_write(*iout, "");
  unit_write(*iout, " PROCESSING DISCRETIZATION OPTIONS");
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    // This grid has no options of its own, so a word that the common reader does not take is
    // passed on as unknown.
    if (!grid_read_common_option(*this, keyword)) {
      parser.parser_fail_unknown("    Unknown DIS option: " + trim(keyword), grid_common_option_words());
    }
  }
  if (*lenuni == 0) unit_write(*iout, "   MODEL LENGTH UNIT IS UNDEFINED");
  unit_write(*iout, " END OF DISCRETIZATION OPTIONS");
}

// NLAY, NCPL and NVERT are all required. Before allocation, memory is checked for 12 bytes per
// cell with 4-byte ints (IDOMAIN and the bottom), two doubles per vertex, and three doubles per
// plan cell (the top and the two centre coordinates).
void GwfDisvType::disv_read_dimensions() {
  if (parser.parser_open_block("DIMENSIONS", true, true)) {
    unit_write(*iout, "");
    unit_write(*iout, " PROCESSING DISCRETIZATION DIMENSIONS");
    const CountOption counts[] = {
        {"NLAY", nlay, "   NLAY = "}, {"NCPL", ncpl, "   NCPL = "}, {"NVERT", nvert, "   NVERT = "}};
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      if (!parser.parser_count_keyword(keyword, counts, *iout)) {
        parser.parser_fail_unknown("    Unknown DISV dimension: " + trim(keyword), keywords_of(counts));
      }
    }
  } else {
    parser.parser_fail_missing_block("ERROR.  REQUIRED DIMENSIONS BLOCK NOT FOUND.");
  }
  const std::pair<int*, const char*> dims[] = {{nlay, "NLAY"}, {ncpl, "NCPL"}, {nvert, "NVERT"}};
  // One test covers a count that is absent and one that is zero or negative, as the message says.
  for (const auto& [value, name] : dims) {
    if (*value < 1) {
      parser.parser_fail(std::string(name) + " WAS NOT SPECIFIED OR WAS SPECIFIED INCORRECTLY.");
    }
  }
  unit_write(*iout, " END OF DISCRETIZATION DIMENSIONS");
  // Both factors are known to be at least 1 here, so only the upper limit remains to be tested.
  const long long ncell = static_cast<long long>(*nlay) * *ncpl;
  if (ncell > INT_MAX) {
    sim_store_error("ERROR.  NLAY x NCPL = " + itoa(ncell) + " EXCEEDS THE LARGEST NUMBER OF CELLS, " + itoa(INT_MAX) +
                    ".");
    parser.parser_store_error_unit();
  }
  *nodesuser = static_cast<int>(ncell);
  // The cells' domain and bottoms, the vertices and the cells' tops and centres, before any of
  // them is filled.
  if (!mem_check_count("NLAY x NCPL", ncell, sizeof(int) + sizeof(double)) ||
      !mem_check_count("NVERT", *nvert, 2 * sizeof(double)) || !mem_check_count("NCPL", *ncpl, 3 * sizeof(double)))
    parser.parser_store_error_unit();
  allocate_grid_arrays();
}

void GwfDisvType::allocate_grid_arrays() {
  // The middle dimension is 1 because plan cells have no rows; it lets the readers for
  // three-dimensional arrays be used. The last 1 of IDOMAIN is its starting value, which makes
  // cells active unless the input says otherwise.
  dis_add_arrays({{idomain, "IDOMAIN", *ncpl, 1, *nlay, 1},
                  {top2d, "TOP2D", *ncpl, 1},
                  {bot3d, "BOT3D", *ncpl, 1, *nlay},
                  {vertices, "VERTICES", 2, *nvert},
                  {cellxy, "CELLXY", 2, *ncpl}});
}

// TOP and BOTM carry a text for missing input; IDOMAIN carries none and may be left out.
void GwfDisvType::disv_read_griddata() {
  const std::string missing = " ERROR.  REQUIRED INPUT WAS NOT SPECIFIED: ";
  const int nu = *nodesuser;
  const auto in = [&] { return parser.parser_get_unit(); };
  // BOTM and IDOMAIN are read as one record of all cells unless the word after the tag is
  // "LAYERED" (griddata_word_is_layered).
  GriddataTag tags[] = {
      {.keyword = "TOP",
       .read_own = [&] { read_array_dbl2d(in(), top2d, GRID_LABEL_TOP, *ndim, *ncpl, 1, *iout, 0); },
       .missing = missing + GRID_LABEL_TOP},
      {.keyword = "BOTM",
       .read_own =
           [&] {
             // Layered input is read separately for layers 1 to NLAY.
             if (griddata_word_is_layered()) {
               read_array_dbl3d(in(), bot3d, GRID_LABEL_BOTM, *ndim, *ncpl, 1, *nlay, *iout, 1, *nlay);
             } else {
               // One record of all cells is read through a view of the same storage with a single
               // long dimension, so nothing is copied afterwards. With NCPL 3, the fifth value
               // lands in bot3d(2, 1, 2), the second cell of layer 2.
               read_array_dbl3d(in(), Array3<double>(bot3d.data(), nu, 1, 1), GRID_LABEL_BOTM, *ndim, nu, 1, 1, *iout,
                                0, 0);
             }
           },
       .missing = missing + GRID_LABEL_BOTM},
      {.keyword = "IDOMAIN", .read_own = [&] {
         // Follows the same two forms as BOTM, and the long view again writes directly into
         // IDOMAIN.
         if (griddata_word_is_layered()) {
           read_array_int3d(in(), idomain, GRID_LABEL_IDOMAIN, *ndim, *ncpl, 1, *nlay, *iout, 1, *nlay);
         } else {
           read_array_int3d(in(), Array3<int>(idomain.data(), nu, 1, 1), GRID_LABEL_IDOMAIN, *ndim, nu, 1, 1, *iout, 0,
                            0);
         }
       }}};
  griddata_read_block(parser, *iout, tags,
                      {.no_block = "ERROR.  REQUIRED GRIDDATA BLOCK NOT FOUND.", .blank_line_first = true});
  // Stops before the vertices are read if the block left errors behind.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

void GwfDisvType::disv_read_vertices() {
  grid_read_vertices(*this, *nvert, vertices, "Required VERTICES block not found.");
}

// One centre and one outline per plan cell are enough, because all layers share them.
void GwfDisvType::disv_read_cell2d() {
  grid_read_cell2d(*this, *ncpl, "NCPL", *nvert, cellxy, iavert, javert);
}

// ---------------------------------------------------------------------------------------------
// Finalising.

void GwfDisvType::disv_finalize_grid() {
  // The order matters: thicknesses are checked on the user arrays, the reduced numbering is made,
  // elevations are copied to it, and only then are the connections built from them.
  const int nl = *nlay, nc = *ncpl;
  grid_count_active(*this, grid_span(idomain), "MODEL DOES NOT HAVE ANY ACTIVE NODES.");
  for (int k = 1; k <= nl; ++k) {
    for (int j = 1; j <= nc; ++j) {
      // Zero and negative values both mean that the cell is not active, so its thickness is not
      // tested.
      if (idomain(j, 1, k) < 1) continue;
      // Below layer 1 a cell's top is the bottom of the layer above, even if the cell there is
      // inactive. With a top of 100 and bottoms 90, 90, 80, layer 2 has no thickness and is
      // accepted only when inactive; layer 3 still starts at 90 and is 10 thick.
      const double t = k == 1 ? top2d(j, 1) : bot3d(j, 1, k - 1);
      const double b = bot3d(j, 1, k);
      if (t - b <= 0.0) {
        sim_store_error("ERROR. CELL (" + itoa(k) + "," + itoa(j) + ") THICKNESS <= 0. TOP, BOT: " + grid_g24(t) +
                        grid_g24(b));
      }
    }
  }
  // All faulty cells are reported together, and the run stops before the reduced arrays are made.
  if (sim_count_errors() > 0) grid_stop_input(*this);

  const bool reduced = grid_allocate_reduced(*this, grid_span(idomain), 7);
  for (int k = 1; k <= nl; ++k) {
    for (int j = 1; j <= nc; ++j) {
      const int nodeu = node_of(k, j);
      // NODEREDUCED is used only when cells were removed; otherwise the two numberings are equal.
      // A value of 0 or less marks a removed cell, which has no place in TOP and BOT.
      const int noder = reduced ? nodereduced(nodeu) : nodeu;
      if (noder <= 0) continue;
      top(noder) = k == 1 ? top2d(j, 1) : bot3d(j, 1, k - 1);
      bot(noder) = bot3d(j, 1, k);
    }
  }

  // Comes after the loop because the connections are given the filled TOP and BOT.
  disv_build_connections();

  // Done last, since both objects are given the finished elevations, outlines and node numbering.
  for (DisvGeomType* c : {&cell1, &cell2}) {
    c->dvg_init(nl, nc, *nodes, top, bot, iavert, javert, vertices, cellxy, nodereduced, nodeuser);
  }
}

// Takes the outline as a slice of JAVERT; the -1 turns the 1-based start into an offset. The sign
// makes clockwise outlines positive: the unit square (0,0), (0,1), (1,1), (1,0) has a cross sum of
// -2, which gives an area of 1.
double GwfDisvType::disv_get_cell2d_area(int j) {
  const std::span<const int> ring(javert.data() + (iavert(j) - 1), static_cast<std::size_t>(iavert(j + 1) - iavert(j)));
  return -0.5 * dvg_ring_cross_sum(ring, vertices);
}

void GwfDisvType::disv_build_connections() {
  int nccw = 0;
  for (int j = 1; j <= *ncpl; ++j) {
    // The area depends on the outline alone, so it is worked out once and stored for each active
    // layer of the plan cell.
    const double a = disv_get_cell2d_area(j);
    for (int k = 1; k <= *nlay; ++k) {
      // Gives 0 or less for a removed cell, which gets no area and is not tested for a zero one.
      const int r = get_nodenumber_idx2(k, j, 0);
      if (r <= 0) continue;
      area(r) = a;
      // An active cell without area would have no storage, no flow faces and divide by zero.
      if (a == 0.0)
        sim_store_error("ERROR. CELL (" + itoa(k) + "," + itoa(j) + ") IS ACTIVE AND ITS CELL2D AREA IS ZERO.");
    }
    // Tested outside the layer loop, so a wrongly ordered outline is reported once per plan cell,
    // even if no layer of it is active.
    if (a < 0.0) {
      sim_store_error("ERROR. CELL2D AREA LESS THAN ZERO FOR CELL " + itoa(j));
      ++nccw;
    }
  }
  if (sim_count_errors() > 0) {
    // The hint about the order is added once, after the separate errors, and only if a negative
    // area was found.
    if (nccw > 0) sim_store_error("CELL VERTICES MUST BE LISTED IN CLOCKWISE ORDER.");
    if (*inunit > 0) sim_store_error_unit(*inunit);
    grid_stop_input(*this);
  }
  // Passes the size of the reduced numbering, or 0 when no cell was removed: 10 active cells out
  // of 12 give 10, and 12 out of 12 give 0.
  const int nrsize = *nodes < *nodesuser ? *nodes : 0;
  con = std::make_unique<ConnectionsType>();
  con->con_disv_connections(name_model, *nodes, *ncpl, *nlay, nrsize, *nvert, vertices, iavert, javert, cellxy, top,
                            bot, nodereduced, nodeuser);
  *nja = *con->nja;
  *njas = *con->njas;
}

// ---------------------------------------------------------------------------------------------
// Allocation and release.

void GwfDisvType::dis_allocate_scalars(std::string_view model_name) {
  // The base goes first, because NDIM is written below without being allocated here. It becomes 2,
  // as a cell id is a layer and a plan cell.
  DisBaseType::dis_allocate_scalars(model_name);
  dis_add_scalars({{&nlay, "NLAY"}, {&ncpl, "NCPL"}, {&nvert, "NVERT"}});
  *ndim = 2;
}

void GwfDisvType::dis_allocate_arrays() {
  // The shape is stored after the base has set up its arrays, with the layer first, in the order
  // of the cell ids.
  DisBaseType::dis_allocate_arrays();
  mshape(1) = *nlay;
  mshape(2) = *ncpl;
}

// ---------------------------------------------------------------------------------------------
// Node numbers and cell ids.

int GwfDisvType::node_of(int k, int j) const {
  // Treats the plan cells as the columns of a single row, so numbers run through one layer before
  // the next: with NCPL 3, cell 2 of layer 2 is node 5.
  return io_lrc_to_node(k, 1, j, *nlay, 1, *ncpl);
}

int GwfDisvType::get_nodenumber_idx2(int k, int j, int /*icheck*/) {
  const int nodeu = node_of(k, j);
  if (nodeu < 1) {
    sim_store_error("Error in disv grid cell indices: layer = " + itoa(k) + ", node = " + itoa(j), true);
  }
  // Fewer active than user cells means that a reduced numbering exists. The result can then be 0
  // or less for a removed cell, so callers have to test it, as disv_build_connections does.
  return *nodes < *nodesuser ? nodereduced(nodeu) : nodeu;
}

void GwfDisvType::nodeu_to_array(int nodeu, std::span<int> arr) {
  grid_check_cellid_size(*this, arr.size());
  // The conversion returns the plan cell before the layer, while a cell id lists the layer first;
  // hence the swapped elements. With NCPL 3, node 6 gives layer 2 and cell 3.
  io_node_to_lc(nodeu, *ncpl, *nlay, arr[1], arr[0]);
}

int GwfDisvType::cellid_to_nodeu(std::span<const int> ids) {
  const int k = ids[0], j = ids[1];
  // The two indices are tested separately, so one cell id can store two errors.
  if (k < 1 || k > *nlay) sim_store_error(" Layer number in list is outside of the grid " + itoa(k));
  if (j < 1 || j > *ncpl) sim_store_error(" Cell2d number in list is outside of the grid " + itoa(j));
  return node_of(k, j);
}

// ---------------------------------------------------------------------------------------------
// Geometry.

void GwfDisvType::connection_vector(int noden, int nodem, bool nozee, double satn, double satm, int ihc, double& xcomp,
                                    double& ycomp, double& zcomp, double& conlen) {
  // Vertical connections are finished by the shared helper; only when it returns false is the
  // vector taken from the cell centres.
  if (vertical_connection_vector(noden, nodem, ihc, xcomp, ycomp, zcomp, conlen)) return;
  // With nozee both heights are 0 and the vector lies in the plane. Otherwise they follow the
  // saturation of each cell, so cells at equal elevations but unequal saturation can give a
  // sloping vector.
  const double zn = nozee ? 0.0 : saturated_middle(noden, satn);
  const double zm = nozee ? 0.0 : saturated_middle(nodem, satm);
  double xn = 0.0, yn = 0.0, xm = 0.0, ym = 0.0;
  get_cellxy(noden, xn, yn);
  get_cellxy(nodem, xm, ym);
  dvg_line_unit_vector(xn, yn, zn, xm, ym, zm, xcomp, ycomp, zcomp, conlen);
}

void GwfDisvType::get_cellxy(int node, double& xcell, double& ycell) {
  int j = 0, k = 0;
  // Goes from the reduced to the user node and then to the plan cell. The layer is dropped,
  // because cells above each other share one centre.
  io_node_to_lc(get_nodeuser(node), *ncpl, *nlay, j, k);
  xcell = cellxy(1, j);
  ycell = cellxy(2, j);
}

std::optional<GridShape> GwfDisvType::grid_shape() {
  return GridShape{*ncpl, 1, *nlay};
}

// ---------------------------------------------------------------------------------------------
// Binary grid file.

void GwfDisvType::write_grb(const Array1<int>& icelltype) {
  std::vector<double> cellx(static_cast<std::size_t>(*ncpl)), celly(cellx.size());
  // Splits the x, y pairs into two lists and shifts the 1-based cell number to a 0-based position.
  for (int j = 1; j <= *ncpl; ++j) {
    cellx[static_cast<std::size_t>(j - 1)] = cellxy(1, j);
    celly[static_cast<std::size_t>(j - 1)] = cellxy(2, j);
  }
  GrbWriter grb(25, 3);
  grb.scalar("NCELLS", *nodesuser);
  grb.scalar("NLAY", *nlay);
  grb.scalar("NCPL", *ncpl);
  grb.scalar("NVERT", *nvert);
  grb.scalar("NJAVERT", javert.size());
  grid_grb_placement(grb, *this);
  // TOP has one value per plan cell, while BOTM has one for each cell of each layer, including the
  // removed ones.
  grb.array("TOP", grid_span(top2d));
  grb.array("BOTM", grid_span(bot3d));
  grb.vertices("VERTICES", grid_span(vertices), *nvert);
  grb.array("CELLX", std::span<const double>(cellx));
  grb.array("CELLY", std::span<const double>(celly));
  grb.array("IAVERT", grid_span(iavert));
  grb.array("JAVERT", grid_span(javert));
  grid_grb_connections(grb, *this);
  grb.array("IDOMAIN", grid_span(idomain));
  grb.array("ICELLTYPE", grid_span(icelltype));
  grb.write(*inunit, *iout, "GRID DISV");
}

// ---------------------------------------------------------------------------------------------
// Arrays of the top layer of cells.

void GwfDisvType::read_layer_array(const Array1<int>& nodelist, const Array2<double>& darray, int /*ncolbnd*/,
                                   int maxbnd, int icolbnd, std::string_view aname, int inunit_in, int iout_in) {
  // DBUFF is a work array: it is filled with one value per plan cell and then copied into column
  // icolbnd of the list, so earlier contents are lost.
  read_array_dbl1d(inunit_in, dbuff, aname, *ndim, *ncpl, iout_in, 0);
  layer_values_to_list(nodelist, darray, maxbnd, icolbnd);
}

void GwfDisvType::nlarray_to_nodelist(const Array1<int>& nodelist, int maxbnd, int& nbound, std::string_view aname,
                                      int inunit_in, int iout_in) {
  // Reads one layer number per plan cell into the work array IBUFF, from which the node list is
  // made. The two texts passed on are for a layer number out of range and for a list that needs
  // more than maxbnd entries.
  read_array_int1d(inunit_in, ibuff, aname, *ndim, *ncpl, iout_in, 0);
  layer_numbers_to_nodelist(nodelist, maxbnd, nbound, inunit_in,
                            "ERROR.  INVALID LAYER NUMBER: ", "ERROR. MAXBOUND DIMENSION IS TOO SMALL.");
}

}  // namespace qv
