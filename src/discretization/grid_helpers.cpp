/*
 * Takes a grid from its input blocks to numbered cells: options are read, vertices and cell
 * outlines parsed, cells with positive IDOMAIN counted, and the maps between user and reduced node
 * numbers filled. NODES carries state between steps: grid_count_active sets it, then
 * grid_allocate_reduced and grid_number_nodes compare it with NODESUSER to tell whether cells were
 * removed, so counting has to come first. The block readers share the grid's own parser and take
 * its words strictly in file order. Faults in the input are stored as errors, and the run ends
 * once the related messages are collected.
 */
#include "discretization/grid_helpers.hpp"

#include <algorithm>
#include <vector>

#include "utilities/general.hpp"
#include "utilities/input_output.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

std::string grid_g24(double v) {
  return fmt_g(v, 24, 15);
}

void grid_write_header(DisBaseType& dis, std::string_view title) {
  unit_write(*dis.iout, " ");
  unit_write(*dis.iout, " " + std::string(title) + " - INPUT READ FROM UNIT " + itoa(*dis.inunit));
  unit_write(*dis.iout, "");
  unit_write(*dis.iout, "");
}

void grid_number_nodes(DisBaseType& dis, std::span<const int> idomain) {
  // With no cell removed, both maps stay untouched, because user and reduced numbers are then the
  // same.
  if (*dis.nodes >= *dis.nodesuser) return;
  int noder = 1;
  // IDOMAIN 1, 0, -1, 2 gives NODEREDUCED 1, 0, -1, 2 and NODEUSER 1, 4. Since noder advances on
  // active cells alone, NODES must already hold the count of positive entries for NODEUSER to have
  // room for them.
  for (int u = 1; u <= *dis.nodesuser; ++u) {
    const int id = idomain[static_cast<std::size_t>(u - 1)];
    if (id > 0) {
      dis.nodereduced(u) = noder;
      dis.nodeuser(noder) = u;
      ++noder;
    } else {
      dis.nodereduced(u) = id < 0 ? -1 : 0;
    }
  }
}

void grid_count_active(DisBaseType& dis, std::span<const int> idomain, std::string_view no_active) {
  *dis.nodes = static_cast<int>(std::count_if(idomain.begin(), idomain.end(), [](int id) { return id > 0; }));
  if (*dis.nodes == 0) {
    // Both messages are stored before the stop so that they are reported together.
    sim_store_error(no_active);
    sim_store_error("MAKE SURE IDOMAIN ARRAY HAS SOME VALUES GREATER THAN ZERO.");
    grid_stop_input(dis);
  }
}

bool grid_allocate_reduced(DisBaseType& dis, std::span<const int> idomain, int width) {
  const bool reduced = *dis.nodes < *dis.nodesuser;
  if (reduced) {
    auto count = [width](int n) { return width > 0 ? fmt_i(n, width) : itoa(n); };
    const int iout = *dis.iout;
    unit_write(iout, "");
    unit_write(iout, " THE SPECIFIED IDOMAIN RESULTS IN A REDUCED NUMBER OF CELLS.");
    unit_write(iout, " NUMBER OF USER NODES: " + count(*dis.nodesuser));
    unit_write(iout, " NUMBER OF NODES IN SOLUTION: " + count(*dis.nodes));
    unit_write(iout, "");
    unit_write(iout, "");
  }
  // Registration has to precede the numbering, which writes into NODEREDUCED and NODEUSER, and
  // follow the counting, which fixes NODES.
  dis.dis_allocate_arrays();
  grid_number_nodes(dis, idomain);
  return reduced;
}

void grid_grb_placement(GrbWriter& grb, const DisBaseType& dis) {
  grb.scalar("NJA", *dis.nja);
  grb.scalar("XORIGIN", *dis.xorigin);
  grb.scalar("YORIGIN", *dis.yorigin);
  grb.scalar("ANGROT", *dis.angrot);
}

// The grid's connections must exist by this point, since both rows are taken from dis.con.
void grid_grb_connections(GrbWriter& grb, const DisBaseType& dis) {
  grb.array("IA", grid_span(dis.con->iausr));
  grb.array("JA", grid_span(dis.con->jausr));
}

bool grid_read_common_option(DisBaseType& dis, std::string_view keyword) {
  const int iout = *dis.iout;
  BlockParserType& parser = dis.parser;
  if (keyword == "LENGTH_UNITS") {
    std::string word;
    parser.parser_get_string_caps(word);
    const FlagOption units[] = {{"FEET", dis.lenuni, 1, "    MODEL LENGTH UNIT IS FEET"},
                                {"METERS", dis.lenuni, 2, "    MODEL LENGTH UNIT IS METERS"},
                                {"CENTIMETERS", dis.lenuni, 3, "    MODEL LENGTH UNIT IS CENTIMETERS"}};
    // An unknown unit is echoed but not stored as an error, and the keyword still counts as
    // handled, so the run goes on.
    if (!parser.parser_flag_keyword(word, units, iout)) {
      unit_write(iout, "    UNKNOWN UNIT: ");
      unit_write(iout, "    " + trim(word));
      unit_write(iout, "    SETTING TO: ");
      unit_write(iout, "    UNDEFINED");
    }
    return true;
  }
  if (keyword == "NOGRB") {
    unit_write(iout, "    BINARY GRB FILE WILL NOT BE WRITTEN");
    *dis.writegrb = false;
    return true;
  }
  // Picks the scalar that the keyword names. A null target means the keyword is not a common one;
  // the function then returns before reading a value, which leaves that value on the parser for
  // the grid's own option reader.
  double* target = keyword == "XORIGIN"   ? dis.xorigin
                   : keyword == "YORIGIN" ? dis.yorigin
                   : keyword == "ANGROT"  ? dis.angrot
                                          : nullptr;
  if (target == nullptr) return false;
  *target = parser.parser_get_double();
  unit_write(iout, "    " + std::string(keyword) + " SPECIFIED AS " + grid_g24(*target));
  return true;
}

// This list is kept by hand in step with the keywords tested in grid_read_common_option; one added
// there must be added here too, or the note on valid options will omit it.
std::vector<std::string> grid_common_option_words() {
  return {"LENGTH_UNITS", "NOGRB", "XORIGIN", "YORIGIN", "ANGROT"};
}

void grid_read_options(DisBaseType& dis, const std::function<void(const std::string&)>& other) {
  const int iout = *dis.iout;
  *dis.lenuni = 0;
  if (dis.parser.parser_open_block("OPTIONS", true, false)) {
    unit_write(iout, " PROCESSING DISCRETIZATION OPTIONS");
    std::string keyword;
    while (dis.parser.parser_next_keyword(keyword)) {
      if (!grid_read_common_option(dis, keyword)) other(keyword);
    }
    unit_write(iout, " END OF DISCRETIZATION OPTIONS");
  } else {
    unit_write(iout, " NO OPTION BLOCK DETECTED.");
  }
  // LENUNI was set to 0 before the block was opened, so this note covers a missing block as well
  // as a block without LENGTH_UNITS.
  if (*dis.lenuni == 0) unit_write(iout, " MODEL LENGTH UNIT IS UNDEFINED");
}

void grid_check_cellid_size(DisBaseType& dis, std::size_t size) {
  if (static_cast<int>(size) != *dis.ndim) {
    sim_store_error("Program error: nodeu_to_array size of array (" + itoa(static_cast<long long>(size)) +
                        ") is not equal to the discretization dimension (" + itoa(*dis.ndim) + ")",
                    true);
  }
}

bool grid_read_cellid(int& lloc, int& istart, int& istop, int in, int iout, std::string& line, bool flag_string,
                      std::span<int> ids) {
  double rv = 0.0;
  // Probes the first word with copies of the position, so that lloc stays at the start of the word
  // whether it turns out to be a name or a number.
  if (flag_string) {
    int l = lloc, ws = 0, we = 0, iv = 0;
    io_read_word(line, l, ws, we, WORD_TEXT, iv, rv, iout, in);
    // Word positions count from 1 and include both ends: ws = 5 and we = 7 become substr(4, 3). An
    // end before the start means no word was found.
    const std::string word =
        we >= ws ? line.substr(static_cast<std::size_t>(ws - 1), static_cast<std::size_t>(we - ws + 1)) : "";
    if (!io_convert_integer(word, iv)) {
      istart = ws;
      istop = we;
      return false;
    }
  }
  // Reads from the original lloc, so a first word already probed is read again as an integer.
  // Afterwards lloc is past the last integer, and istart and istop mark that integer.
  for (int& id : ids) io_read_word(line, lloc, istart, istop, WORD_INTEGER, id, rv, iout, in);
  return true;
}

void grid_cellid_outside(int nodeu, int in, std::string_view source, std::string_view line, bool index_reported) {
  // One message per fault: an index outside its range has said so already, and the unit error
  // names the file.
  if (!index_reported) sim_store_error(" Node number in list is outside of the grid " + itoa(nodeu));
  sim_store_error(std::string(source) + trim(line));
  sim_store_error_unit(in);
  util_stop_with_code(2);  // not reached: the unit error ends the run
}

namespace {

// The smallest and largest x and y of a set of points, the first point setting all four.
struct Extent {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  // Without this flag the initial zeros would count as a point: x values 100 and 250 would give a
  // minimum of 0.
  bool any = false;
  void add(double x, double y) {
    if (!any) {
      xmin = xmax = x;
      ymin = ymax = y;
      any = true;
      return;
    }
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  void echo(int iout, std::string_view what) const {
    unit_write(iout, "   MINIMUM X " + std::string(what) + " = " + grid_g24(xmin));
    unit_write(iout, "   MAXIMUM X " + std::string(what) + " = " + grid_g24(xmax));
    unit_write(iout, "   MINIMUM Y " + std::string(what) + " = " + grid_g24(ymin));
    unit_write(iout, "   MAXIMUM Y " + std::string(what) + " = " + grid_g24(ymax));
  }
};

// Opens the block `name` of the grid's geometry, which must be there (else the run ends with
// not_found naming the file), and echoes its start.
void open_geometry_block(BlockParserType& parser, int iout, std::string_view name, std::string_view not_found) {
  if (!parser.parser_open_block(name, true, true)) {
    parser.parser_fail_missing_block(not_found);
  }
  unit_write(iout, "");
  unit_write(iout, " PROCESSING " + std::string(name));
}

// Moves to row i of a geometry block of `count` rows and reads its number, which must be i
// (rows are numbered in order; `what` names them in the error). A block that ends before row i
// says how many rows it has and how many the dimension `count_name` asks for.
void read_row_number(BlockParserType& parser, int i, std::string_view what, std::string_view count_name, int count) {
  // Row i is the one being looked for, so i - 1 rows were read: a block that ends after row 3 of 5
  // fails at i = 4 and reports 3 against 5.
  if (!parser.parser_next_line()) parser.parser_fail_short_block(i - 1, count_name, count);
  const int number = parser.parser_get_integer();
  if (number != i) {
    sim_store_error("ERROR. " + std::string(what) + " NUMBER NOT CONSECUTIVE.  LOOKING FOR " + itoa(i) + " BUT FOUND " +
                    itoa(number));
    parser.parser_store_error_unit();
  }
}

}  // namespace

void grid_read_vertices(DisBaseType& dis, int nvert, const Array2<double>& vertices, std::string_view not_found) {
  BlockParserType& parser = dis.parser;
  const int iout = *dis.iout;
  open_geometry_block(parser, iout, "VERTICES", not_found);
  Extent ext;
  for (int i = 1; i <= nvert; ++i) {
    read_row_number(parser, i, "VERTEX", "NVERT", nvert);
    vertices(1, i) = parser.parser_get_double();
    vertices(2, i) = parser.parser_get_double();
    ext.add(vertices(1, i), vertices(2, i));
  }
  parser.parser_terminate_block();
  unit_write(iout, "   SUCCESSFULLY READ " + itoa(nvert) + " (X,Y) COORDINATES");
  ext.echo(iout, "COORDINATE");
  unit_write(iout, " END PROCESSING VERTICES");
}

void grid_read_cell2d(DisBaseType& dis, int ncells, std::string_view count_name, int nvert,
                      const Array2<double>& cellxy, Array1<int>& iavert, Array1<int>& javert) {
  BlockParserType& parser = dis.parser;
  const int iout = *dis.iout;
  open_geometry_block(parser, iout, "CELL2D", "Required CELL2D block not found.");
  // The vertex lists are gathered end to end in numbers, with starts holding the 1-based position
  // where each cell's list begins and one closing entry. Cells of 4 and 3 vertices give starts 1,
  // 5, 8.
  std::vector<int> starts{1}, numbers;
  Extent ext;
  int maxvert = 0, maxvertcell = 0;
  for (int i = 1; i <= ncells; ++i) {
    read_row_number(parser, i, "CELL", count_name, ncells);
    cellxy(1, i) = parser.parser_get_double();
    cellxy(2, i) = parser.parser_get_double();
    const int ncvert = parser.parser_get_integer();
    // The strict comparison keeps the first cell that has the largest count; if no cell lists a
    // vertex, both values stay 0.
    if (ncvert > maxvert) {
      maxvert = ncvert;
      maxvertcell = i;
    }
    for (int v = 1; v <= ncvert; ++v) numbers.push_back(parser.parser_get_integer());
    starts.push_back(static_cast<int>(numbers.size()) + 1);
    ext.add(cellxy(1, i), cellxy(2, i));
  }
  parser.parser_terminate_block();
  // Vertex numbers are checked only here, after the whole block is read, so that one run reports
  // the bad numbers of all cells.
  grid_build_rings(dis, ncells, nvert, starts, numbers, iavert, javert);
  // The arrays are registered even when a vertex number is bad, so the run has to stop here before
  // anything uses them. The count covers errors stored earlier as well.
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  unit_write(iout, "   SUCCESSFULLY READ " + itoa(ncells) + " CELL2D INFORMATION ENTRIES");
  ext.echo(iout, "CELL CENTER");
  unit_write(iout, "   MAXIMUM NUMBER OF CELL2D VERTICES IS " + itoa(maxvert) + " FOR CELL " + itoa(maxvertcell));
  unit_write(iout, " END PROCESSING VERTICES");
}

// Builds the rings in local vectors first, because the length of JAVERT is known only once every
// list has been closed. Lists 5, 6, 7, 8 and 6, 9, 7 become JAVERT 5, 6, 7, 8, 5, 6, 9, 7, 6 with
// IAVERT 1, 6, 10.
void grid_build_rings(DisBaseType& dis, int ncells, int nvert, std::span<const int> starts,
                      std::span<const int> numbers, Array1<int>& iavert, Array1<int>& javert) {
  std::vector<int> ia{1}, ja;
  // Closing adds at most one entry a cell, and starts has one entry more than there are cells, so
  // this bound suffices.
  ja.reserve(numbers.size() + starts.size());
  for (int j = 1; j <= ncells; ++j) {
    // Turns 1-based starts into a half-open 0-based range: starts 1, 5, 8 give cell 2 the
    // positions 4 up to but not including 7.
    const auto first = static_cast<std::size_t>(starts[static_cast<std::size_t>(j - 1)] - 1);
    const auto last = static_cast<std::size_t>(starts[static_cast<std::size_t>(j)] - 1);
    // A start below 1 wraps to a huge unsigned value in the cast, so these two comparisons catch
    // it along with decreasing starts and lists that run past the end.
    if (first > last || last > numbers.size()) {
      sim_store_error("Program error: the vertex list of cell2d " + itoa(j) + " lies outside the list of vertices.",
                      true);
    }
    for (std::size_t p = first; p < last; ++p) {
      const int iv = numbers[p];
      // Areas, connections and the binary grid file read the coordinates of every ring entry.
      if (iv < 1 || iv > nvert) {
        sim_store_error("ERROR. CELL2D " + itoa(j) + " HAS VERTEX NUMBER " + itoa(iv) +
                        ", WHICH IS NOT BETWEEN 1 AND NVERT = " + itoa(nvert) + ".");
      }
      ja.push_back(iv);
    }
    // A list whose last number already repeats the first is left as given, so no ring is closed
    // twice. Empty lists and single vertices stay as they are.
    if (last - first >= 2 && numbers[last - 1] != numbers[first]) ja.push_back(numbers[first]);
    ia.push_back(static_cast<int>(ja.size()) + 1);
  }
  // The registered arrays must have their final sizes before the copies below write through
  // data().
  dis.dis_add_arrays({{iavert, "IAVERT", ncells + 1}, {javert, "JAVERT", static_cast<int>(ja.size())}});
  std::copy(ia.begin(), ia.end(), iavert.data());
  std::copy(ja.begin(), ja.end(), javert.data());
}

void grid_stop_input(DisBaseType& dis) {
  // A grid made from arrays has no file to name; the stored errors end the run alone.
  if (*dis.inunit > 0) {
    dis.parser.parser_store_error_unit();
  } else {
    sim_stop_with_error();
  }
  util_stop_with_code(2);  // not reached
}

}  // namespace qv
