/*
 * Builds a grid whose cells and connections are listed one by one, from a file or from the
 * caller's arrays. Both routes fill the same input arrays in user numbering; a unit number of 0
 * marks the array route, and dis_df then skips the reading. From there the path is shared: the
 * input is checked, inactive cells are dropped, and tops, bottoms, areas and connections are
 * stored under the reduced numbers. The counts must be known before the arrays are allocated, and
 * the IAC counts must have become row starts before a row of JA is walked.
 */
#include "discretization/disu.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "discretization/disv_geom.hpp"
#include "discretization/grb_writer.hpp"
#include "discretization/grid_helpers.hpp"
#include "simulation/griddata.hpp"
#include "utilities/array_readers.hpp"
#include "utilities/general.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// Pads on the left, so that names end in the same column: "TOP" gets 21 blanks and "IDOMAIN" gets
// 17.
std::string rjust24(std::string_view name) {
  return std::string(24 - name.size(), ' ') + std::string(name);
}
std::string g15(double v) {
  return fmt_g(v, 15, 6);
}

// The target must already be allocated with room for the whole span, since no size is compared
// here. Its const covers the array handle only; the elements are still written.
template <class T>
void copy_into(std::span<const T> from, const Array1<T>& to) {
  std::copy(from.begin(), from.end(), to.data());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation.

void disu_cr(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int inunit, int iout) {
  // The parser is attached to inunit here, but no block is opened until dis_df runs.
  GwfDisuType& g = grid_create<GwfDisuType>(dis, name_model, inunit, iout);
  g.parser.parser_initialize(inunit, iout);
}

void disu_create_from_arrays(std::unique_ptr<DisBaseType>& dis, std::string_view name_model, int iout, int nodes,
                             int nja, std::span<const double> top, std::span<const double> bot,
                             std::span<const double> area, std::span<const int> iac, std::span<const int> ja,
                             std::span<const int> ihc, std::span<const double> cl12, std::span<const double> hwva,
                             const DisuArrayOptions& options) {
  // Unit 0 tells dis_df that there is no file, so it goes straight to the checks.
  GwfDisuType& g = grid_create<GwfDisuType>(dis, name_model, 0, iout);
  // NODES must stay below INT_MAX because IAINP holds NODES + 1 row starts, and that sum has to
  // fit an int.
  if (nodes < 1 || nodes >= INT_MAX || nja < 1 || options.nvert < 0) {
    sim_store_error("ERROR.  NODES AND NJA MUST BE GREATER THAN 0 AND NVERT NOT NEGATIVE.", true);
  }
  const auto nn = static_cast<std::size_t>(nodes), ne = static_cast<std::size_t>(nja);
  const auto nv = static_cast<std::size_t>(options.nvert);
  // Sizes are compared before anything is allocated or copied, because copy_into relies on them.
  // Vertices and centres are x, y pairs: 4 vertices need 8 values, and 3 cells need 6. With NVERT
  // 0 the sizes of both spans are ignored.
  if (top.size() != nn || bot.size() != nn || area.size() != nn || iac.size() != nn || ja.size() != ne ||
      ihc.size() != ne || cl12.size() != ne || hwva.size() != ne ||
      (options.angldegx && options.angldegx->size() != ne) || (options.idomain && options.idomain->size() != nn) ||
      (nv > 0 && (options.vertices.size() != 2 * nv || options.cellxy.size() != 2 * nn))) {
    sim_store_error("Program error: disu_create_from_arrays was given arrays that do not match NODES, NJA and NVERT.",
                    true);
  }
  *g.nodesuser = nodes;
  *g.njausr = nja;
  *g.nvert = options.nvert;
  // Takes its sizes from the three counts, so they have to be set first.
  g.allocate_input_arrays();
  copy_into(top, g.top1d);
  copy_into(bot, g.bot1d);
  copy_into(area, g.area1d);
  // IAC has one value fewer than IAINP. The counts fill the front, and the last element gets its
  // value when set_row_starts turns the counts into starts.
  copy_into(iac, g.iainp);
  if (!g.set_row_starts()) grid_stop_input(g);
  copy_into(ja, g.jainp);
  copy_into(ihc, g.ihcinp);
  copy_into(cl12, g.cl12inp);
  copy_into(hwva, g.hwvainp);
  // The flag, not the array's contents, tells disu_finalize_grid whether angles exist; ANGLDEGXINP
  // is allocated in either case.
  if (options.angldegx) {
    copy_into(*options.angldegx, g.angldegxinp);
    g.angldegx_given = true;
  }
  // Without IDOMAIN the array keeps the 1 it was allocated with, so all cells are active.
  if (options.idomain) copy_into(*options.idomain, g.idomain);
  if (nv > 0) {
    std::copy(options.vertices.begin(), options.vertices.end(), g.vertices.data());
    std::copy(options.cellxy.begin(), options.cellxy.end(), g.cellxy.data());
    // No outlines are given: every cell has an empty ring.
    const std::vector<int> starts(nn + 1, 1);
    // A ring runs from its start to just before the next one. For 3 cells the starts are 1, 1, 1,
    // 1, which leaves nothing in between.
    grid_build_rings(g, nodes, options.nvert, starts, {}, g.iavert, g.javert);
  } else {
    *g.icondir = 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Reading.

void GwfDisuType::dis_df() {
  // The order of the blocks matters: the dimensions size and allocate the arrays that the later
  // blocks fill, and NVERT decides whether the last two blocks are read at all.
  if (*inunit != 0) {
    grid_write_header(*this, "DISU -- UNSTRUCTURED GRID DISCRETIZATION PACKAGE, VERSION 2 : 3/27/2014");
    disu_read_options();
    disu_read_dimensions();
    disu_read_griddata();
    disu_read_connectivity();
    if (*nvert > 0) {
      disu_read_vertices();
      disu_read_cell2d();
    } else {
      *icondir = 0;
    }
  }
  // The checks come first because finalising indexes arrays with the row starts and the cell
  // numbers in JA.
  disu_check_grid();
  disu_finalize_grid();
}

void GwfDisuType::disu_read_options() {
  // The callback deals with the one option that belongs to this grid type. Another word that
  // reaches it is stored as an error, with the accepted keywords as a note, and reading goes on.
  grid_read_options(*this, [this](const std::string& keyword) {
    if (keyword == "VERTICAL_OFFSET_TOLERANCE") {
      *voffsettol = parser.parser_get_double();
      unit_write(*iout, "    VERTICAL OFFSET TOLERANCE SPECIFIED AS " + grid_g24(*voffsettol));
    } else {
      sim_store_error("Unknown DISU option: " + trim(keyword));
      std::vector<std::string> words = grid_common_option_words();
      words.emplace_back("VERTICAL_OFFSET_TOLERANCE");
      parser.parser_store_keywords_note(words);
    }
  });
  // Errors gathered over the whole block stop the run here, before the dimensions are read.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// NODES and NJA start at -1, so a keyword left out fails the same test as a bad value. The memory
// check counts two ints and three doubles for each cell (IDOMAIN, IAINP; TOP1D, BOT1D, AREA1D),
// which is 32 bytes with 4-byte ints, and the same for each JA entry. It runs only on counts that
// passed the range tests.
void GwfDisuType::disu_read_dimensions() {
  *nodesuser = -1;
  *njausr = -1;
  if (parser.parser_open_block("DIMENSIONS", true, true)) {
    unit_write(*iout, " PROCESSING DISCRETIZATION DIMENSIONS");
    const CountOption counts[] = {{"NODES", nodesuser, "    NODES = "}, {"NJA", njausr, "    NJA   = "}};
    std::string keyword;
    while (parser.parser_next_keyword(keyword)) {
      // NODES and NJA are consumed here; only words outside that table reach the NVERT test below.
      if (parser.parser_count_keyword(keyword, counts, *iout)) continue;
      if (keyword == "NVERT") {
        *nvert = parser.parser_get_integer();
        unit_write(*iout, "   NVERT = " + itoa(*nvert));
        unit_write(*iout, "   VERTICES AND CELL2D BLOCKS WILL BE READ BELOW. ");
      } else {
        sim_store_error("Unknown DISU dimension: " + trim(keyword));
        std::vector<std::string> words = keywords_of(counts);
        words.emplace_back("NVERT");
        parser.parser_store_keywords_note(words);
      }
    }
    unit_write(*iout, " END OF DISCRETIZATION DIMENSIONS");
  } else {
    parser.parser_store_missing_block("Required dimensions block not found.");
  }
  // NODES + 1 row starts must stay countable.
  if (*nodesuser < 1 || *nodesuser == INT_MAX) sim_store_error("NODES was not specified or was specified incorrectly.");
  if (*njausr < 1) sim_store_error("NJA was not specified or was specified incorrectly.");
  // Zero is valid and means a grid without vertices, so only a negative NVERT is refused.
  if (*nvert < 0) sim_store_error("NVERT was specified incorrectly.");
  // The cells' and the connections' input arrays and the vertices, before any is filled.
  if (sim_count_errors() == 0 && mem_check_count("NODES", *nodesuser, 2 * sizeof(int) + 3 * sizeof(double)) &&
      mem_check_count("NJA", *njausr, 2 * sizeof(int) + 3 * sizeof(double)))
    mem_check_count("NVERT", *nvert, 2 * sizeof(double));
  // Nothing is allocated for counts that failed a test above.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  allocate_input_arrays();
}

void GwfDisuType::allocate_input_arrays() {
  const int nu = *nodesuser, nj = *njausr;
  // The 1 after the size of IDOMAIN is its starting value. IAINP has one extra element, so that
  // the end of the last row can be read as the start of the next. CELLXY gets zero columns when
  // there are no vertices, which get_cellxy recognises by its size.
  dis_add_arrays({{top1d, "TOP1D", nu},
                  {bot1d, "BOT1D", nu},
                  {area1d, "AREA1D", nu},
                  {idomain, "IDOMAIN", nu, 1},
                  {vertices, "VERTICES", 2, *nvert},
                  {iainp, "IAINP", nu + 1},
                  {jainp, "JAINP", nj},
                  {ihcinp, "IHCINP", nj},
                  {cl12inp, "CL12INP", nj},
                  {hwvainp, "HWVAINP", nj},
                  {angldegxinp, "ANGLDEGXINP", nj},
                  {cellxy, "CELLXY", 2, *nvert > 0 ? nu : 0}});
}

void GwfDisuType::disu_read_griddata() {
  const auto in = [&] { return parser.parser_get_unit(); };
  // Builds the entry of one required array. The stored function refers to the local "in" and to
  // the member array, so the entry must not outlive this method.
  const auto real = [&](const char* name, const Array1<double>& a) {
    return GriddataTag{
        .keyword = name,
        .read_own = [this, &in, name,
                     array = &a] { read_array_dbl1d(in(), *array, rjust24(name), *ndim, *nodesuser, *iout, 0); },
        .missing = "Required input was not specified: " + rjust24(name)};
  };
  // The three arrays from real carry a text for missing input. IDOMAIN carries none, because it
  // may be left out and then stays 1.
  GriddataTag tags[] = {real("TOP", top1d),
                        real("BOT", bot1d),
                        real("AREA", area1d),
                        {.keyword = "IDOMAIN", .read_own = [&] {
                           read_array_int1d(in(), idomain, rjust24("IDOMAIN"), *ndim, *nodesuser, *iout, 0);
                         }}};
  // Every fault of the block is stored, so that one run reports them all.
  griddata_read_block(parser, *iout, tags,
                      {.no_block_ends_run = false, .unknown = "Unknown GRIDDATA tag: ", .unknown_ends_run = false});
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// Works in place: IAINP holds counts before the call and 1-based starts after it, so it must run
// once for each set of counts. With NJA 7, the counts 3, 2, 2 add up to 7 and become the starts 1,
// 4, 6, 8. The result is judged by the number of all stored errors, so an error stored earlier
// also gives false and leaves the counts unconverted.
bool GwfDisuType::set_row_starts() {
  const int nu = *nodesuser;
  long long total = 0;
  for (int n = 1; n <= nu; ++n) {
    const int count = iainp(n);
    if (count < 1) {
      sim_store_error("IAC of cell " + itoa(n) + " must be at least 1 (the cell itself).  Found: " + itoa(count));
    }
    // The sum is a long long, so two counts of 2,000,000,000 add up to 4,000,000,000 instead of
    // overflowing an int.
    total += count;
  }
  // The rows are read through their starts: they must fill the NJA entries of JA exactly.
  if (sim_count_errors() == 0 && total != *njausr) {
    sim_store_error("The IAC values add up to " + itoa(total) + " connection entries, but NJA is " + itoa(*njausr) +
                    ".");
  }
  if (sim_count_errors() > 0) return false;
  // The last start becomes NJA + 1, which the loops over iainp(n) to iainp(n + 1) use as the end
  // of the last row.
  con_counts_to_ia(iainp);
  return true;
}

// The arrays may come in any order, because their lengths are already known from NODES and NJA.
// The local flags record which required ones were seen.
void GwfDisuType::disu_read_connectivity() {
  if (!parser.parser_open_block("CONNECTIONDATA", false, true)) {
    parser.parser_fail_missing_block("Required CONNECTIONDATA block not found.");
  }
  unit_write(*iout, " PROCESSING CONNECTIONDATA");
  bool given_iac = false, given_ja = false, given_ihc = false, given_cl12 = false, given_hwva = false;
  // This flag is a member, unlike the others, because disu_finalize_grid needs it after reading
  // has ended.
  angldegx_given = false;
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    const int in = parser.parser_get_unit();
    const std::string label = rjust24(keyword);
    if (keyword == "IAC") {
      read_array_int1d(in, iainp, label, *ndim, *nodesuser, *iout, 0);
      // Converted as soon as it is read. If IAC appears again, fresh counts overwrite the starts
      // before the next conversion.
      if (!set_row_starts()) parser.parser_store_error_unit();
      given_iac = true;
    } else if (keyword == "JA") {
      read_array_int1d(in, jainp, label, *ndim, *njausr, *iout, 0);
      given_ja = true;
    } else if (keyword == "IHC") {
      read_array_int1d(in, ihcinp, label, *ndim, *njausr, *iout, 0);
      given_ihc = true;
    } else if (keyword == "CL12") {
      read_array_dbl1d(in, cl12inp, label, *ndim, *njausr, *iout, 0);
      given_cl12 = true;
    } else if (keyword == "HWVA") {
      read_array_dbl1d(in, hwvainp, label, *ndim, *njausr, *iout, 0);
      given_hwva = true;
    } else if (keyword == "ANGLDEGX") {
      read_array_dbl1d(in, angldegxinp, label, *ndim, *njausr, *iout, 0);
      angldegx_given = true;
    } else {
      parser.parser_fail_unknown("    Unknown CONNECTIONDATA tag: " + trim(keyword),
                                 {"IAC", "JA", "IHC", "CL12", "HWVA", "ANGLDEGX"});
    }
  }
  unit_write(*iout, " END PROCESSING CONNECTIONDATA");
  const std::pair<bool, const char*> required[] = {
      {given_iac, "IAC"}, {given_ja, "JA"}, {given_ihc, "IHC"}, {given_cl12, "CL12"}, {given_hwva, "HWVA"}};
  // All missing arrays are stored as errors before the run stops, so one run names them together.
  for (const auto& [read, name] : required) {
    if (!read) sim_store_error(std::string(" REQUIRED CONNECTIONDATA INPUT WAS NOT SPECIFIED: ") + name);
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  // Missing angles are only noted in the listing; the connections are then built without them.
  if (!angldegx_given) {
    unit_write(*iout, " ANGLDEGX NOT FOUND IN CONNECTIONDATA BLOCK. SOME CAPABILITIES MAY BE LIMITED.");
  }
}

void GwfDisuType::disu_read_vertices() {
  grid_read_vertices(*this, *nvert, vertices, "Required vertices block not found.");
}

// One centre and one outline are read for each user cell, including those with IDOMAIN 0, so
// CELLXY can be indexed by user number.
void GwfDisuType::disu_read_cell2d() {
  grid_read_cell2d(*this, *nodesuser, "NODES", *nvert, cellxy, iavert, javert);
}

// ---------------------------------------------------------------------------------------------
// Checking and finalising.

void GwfDisuType::disu_check_grid() {
  // The checks run in stages. The numbers in JA are proved first, because the later stages use
  // them as indices; IDOMAIN, thickness and area follow, and the vertical order of connected cells
  // comes last.
  const int nu = *nodesuser;
  // Each stop names the grid file; a grid made from arrays stops on the errors alone, so that
  // no unchecked row is read later.
  auto stop_if_errors = [&] {
    if (sim_count_errors() == 0) return;
    if (*inunit > 0) sim_store_error_unit(*inunit);
    grid_stop_input(*this);
  };
  // The first entry of a row must be the cell itself, and it may carry a minus sign: -5 in the row
  // of cell 5 is stored as 5. In the other entries a negative number is an error.
  for (int n = 1; n <= nu; ++n) {
    const int k = iainp(n);
    // The smallest integer has no positive counterpart; it stays as read and is reported below.
    if (jainp(k) < 0 && jainp(k) != INT_MIN) jainp(k) = -jainp(k);
    if (jainp(k) != n) {
      sim_store_error("Cell " + itoa(n) + " must have its first connection be itself.  Found: " + itoa(jainp(k)));
    }
    // Skips the cell's own entry and ends before the next row. With starts 1 and 4, cell 1 checks
    // entries 2 and 3. A row with a count of 1 has nothing to check.
    for (int j = iainp(n) + 1; j < iainp(n + 1); ++j) {
      const int m = jainp(j);
      if (m < 1 || m > nu) sim_store_error("Cell " + itoa(n) + " has invalid connection in JA.  Found: " + itoa(m));
    }
  }
  // A cell number outside 1 to NODES must not get past this point, because the last loop reads
  // top1d(m) with it.
  stop_if_errors();

  for (int n = 1; n <= nu; ++n) {
    if (idomain(n) != 0 && idomain(n) != 1) {
      sim_store_error("Invalid idomain value " + itoa(idomain(n)) + " specified for node " + itoa(n));
    }
  }
  for (int n = 1; n <= nu; ++n) {
    // Cells with IDOMAIN 0 are removed later, so their elevations and areas may hold anything.
    if (idomain(n) != 1) continue;
    if (top1d(n) - bot1d(n) <= 0.0) {
      sim_store_error("Cell " + itoa(n) + " with thickness <= 0. Top, bot: " + grid_g24(top1d(n)) + grid_g24(bot1d(n)));
    }
    if (area1d(n) <= 0.0) sim_store_error("Cell " + itoa(n) + " with area <= 0. Area: " + grid_g24(area1d(n)));
  }
  if (*voffsettol < 0.0) {
    sim_store_error("Vertical offset tolerance must be greater than zero. Found " + g15(*voffsettol));
    // Stops before the loop below can compare elevations against a negative tolerance.
    stop_if_errors();
  }
  for (int n = 1; n <= nu; ++n) {
    for (int j = iainp(n) + 1; j < iainp(n + 1); ++j) {
      const int m = jainp(j);
      // Only vertical connections (IHC 0) are compared, and only from the lower cell number to the
      // higher one, so an entry listed in both rows is tested once.
      if (ihcinp(j) != 0 || m <= n) continue;
      // With a bottom of 10 in cell n and a tolerance of 0.1, a top of 10.05 in cell m is accepted
      // and 10.2 is an error. A gap passes: a top of 8 gives -2.
      if (top1d(m) - bot1d(n) > *voffsettol) {
        sim_store_error(" Top elevation (" + g15(top1d(m)) + ") for cell " + itoa(m) + " is above bottom elevation (" +
                        g15(bot1d(n)) + ") for cell " + itoa(n) + ". Based on node numbering rules cell " + itoa(m) +
                        " must be below cell " + itoa(n) + ".");
      }
    }
  }
  stop_if_errors();
}

void GwfDisuType::disu_finalize_grid() {
  const int nu = *nodesuser;
  grid_count_active(*this, grid_span(idomain), "ERROR.  MODEL DOES NOT HAVE ANY ACTIVE NODES.");
  // Must come before the loop, which needs to know whether cells were removed. If none were, user
  // and reduced numbers are the same and NODEREDUCED is not consulted.
  const bool reduced = grid_allocate_reduced(*this, grid_span(idomain), 0);
  for (int n = 1; n <= nu; ++n) {
    const int r = reduced ? nodereduced(n) : n;
    // A removed cell has no reduced number. With IDOMAIN 1, 0, 1, user cell 3 becomes cell 2, so
    // top1d(3) is stored in top(2).
    if (r <= 0) continue;
    top(r) = top1d(n);
    bot(r) = bot1d(n);
    area(r) = area1d(n);
  }
  con = std::make_unique<ConnectionsType>();
  // The checks of the rows stop naming the grid file.
  con->parser.parser_initialize(*inunit, *iout);
  // Without ANGLDEGX the connections hold no angles.
  const Array1<double> angles = angldegx_given ? angldegxinp : Array1<double>();
  // The third count is the size of the reduced numbering, and 0 says that no cell was removed. NJA
  // and NJAS are then taken from the finished connections, not from NJAUSR.
  con->con_disu_connections(name_model, *nodes, nu, reduced ? *nodes : 0, nodereduced, nodeuser, iainp, jainp, ihcinp,
                            cl12inp, hwvainp, angles);
  *nja = *con->nja;
  *njas = *con->njas;
}

// ---------------------------------------------------------------------------------------------
// Allocation and release.

void GwfDisuType::dis_allocate_scalars(std::string_view model_name) {
  // The base goes first: NDIM is not allocated in this method, yet it is written at the end.
  DisBaseType::dis_allocate_scalars(model_name);
  dis_add_scalars({{&njausr, "NJAUSR"}, {&nvert, "NVERT"}});
  mem_allocate(voffsettol, "VOFFSETTOL", mem_path);
  *voffsettol = 0.0;
  *ndim = 1;
}

void GwfDisuType::dis_allocate_arrays() {
  // MSHAPE is written after the base has set up its arrays. It holds the user's cell count, not
  // the number of active cells.
  DisBaseType::dis_allocate_arrays();
  mshape(1) = *nodesuser;
}

void GwfDisuType::dis_da() {
  if (njausr == nullptr) return;  // already released
  // Allocated on its own in dis_allocate_scalars, so it is also released on its own, ahead of the
  // base's release. The test above keeps a second call from releasing it twice.
  mem_deallocate(voffsettol);
  DisBaseType::dis_da();
}

// ---------------------------------------------------------------------------------------------
// Node numbers and cell ids.

void GwfDisuType::nodeu_to_array(int nodeu, std::span<int> arr) {
  // The size is checked before the single element is written.
  grid_check_cellid_size(*this, arr.size());
  arr[0] = nodeu;
}

int GwfDisuType::cellid_to_nodeu(std::span<const int> ids) {
  return ids[0];
}

// ---------------------------------------------------------------------------------------------
// Geometry.

void GwfDisuType::connection_vector(int noden, int nodem, bool nozee, double satn, double satm, int ihc, double& xcomp,
                                    double& ycomp, double& zcomp, double& conlen) {
  // Without vertices get_cellxy returns (0, 0) for both cells, which gives no horizontal
  // direction, so the request is refused.
  if (*nvert < 1) {
    sim_store_error("Cannot calculate unit vector components for DISU grid if VERTEX data are not specified", true);
  }
  double xn = 0.0, yn = 0.0, xm = 0.0, ym = 0.0;
  get_cellxy(noden, xn, yn);
  get_cellxy(nodem, xm, ym);
  double zn = 0.0, zm = 0.0;
  // A vertical connection uses the middles of the full cells and ignores both nozee and the given
  // saturations. Otherwise nozee leaves both heights at 0 and the vector lies in the plane:
  // centres 30 apart in x and 40 in y give a length of 50.
  if (ihc == 0) {
    zn = saturated_middle(noden, 1.0);
    zm = saturated_middle(nodem, 1.0);
  } else if (!nozee) {
    zn = saturated_middle(noden, satn);
    zm = saturated_middle(nodem, satm);
  }
  dvg_line_unit_vector(xn, yn, zn, xm, ym, zm, xcomp, ycomp, zcomp, conlen);
}

void GwfDisuType::get_cellxy(int node, double& xcell, double& ycell) {
  // Centres are stored by user number, so the reduced node is translated first. The bound below
  // also catches a grid without vertices, where CELLXY has no columns.
  const int u = get_nodeuser(node);
  if (u < 1 || u > cellxy.size2()) {
    xcell = ycell = 0.0;
    return;
  }
  xcell = cellxy(1, u);
  ycell = cellxy(2, u);
}

std::optional<GridShape> GwfDisuType::grid_shape() {
  return GridShape{*nodesuser, 1, 1};
}

// ---------------------------------------------------------------------------------------------
// Binary grid file.

void GwfDisuType::write_grb(const Array1<int>& icelltype) {
  // Tops and bottoms are written from the user-numbered input arrays, so removed cells keep their
  // place in the records.
  GrbWriter grb;
  grb.scalar("NODES", *nodesuser);
  grid_grb_placement(grb, *this);
  grb.array("TOP", grid_span(top1d));
  grb.array("BOT", grid_span(bot1d));
  grid_grb_connections(grb, *this);
  grb.array("ICELLTYPE", grid_span(icelltype));
  // Declared outside the block so that the values still exist when grb.write runs; the writer is
  // handed spans of them.
  std::vector<double> cellx, celly;
  if (*nvert > 0) {
    // Splits the stored pairs into two lists: centres (1, 2) and (3, 4) give CELLX 1, 3 and CELLY
    // 2, 4.
    for (int u = 1; u <= *nodesuser; ++u) {
      cellx.push_back(cellxy(1, u));
      celly.push_back(cellxy(2, u));
    }
    grb.vertices("VERTICES", grid_span(vertices), *nvert);
    grb.array("CELLX", std::span<const double>(cellx));
    grb.array("CELLY", std::span<const double>(celly));
    grb.array("IAVERT", grid_span(iavert));
    grb.array("JAVERT", grid_span(javert));
  }
  grb.write(*inunit, *iout, "GRID DISU");
}

}  // namespace qv
