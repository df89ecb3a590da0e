/*
 * Builds a structured grid of layers, rows and columns, from an input file or from arrays passed
 * by the caller, and answers numbering and geometry questions about it. Either creator leads on to
 * dis_df, which reads the input blocks when the unit is nonzero and then finalises. Finalising
 * checks widths and thicknesses, numbers the cells that stay, fills TOP, BOT and AREA, and makes
 * the connections last because they are built from those arrays. Rows and columns can be worked
 * out from user nodes alone, so geometry lookups translate a reduced node number first.
 */
#include "discretization/dis.hpp"

#include <cassert>
#include <climits>
#include <cmath>
#include <vector>

#include "discretization/disv_geom.hpp"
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

namespace {

const char* const ALABEL_DELR = "                    DELR";
const char* const ALABEL_DELC = "                    DELC";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation.

void gwfdis_cr(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int inunit, int iout) {
  // Nothing is read here; the parser is tied to the unit so that dis_df can start on the blocks
  // later.
  GwfDisType& g = grid_create<GwfDisType>(dis, name_model, inunit, iout);
  g.parser.parser_initialize(inunit, iout);
}

void gwfdis_cr_mem(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int iout, int nlay, int nrow,
                   int ncol, std::span<const double> delr, std::span<const double> delc, std::span<const double> top2d,
                   std::span<const double> bot3d, std::optional<std::span<const int>> idomain) {
  // Unit 0 marks a grid without an input file: dis_df tests it and goes straight to finalising.
  GwfDisType& g = grid_create<GwfDisType>(dis, name_model, 0, iout);
  *g.nlay = nlay;
  *g.nrow = nrow;
  *g.ncol = ncol;
  // The terminating flag ends the run here, so the casts to size_t below cannot turn a negative
  // dimension into a huge size.
  if (nlay < 1 || nrow < 1 || ncol < 1) {
    sim_store_error("ERROR.  NLAY, NROW AND NCOL MUST BE GREATER THAN 0.", true);
  }
  // The message is already stored when false comes back. There is no input file to name in the
  // report, so the run is stopped directly.
  if (!g.set_nodesuser_checked()) sim_stop_with_error();
  const auto ncell = static_cast<std::size_t>(*g.nodesuser);
  const auto nplan = static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol);
  // The copies below run to the length of the source, so a wrong length would write past the
  // grid's arrays. For 2 layers, 3 rows and 4 columns the lengths must be 4, 3, 12, 24 and, if
  // given, 24.
  if (delr.size() != static_cast<std::size_t>(ncol) || delc.size() != static_cast<std::size_t>(nrow) ||
      top2d.size() != nplan || bot3d.size() != ncell || (idomain && idomain->size() != ncell)) {
    sim_store_error("Program error: gwfdis_cr_mem was given arrays that do not match NLAY, NROW and NCOL.", true);
  }
  g.allocate_grid_arrays();
  for (int j = 1; j <= ncol; ++j) g.delr(j) = delr[static_cast<std::size_t>(j - 1)];
  for (int i = 1; i <= nrow; ++i) g.delc(i) = delc[static_cast<std::size_t>(i - 1)];
  // The caller's values run column fastest, then row, then layer, which is the storage order here,
  // so a flat copy puts each in its cell.
  std::copy(top2d.begin(), top2d.end(), g.top2d.data());
  std::copy(bot3d.begin(), bot3d.end(), g.bot3d.data());
  // Without a domain from the caller the array keeps the 1 it was filled with on allocation, so
  // every cell is in the grid.
  if (idomain) std::copy(idomain->begin(), idomain->end(), g.idomain.data());
}

// ---------------------------------------------------------------------------------------------
// Reading and finalising.

void GwfDisType::dis_df() {
  // A grid made from arrays already has its dimensions and data. For a file the order is fixed:
  // the dimensions size the arrays that the grid data is read into.
  if (*inunit != 0) {
    grid_write_header(*this, "DIS -- STRUCTURED GRID DISCRETIZATION PACKAGE, VERSION 2 : 3/27/2014");
    gwfdis_read_options();
    gwfdis_read_dimensions();
    gwfdis_read_griddata();
  }
  gwfdis_grid_finalize();
}

void GwfDisType::gwfdis_read_options() {
  // A keyword that reaches the lambda is reported as an error, together with the list of common
  // option words, as this grid type adds no options of its own.
  grid_read_options(*this, [this](const std::string& keyword) {
    parser.parser_fail_unknown("    ****ERROR. UNKNOWN DIS OPTION: " + keyword, grid_common_option_words());
  });
}

void GwfDisType::gwfdis_read_dimensions() {
  if (parser.parser_open_block("DIMENSIONS", true, true)) {
    unit_write(*iout, " PROCESSING DISCRETIZATION DIMENSIONS");
    // Each row ties a keyword to the scalar it fills. The same table supplies the accepted words
    // for the error message, so a new dimension needs one entry here.
    const CountOption counts[] = {
        {"NLAY", nlay, "    NLAY = ", 7}, {"NROW", nrow, "    NROW = ", 7}, {"NCOL", ncol, "    NCOL = ", 7}};
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      if (!parser.parser_count_keyword(keyword, counts, *iout)) {
        parser.parser_fail_unknown("    ****ERROR. UNKNOWN DIS DIMENSION: " + keyword, keywords_of(counts));
      }
    }
    unit_write(*iout, " END OF DISCRETIZATION DIMENSIONS");
  } else {
    parser.parser_fail_missing_block("ERROR.  REQUIRED DIMENSIONS BLOCK NOT FOUND.");
  }
  // The dimensions start at 0 when the scalars are allocated, so this test catches a keyword that
  // was left out as well as a value that is zero or negative.
  if (*nlay < 1) {
    parser.parser_fail("ERROR.  NLAY WAS NOT SPECIFIED OR WAS SPECIFIED INCORRECTLY.");
  }
  if (*nrow < 1) {
    parser.parser_fail("ERROR.  NROW WAS NOT SPECIFIED OR WAS SPECIFIED INCORRECTLY.");
  }
  if (*ncol < 1) {
    parser.parser_fail("ERROR.  NCOL WAS NOT SPECIFIED OR WAS SPECIFIED INCORRECTLY.");
  }
  if (!set_nodesuser_checked()) parser.parser_store_error_unit();
  // The cells' domain and bottoms, before any of them is filled.
  if (!mem_check_count("NLAY x NROW x NCOL", *nodesuser, sizeof(int) + sizeof(double)))
    parser.parser_store_error_unit();
  allocate_grid_arrays();
}

bool GwfDisType::set_nodesuser_checked() {
  // Each factor is widened before multiplying, since the product can pass the int range although
  // the dimensions do not: 1000 x 2000 x 2000 is 4,000,000,000, above the 2,147,483,647 of a
  // 32-bit int. On failure NODESUSER keeps its old value.
  const long long ncell = static_cast<long long>(*nlay) * static_cast<long long>(*nrow) * static_cast<long long>(*ncol);
  if (ncell > INT_MAX) {
    sim_store_error("ERROR.  NLAY x NROW x NCOL = " + itoa(ncell) + " EXCEEDS THE LARGEST NUMBER OF CELLS, " +
                    itoa(INT_MAX) + ".");
    return false;
  }
  *nodesuser = static_cast<int>(ncell);
  return true;
}

void GwfDisType::allocate_grid_arrays() {
  // The sizes come from NLAY, NROW and NCOL, so these must be set and checked first. The extra 1
  // after the IDOMAIN sizes is its fill value, which makes the array optional in the input.
  dis_add_arrays({{delr, "DELR", *ncol},
                  {delc, "DELC", *nrow},
                  {idomain, "IDOMAIN", *ncol, *nrow, *nlay, 1},
                  {top2d, "TOP2D", *ncol, *nrow},
                  {bot3d, "BOT3D", *ncol, *nrow, *nlay},
                  {cellx, "CELLX", *ncol},
                  {celly, "CELLY", *nrow}});
}

void GwfDisType::gwfdis_read_griddata() {
  const std::string missing = " ERROR.  REQUIRED INPUT WAS NOT SPECIFIED: ";
  const auto in = [&] { return parser.parser_get_unit(); };
  // BOTM and IDOMAIN are read as one record of all cells unless the word after the tag is
  // "LAYERED" (griddata_word_is_layered).
  GriddataTag tags[] = {
      {.keyword = "DELR",
       .read_own = [&] { read_array_dbl1d(in(), delr, ALABEL_DELR, *ndim, *ncol, *iout, 0); },
       .missing = missing + ALABEL_DELR},
      {.keyword = "DELC",
       .read_own = [&] { read_array_dbl1d(in(), delc, ALABEL_DELC, *ndim, *nrow, *iout, 0); },
       .missing = missing + ALABEL_DELC},
      {.keyword = "TOP",
       .read_own = [&] { read_array_dbl2d(in(), top2d, GRID_LABEL_TOP, *ndim, *ncol, *nrow, *iout, 0); },
       .missing = missing + GRID_LABEL_TOP},
      {.keyword = "BOTM",
       .read_own =
           [&] {
             // This call consumes the word after the tag, so it can be made just once for a tag. A
             // layered array is read layer by layer, from 1 to NLAY.
             if (griddata_word_is_layered()) {
               read_array_dbl3d(in(), bot3d, GRID_LABEL_BOTM, *ndim, *ncol, *nrow, *nlay, *iout, 1, *nlay);
             } else {
               // The one-dimensional array is a view on the memory of BOT3D, so one record of
               // NODESUSER values lands directly in the three-dimensional array.
               read_array_dbl1d_layer(in(), Array1<double>(bot3d.data(), *nodesuser), GRID_LABEL_BOTM, *ndim,
                                      *nodesuser, *iout);
             }
           },
       .missing = missing + GRID_LABEL_BOTM},
      {.keyword = "IDOMAIN", .read_own = [&] {
         if (griddata_word_is_layered()) {
           read_array_int3d(in(), idomain, GRID_LABEL_IDOMAIN, *ndim, *ncol, *nrow, *nlay, *iout, 1, *nlay);
         } else {
           // The view presents the whole domain as one row of NODESUSER columns in a single layer,
           // which lets the three-dimensional reader take it as one record.
           read_array_int3d(in(), Array3<int>(idomain.data(), *nodesuser, 1, 1), GRID_LABEL_IDOMAIN, *ndim, *nodesuser,
                            1, 1, *iout, 0, 0);
         }
       }}};
  // DELR, DELC, TOP and BOTM carry a message for the case that they are absent. IDOMAIN carries
  // none and then stays 1 everywhere.
  griddata_read_block(
      parser, *iout, tags,
      {.no_block = "ERROR.  REQUIRED GRIDDATA BLOCK NOT FOUND.", .unknown = "    ERROR. UNKNOWN GRIDDATA TAG: "});
  // Errors from the arrays end the run here, before finalising computes with values that may not
  // have been read.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

void GwfDisType::gwfdis_grid_finalize() {
  const int nl = *nlay, nr = *nrow, nc = *ncol;
  // The count is taken from IDOMAIN before anything is sized by the number of nodes; a grid with
  // no active cell is an error.
  grid_count_active(*this, grid_span(idomain), "ERROR.  MODEL DOES NOT HAVE ANY ACTIVE NODES.");

  // Widths must be positive: lengths, areas and cell centres are all built from them.
  for (int j = 1; j <= nc; ++j) {
    // The negated comparison also rejects NaN, for which delr(j) <= 0.0 would be false.
    if (!(delr(j) > 0.0)) sim_store_error("ERROR. COLUMN " + itoa(j) + " DELR <= 0. DELR: " + grid_g24(delr(j)));
  }
  for (int i = 1; i <= nr; ++i) {
    if (!(delc(i) > 0.0)) sim_store_error("ERROR. ROW " + itoa(i) + " DELC <= 0. DELC: " + grid_g24(delc(i)));
  }
  // The cells in the loops' order are the arrays' order: user cell u is at u - 1 in IDOMAIN and
  // BOT3D, and the top of a cell below the first layer is the bottom a layer's worth before it.
  {
    // With 4 columns and 3 rows a layer holds 12 cells. Cell (2,1,1) then has offset 12, and its
    // top is the bottom at offset 0, that of cell (1,1,1).
    const std::size_t ncpl_u = static_cast<std::size_t>(nc) * static_cast<std::size_t>(nr);
    const int* const id_u = idomain.data();
    const double* const top_u = top2d.data();
    const double* const bot_u = bot3d.data();
    assert(idomain.size() == nl * nr * nc && top2d.size() == nr * nc && bot3d.size() == nl * nr * nc);
    std::size_t u = 0;
    for (int k = 1; k <= nl; ++k) {
      for (int i = 1; i <= nr; ++i) {
        for (int j = 1; j <= nc; ++j, ++u) {
          // A cell outside the grid may have any thickness, but its bottom still serves as the top
          // of the cell below it, so BOT3D must hold sensible values there too.
          if (id_u[u] < 1) continue;
          const double t = k == 1 ? top_u[u] : bot_u[u - ncpl_u];
          const double b = bot_u[u];
          if (t - b <= 0.0) {
            sim_store_error("ERROR. CELL (" + itoa(k) + "," + itoa(i) + "," + itoa(j) + ") THICKNESS <= 0. " +
                            "TOP, BOT: " + grid_g24(t) + grid_g24(b));
          }
        }
      }
    }
  }
  // The checks above store their errors and go on, so one run reports every bad width and
  // thickness before it stops here.
  if (sim_count_errors() > 0) grid_stop_input(*this);

  // TOP, BOT and AREA are indexed by reduced node number, so the numbering has to be in place
  // before they are filled.
  const bool reduced = grid_allocate_reduced(*this, grid_span(idomain), 0);

  // User cells in the loops' order are numbered 1, 2, ...; the cell above (j, i, k) is the
  // one a layer's worth of cells before it.
  for (const Array1<double>* a : {&top, &bot, &area}) mem_populate(*a);
  const int ncpl = nc * nr;
  const double* const bot_u = bot3d.data();
  // Reduced numbers are those of cells that are in the grid (1 .. nodes); without reduction
  // the node is the user cell.
  double* const top_n = top.data();
  double* const bot_n = bot.data();
  double* const area_n = area.data();
  const double* const dr = delr.data();
  const double* const dc = delc.data();
  assert(top.size() == *nodes && bot.size() == *nodes && area.size() == *nodes);
  int nodeu = 0;
  for (int k = 1; k <= nl; ++k) {
    // Points at the tops of layer k: TOP2D for the first layer, otherwise the bottoms of layer k -
    // 1. For k = 3 and 12 cells a layer that is offset 12, where layer 2 begins.
    const double* const top_u = k == 1 ? top2d.data() : bot_u + static_cast<std::size_t>(k - 2) * ncpl;
    for (int i = 1; i <= nr; ++i) {
      for (int j = 1; j <= nc; ++j) {
        ++nodeu;
        const int noder = reduced ? nodereduced(nodeu) : nodeu;
        // Removed cells and those that connections pass through have no number of their own, and
        // so no place in the node arrays.
        if (noder <= 0) continue;
        // Position within the layer, from 0. For user node 30 in layer 3 with 12 cells a layer it
        // is 29 - 24 = 5.
        const std::size_t in_layer = static_cast<std::size_t>(nodeu - 1) - static_cast<std::size_t>(k - 1) * ncpl;
        top_n[noder - 1] = top_u[in_layer];
        bot_n[noder - 1] = bot_u[nodeu - 1];
        area_n[noder - 1] = dr[j - 1] * dc[i - 1];
      }
    }
  }

  // Neighbouring centres lie half of both widths apart. Widths of 10, 20 and 30 give centres at 5,
  // 20 and 45.
  cellx(1) = 0.5 * delr(1);
  for (int j = 2; j <= nc; ++j) cellx(j) = cellx(j - 1) + 0.5 * (delr(j - 1) + delr(j));
  // Rows are numbered against the y direction, so the sum starts at the last row and works back.
  // With DELC of 10 and 20, row 2 is centred at 10 and row 1 at 25.
  celly(nr) = 0.5 * delc(nr);
  for (int i = nr - 1; i >= 1; --i) celly(i) = celly(i + 1) + 0.5 * (delc(i + 1) + delc(i));

  con = std::make_unique<ConnectionsType>();
  con->con_dis_connections(name_model, *nodes, nc, nr, nl, reduced ? *nodes : 0, delr, delc, top, bot, nodereduced,
                           nodeuser);
  if (sim_count_errors() > 0) grid_stop_input(*this);
  *nja = *con->nja;
  *njas = *con->njas;
}

// ---------------------------------------------------------------------------------------------
// Allocation and release.

void GwfDisType::dis_allocate_scalars(std::string_view model_name) {
  // The base must go first: it sets the memory path that dis_add_scalars registers under, and it
  // sets NDIM to 1, which is replaced by 3 below.
  DisBaseType::dis_allocate_scalars(model_name);
  dis_add_scalars({{&nlay, "NLAY"}, {&nrow, "NROW"}, {&ncol, "NCOL"}});
  *ndim = 3;
}

void GwfDisType::dis_allocate_arrays() {
  // The base sizes MSHAPE by NDIM and writes the node count into its first entry. The layer, row
  // and column counts then overwrite it, so this order matters.
  DisBaseType::dis_allocate_arrays();
  mshape(1) = *nlay;
  mshape(2) = *nrow;
  mshape(3) = *ncol;
}

// ---------------------------------------------------------------------------------------------
// Node numbers and cell ids.

int GwfDisType::node_of(int k, int i, int j) const {
  return io_lrc_to_node(k, i, j, *nlay, *nrow, *ncol);
}

void GwfDisType::node_to_lrc(int nodeu, int& k, int& i, int& j) const {
  // Mind the argument order: the helper takes rows, columns, layers and returns row, column,
  // layer, while this method returns the layer first.
  io_node_to_lrc(nodeu, *nrow, *ncol, *nlay, i, j, k);
}

int GwfDisType::get_nodenumber_idx3(int k, int i, int j, int /*icheck*/) {
  const int nodeu = node_of(k, i, j);
  // The error is terminating, so an invalid cell does not reach the NODEREDUCED lookup below. A
  // valid cell that was removed gives a number below 1.
  if (nodeu < 1) {
    sim_store_error(
        "Error in structured-grid cell indices: layer = " + itoa(k) + ", row = " + itoa(i) + ", column = " + itoa(j),
        true);
  }
  return *nodes < *nodesuser ? nodereduced(nodeu) : nodeu;
}

void GwfDisType::nodeu_to_array(int nodeu, std::span<int> arr) {
  grid_check_cellid_size(*this, arr.size());
  node_to_lrc(nodeu, arr[0], arr[1], arr[2]);
}

// Checks the three indices separately, so one cell id can store up to three messages. It still
// returns what node_of makes of them; read_cellid compares error counts to learn that the cause
// was already reported.
int GwfDisType::cellid_to_nodeu(std::span<const int> ids) {
  const int k = ids[0], i = ids[1], j = ids[2];
  if (k < 1 || k > mshape(1)) sim_store_error(" Layer number in list is outside of the grid " + itoa(k));
  if (i < 1 || i > mshape(2)) sim_store_error(" Row number in list is outside of the grid " + itoa(i));
  if (j < 1 || j > mshape(3)) sim_store_error(" Column number in list is outside of the grid " + itoa(j));
  return node_of(k, i, j);
}

// ---------------------------------------------------------------------------------------------
// Geometry.

void GwfDisType::connection_normal(int noden, int nodem, int ihc, double& xcomp, double& ycomp, double& zcomp,
                                   int /*ipos*/) {
  xcomp = ycomp = zcomp = 0.0;
  if (ihc == 0) {
    // Node numbers grow downwards through the layers, so a lower-numbered neighbour lies above and
    // the normal points up.
    zcomp = nodem < noden ? 1.0 : -1.0;
    return;
  }
  int kn = 0, in = 0, jn = 0, km = 0, im = 0, jm = 0;
  node_to_lrc(get_nodeuser(noden), kn, in, jn);
  node_to_lrc(get_nodeuser(nodem), km, im, jm);
  // A smaller row number lies towards positive y. From row 3 to row 2 the normal is (0, 1, 0), and
  // from column 5 to column 4 it is (-1, 0, 0).
  if (im < in) {
    ycomp = 1.0;
  } else if (jm < jn) {
    xcomp = -1.0;
  } else if (jm > jn) {
    xcomp = 1.0;
  } else {
    ycomp = -1.0;
  }
}

void GwfDisType::connection_vector(int noden, int nodem, bool nozee, double satn, double satm, int ihc, double& xcomp,
                                   double& ycomp, double& zcomp, double& conlen) {
  if (vertical_connection_vector(noden, nodem, ihc, xcomp, ycomp, zcomp, conlen)) return;
  // Without z both ends lie at height 0 and the vector stays horizontal. Otherwise a difference in
  // saturated middles tilts it and lengthens the connection.
  const double zn = nozee ? 0.0 : saturated_middle(noden, satn);
  const double zm = nozee ? 0.0 : saturated_middle(nodem, satm);
  const int ipos = con->con_get_jaindex(noden, nodem);
  if (ipos < 1) {
    sim_store_error("Program error: connection_vector asked for cells " + itoa(noden) + " and " + itoa(nodem) +
                        ", which are not connected.",
                    true);
  }
  const int isympos = con->jas(ipos);
  // The two lengths reach from either centre to the shared face, so their sum is the centre
  // distance whichever cell is asked first.
  const double d = con->cl1(isympos) + con->cl2(isympos);
  int kn = 0, in = 0, jn = 0, km = 0, im = 0, jm = 0;
  node_to_lrc(get_nodeuser(noden), kn, in, jn);
  node_to_lrc(get_nodeuser(nodem), km, im, jm);
  double x = 0.0, y = 0.0;
  if (im < in) {
    y = d;
  } else if (jm < jn) {
    x = -d;
  } else if (jm > jn) {
    x = d;
  } else {
    y = -d;
  }
  // Cell n is placed at the plan origin and cell m at (x, y), so the result is a unit vector from
  // n to m together with the distance between them.
  dvg_line_unit_vector(0.0, 0.0, zn, x, y, zm, xcomp, ycomp, zcomp, conlen);
}

void GwfDisType::get_cellxy(int node, double& xcell, double& ycell) {
  int k = 0, i = 0, j = 0;
  node_to_lrc(get_nodeuser(node), k, i, j);
  xcell = cellx(j);
  ycell = celly(i);
}

std::optional<GridShape> GwfDisType::grid_shape() {
  return GridShape{*ncol, *nrow, *nlay};
}

// ---------------------------------------------------------------------------------------------
// Binary grid file.

void GwfDisType::write_grb(const Array1<int>& icelltype) {
  GrbWriter grb;
  // Sizes and arrays describe the full user grid, removed cells included, so icelltype must hold
  // NODESUSER values as dis_ar prepares them.
  grb.scalar("NCELLS", *nodesuser);
  grb.scalar("NLAY", *nlay);
  grb.scalar("NROW", *nrow);
  grb.scalar("NCOL", *ncol);
  grid_grb_placement(grb, *this);
  grb.array("DELR", grid_span(delr));
  grb.array("DELC", grid_span(delc));
  grb.array("TOP", grid_span(top2d));
  grb.array("BOTM", grid_span(bot3d));
  grid_grb_connections(grb, *this);
  grb.array("IDOMAIN", grid_span(idomain));
  grb.array("ICELLTYPE", grid_span(icelltype));
  grb.write(*inunit, *iout, "GRID DIS");
}

// ---------------------------------------------------------------------------------------------
// Arrays of the top layer of cells.

void GwfDisType::read_layer_array(const Array1<int>& nodelist, const Array2<double>& darray, int /*ncolbnd*/,
                                  int maxbnd, int icolbnd, std::string_view aname, int inunit_in, int iout_in) {
  // One value for each plan cell goes to the shared buffer, which the next call reads; nothing may
  // use dbuff in between.
  read_array_dbl_layered(inunit_in, dbuff, aname, *ndim, *ncol, *nrow, *nlay, *nrow * *ncol, iout_in, 0, 0);
  layer_values_to_list(nodelist, darray, maxbnd, icolbnd);
}

void GwfDisType::nlarray_to_nodelist(const Array1<int>& nodelist, int maxbnd, int& nbound, std::string_view aname,
                                     int inunit_in, int iout_in) {
  // The layer number for each plan cell goes to ibuff, from which the next call builds the node
  // list.
  read_array_int2d(inunit_in, ibuff, aname, *ndim, *ncol, *nrow, *nlay, *nrow * *ncol, iout_in, 0, 0);
  layer_numbers_to_nodelist(nodelist, maxbnd, nbound, inunit_in,
                            "INVALID LAYER NUMBER: ", "MAXBOUND DIMENSION IS TOO SMALL.");
}

}  // namespace qv
