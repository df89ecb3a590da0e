/*
 * Holds the behaviour that grid types share: their scalars and arrays, translation between user
 * and reduced node numbers, reading of cell ids, lists and arrays, and output of results. A grid
 * type extends the class with its shape, cell id conversion and geometry; base methods that depend
 * on these end the run with a program error if the type supplies none. Scalars come before arrays,
 * because NODES, NODESUSER and NDIM set the array sizes. Numbers are translated where NODES is
 * less than NODESUSER, and the buffers dbuff and ibuff carry user-cell values between steps, so
 * their contents last just until the next use.
 */
#include "discretization/dis_base.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <numeric>
#include <vector>

#include "discretization/grid_helpers.hpp"
#include "timeseries/time_series_link.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/array_readers.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/general.hpp"
#include "utilities/input_output.hpp"
#include "utilities/list_reader.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// Being marked as not returning lets the stubs below stand as the whole body of methods that have
// a return value.
[[noreturn]] void stop_program_error(std::string_view text) {
  sim_store_error(text, true);
  util_stop_with_code(2);  // not reached: a terminating error ends the run
}

[[noreturn]] void stub(std::string_view method) {
  stop_program_error("Program error: DisBaseType method " + std::string(method) + " not implemented.");
}

[[noreturn]] void stub_plain(std::string_view method) {
  stop_program_error("Program error: " + std::string(method) + " not implemented.");
}

[[noreturn]] void stub_override(std::string_view method) {
  stop_program_error("Programmer error: " + std::string(method) +
                     " needs to be overridden in any DIS type that extends DisBaseType");
}

// The word the parser marked in columns istart..istop, or "" when it marked none inside line.
std::string marked_word(const std::string& line, int istart, int istop) {
  // The columns count from 1 and both ends are included: 3 to 5 takes three characters from offset
  // 2. Marks outside the line give an empty word instead of an exception from substr.
  if (istart < 1 || istop < istart || static_cast<std::size_t>(istop) > line.size()) return "";
  return line.substr(static_cast<std::size_t>(istart - 1), static_cast<std::size_t>(istop - istart + 1));
}

}  // namespace

StepTimes dis_step_times() {
  // The variables are looked up by name on each call, so TDIS must have registered them before
  // anything is recorded.
  int* kstp = nullptr;
  int* kper = nullptr;
  double* delt = nullptr;
  double* pertim = nullptr;
  double* totim = nullptr;
  mem_setptr(kstp, "KSTP", "TDIS");
  mem_setptr(kper, "KPER", "TDIS");
  mem_setptr(delt, "DELT", "TDIS");
  mem_setptr(pertim, "PERTIM", "TDIS");
  mem_setptr(totim, "TOTIM", "TDIS");
  return StepTimes{*kstp, *kper, *delt, *pertim, *totim};
}

// ---------------------------------------------------------------------------------------------
// Phases.

void DisBaseType::dis_df() {
  stub("dis_df");
}

void DisBaseType::dis_ac(int moffset, SparseMatrix& sparse) {
  const Array1<int>& ia = con->ia;
  const Array1<int>& ja = con->ja;
  // A pattern that started from these rows holds every one of their entries already.
  if (moffset == 0 && sparse.sparse_holds_rows(ia.data(), ja.data())) return;
  for (int n = 1; n <= *nodes; ++n) {
    // Model numbering becomes solution numbering by adding the offset to both row and column: with
    // offset 100, a connection from cell 3 to cell 4 is entered as (103, 104).
    for (int ii = ia(n); ii < ia(n + 1); ++ii) sparse.sparse_addconnection(n + moffset, ja(ii) + moffset, 1);
  }
}

// Finds, for each connection of the grid, the position of its coefficient in the solution matrix,
// and stores it in idxglo. The pattern of the matrix must be complete by then, including the
// entries added by dis_ac.
void DisBaseType::dis_mc(int moffset, const Array1<int>& idxglo, const Array1<int>& iasln, const Array1<int>& jasln) {
  const Array1<int>& ia = con->ia;
  const Array1<int>& ja = con->ja;
  mem_populate(idxglo);  // written in full below
  // Comparing the data pointers tells whether the solution uses the same arrays, not merely equal
  // ones, and spares the search below.
  if (moffset == 0 && iasln.data() == ia.data() && jasln.data() == ja.data()) {
    // The solution reads these very rows (shared only where no row repeats a column), so each
    // connection is at its own position.
    assert(idxglo.size() >= *con->nja);
    std::iota(idxglo.data(), idxglo.data() + *con->nja, 1);
    return;
  }
  int unmatched = 0;
  for (int n = 1; n <= *nodes; ++n) {
    const int row = n + moffset;
    for (int ii = ia(n); ii < ia(n + 1); ++ii) {
      const int col = ja(ii) + moffset;
      // Positions count from 1, so 0 can stand for a connection that has not been found.
      idxglo(ii) = 0;
      // The row is searched from its start and the first match is taken; the columns need not be
      // sorted.
      for (int k = iasln(row); k < iasln(row + 1); ++k) {
        if (jasln(k) == col) {
          idxglo(ii) = k;
          break;
        }
      }
      if (idxglo(ii) == 0) {
        ++unmatched;
        sim_store_error("Program error: connection " + itoa(ii) + " of model " + trim(name_model) + " (row " +
                        itoa(row) + ", column " + itoa(col) + ") is not in the solution matrix.");
      }
    }
  }
  // A coefficient must never be added at an arbitrary position of the matrix.
  if (unmatched > 0) sim_store_error("Program error: " + itoa(unmatched) + " connections could not be mapped.", true);
}

void DisBaseType::dis_ar(const Array1<int>& icelltype) {
  // The user cells' types serve the grid file alone.
  if (!*writegrb) return;
  // Types arrive by reduced node but are written for the user grid, where a removed cell gets 0.
  // With 4 user cells of which the second is removed, types 1, 1, 0 become 1, 0, 1, 0.
  std::vector<int> ictu(static_cast<std::size_t>(*nodesuser));
  for (int u = 1; u <= *nodesuser; ++u) {
    const int r = get_nodenumber_idx1(u, 0);
    ictu[static_cast<std::size_t>(u - 1)] = r < 1 ? 0 : icelltype(r);
  }
  write_grb(Array1<int>(ictu.data(), *nodesuser));
}

void DisBaseType::dis_da() {
  // The path is set by dis_allocate_scalars and cleared at the end here, so a second call, or one
  // on a grid that was never set up, does nothing.
  if (mem_path.empty()) return;  // never allocated
  // These are the scalars a grid type added through dis_add_scalars, so the type needs no release
  // code for them.
  for (int** p : own_scalars_) mem_deallocate(*p);
  own_scalars_.clear();
  mem_deallocate(inunit);
  mem_deallocate(iout);
  mem_deallocate(nodes);
  mem_deallocate(nodesuser);
  mem_deallocate(ndim);
  mem_deallocate(icondir);
  mem_deallocate(writegrb);
  mem_deallocate(xorigin);
  mem_deallocate(yorigin);
  mem_deallocate(angrot);
  mem_deallocate(nja);
  mem_deallocate(njas);
  mem_deallocate(lenuni);
  own_arrays_.release();
  // The connections hold allocations of their own, which con_da releases before the object itself
  // is destroyed.
  if (con) {
    con->con_da();
    con.reset();
  }
  mem_path.clear();
}

// ---------------------------------------------------------------------------------------------
// Node numbers and cell ids.

int DisBaseType::get_nodenumber_idx1(int nodeu, int icheck) {
  // Range checking is optional. With icheck 0 the caller must pass a node from 1 to NODESUSER,
  // because the lookup below indexes with it directly.
  if (icheck != 0 && (nodeu < 1 || nodeu > *nodesuser)) {
    sim_store_error("Nodenumber less than 1 or greater than nodes:" + fmt_i(nodeu, 10));
    return 0;
  }
  // NODEREDUCED has its full size just when cells were removed; otherwise it holds a single entry
  // and the two numberings are the same.
  return *nodes < *nodesuser ? nodereduced(nodeu) : nodeu;
}
int DisBaseType::get_nodenumber_idx2(int, int, int) {
  stub_plain("get_nodenumber_idx2");
}
int DisBaseType::get_nodenumber_idx3(int, int, int, int) {
  stub_plain("get_nodenumber_idx3");
}

int DisBaseType::get_nodeuser(int noder) {
  // The inverse lookup, under the same condition: without removed cells NODEUSER has one entry and
  // must not be indexed by node.
  return *nodes < *nodesuser ? nodeuser(noder) : noder;
}

void DisBaseType::nodeu_to_string(int nodeu, std::string& str) {
  if (!kind_) stub("nodeu_to_string");
  // The cell id of nodeu_to_array in parentheses, its integers separated by commas.
  std::array<int, 3> ids{};
  // The grid type's nodeu_to_array fills as many integers as NDIM says. For layer 2, row 3, column
  // 4 the text becomes (2,3,4).
  const std::span<int> id(ids.data(), static_cast<std::size_t>(std::clamp(*ndim, 1, 3)));
  nodeu_to_array(nodeu, id);
  str = "(";
  for (std::size_t i = 0; i < id.size(); ++i) str += (i > 0 ? "," : "") + itoa(id[i]);
  str += ")";
}
void DisBaseType::nodeu_to_array(int, std::span<int>) {
  stub("nodeu_to_array");
}
int DisBaseType::nodeu_from_string(int& lloc, int& istart, int& istop, int in, int iout_in, std::string& line,
                                   bool flag_string, bool allow_zero) {
  return read_cellid(lloc, istart, istop, in, iout_in, line, flag_string, allow_zero,
                     "Cell number cannot be determined in line: ");
}

int DisBaseType::nodeu_from_cellid(std::string_view cellid, int inunit_in, int iout_in, bool flag_string,
                                   bool allow_zero) {
  // The text is copied because the reader takes a line it can change, and a blank is added so that
  // the last word has a separator after it.
  std::string line = std::string(cellid) + " ";
  int lloc = 1, istart = 0, istop = 0;
  return read_cellid(lloc, istart, istop, inunit_in, iout_in, line, flag_string, allow_zero,
                     "Cell number cannot be determined in cellid: ");
}

// Reads one cell id of NDIM integers and returns its user node. The other results are -2 when the
// reader finds no numeric id, and 0 when zeros are allowed and all the integers are 0, so callers
// must test for a number below 1 before indexing.
int DisBaseType::read_cellid(int& lloc, int& istart, int& istop, int in, int iout_in, std::string& line,
                             bool flag_string, bool allow_zero, std::string_view source) {
  std::array<int, 3> buffer{};
  // The buffer has room for three integers, so a larger NDIM would make the span run past it.
  if (*ndim < 1 || *ndim > static_cast<int>(buffer.size())) {
    stop_program_error("Program error: a cell id of " + itoa(*ndim) + " integers cannot be read.");
  }
  const std::span<int> ids(buffer.data(), static_cast<std::size_t>(*ndim));
  if (!grid_read_cellid(lloc, istart, istop, in, iout_in, line, flag_string, ids)) return -2;
  // The zero test comes before the conversion, since cellid_to_nodeu would treat an index of 0 as
  // outside the grid.
  if (allow_zero && std::all_of(ids.begin(), ids.end(), [](int id) { return id == 0; })) return 0;
  // A rise in the error count shows that the conversion has already named the bad index; that fact
  // is handed to grid_cellid_outside with the node.
  const int errors_before = sim_count_errors();
  const int nodeu = cellid_to_nodeu(ids);
  if (nodeu < 1 || nodeu > *nodesuser) grid_cellid_outside(nodeu, in, source, line, sim_count_errors() > errors_before);
  return nodeu;
}

int DisBaseType::cellid_to_nodeu(std::span<const int>) {
  stub("cellid_to_nodeu");
}

double DisBaseType::saturated_middle(int n, double sat) {
  // Height of the middle of the saturated part, measured up from the bottom. With bottom 10, top
  // 20 and saturation 0.5 it is 12.5; at full saturation it is the cell centre, 15.
  return bot(n) + 0.5 * sat * (top(n) - bot(n));
}

bool DisBaseType::vertical_connection_vector(int noden, int nodem, int ihc, double& xcomp, double& ycomp, double& zcomp,
                                             double& conlen) {
  // False tells the caller that the connection is horizontal and that the outputs were left
  // untouched.
  if (ihc != 0) return false;
  xcomp = ycomp = 0.0;
  zcomp = nodem < noden ? 1.0 : -1.0;
  // The length is taken between cell centres at full saturation, whatever the saturation is. Cells
  // from 10 to 20 and from 0 to 10 have centres 15 and 5, so the length is 10.
  conlen = std::fabs(saturated_middle(nodem, 1.0) - saturated_middle(noden, 1.0));
  return true;
}

void DisBaseType::store_outside_domain(int nodeu) {
  std::string cellid;
  nodeu_to_string(nodeu, cellid);
  sim_store_error(" Cell is outside active grid domain: " + trim(cellid));
}

int DisBaseType::dis_noder_from_string(int& lloc, int& istart, int& istop, int in, int iout_in, std::string& line,
                                       bool flag_string) {
  const int nodeu = nodeu_from_string(lloc, istart, istop, in, iout_in, line, flag_string, false);
  // Codes of 0 and below pass through unchanged, as they are not nodes to look up. A valid user
  // node whose cell was removed also ends below 1, and it is reported unless flag_string leaves
  // that to the caller.
  const int noder = nodeu > 0 ? get_nodenumber_idx1(nodeu, 0) : nodeu;
  if (noder < 1 && !flag_string) store_outside_domain(nodeu);
  return noder;
}

int DisBaseType::dis_noder_from_cellid(std::string_view cellid, int inunit_in, int iout_in, bool flag_string,
                                       bool allow_zero) {
  const int nodeu = nodeu_from_cellid(cellid, inunit_in, iout_in, flag_string, allow_zero);
  const int noder = nodeu > 0 ? get_nodenumber_idx1(nodeu, 0) : nodeu;
  if (noder < 1 && !flag_string) store_outside_domain(nodeu);
  return noder;
}

// ---------------------------------------------------------------------------------------------
// Geometry.

void DisBaseType::connection_normal(int noden, int nodem, int ihc, double& xcomp, double& ycomp, double& zcomp,
                                    int ipos) {
  if (ihc == 0) {
    xcomp = ycomp = 0.0;
    zcomp = nodem < noden ? 1.0 : -1.0;
    return;
  }
  // One angle is kept for the pair of cells, reached through jas from either direction.
  const double angle = con->anglex(con->jas(ipos));
  // The stored angle is taken as seen from the lower-numbered cell, so the normal is reversed when
  // the neighbour has the lower number. An angle of 0 gives (1, 0, 0) one way and (-1, 0, 0) the
  // other.
  const double s = nodem < noden ? -1.0 : 1.0;
  xcomp = s * std::cos(angle);
  ycomp = s * std::sin(angle);
  zcomp = 0.0;
}
void DisBaseType::connection_vector(int, int, bool, double, double, int, double&, double&, double&, double&) {
  stub_plain("connection_vector");
}
void DisBaseType::get_cellxy(int, double& xcell, double& ycell) {
  xcell = -999999.0;
  ycell = -999999.0;
  stub_plain("get_cellxy");
}
void DisBaseType::get_dis_type(std::string& dis_type) {
  if (kind_) {
    dis_type = kind_->dis_type;
    return;
  }
  dis_type = "Not implemented";
  stub_plain("get_dis_type");
}
bool DisBaseType::supports_layers() {
  if (kind_) return kind_->layered;
  stub("supports_layers");
}

// ---------------------------------------------------------------------------------------------
// Allocation, sizes, volume.

void DisBaseType::dis_allocate_scalars(std::string_view model_name) {
  // The path comes first, as each allocation below registers under it; it also marks the grid as
  // set up for dis_da.
  mem_path = create_mem_path(model_name, "DIS");
  name_model = std::string(model_name);
  mem_allocate(inunit, "INUNIT", mem_path);
  mem_allocate(iout, "IOUT", mem_path);
  mem_allocate(nodes, "NODES", mem_path);
  mem_allocate(nodesuser, "NODESUSER", mem_path);
  mem_allocate(ndim, "NDIM", mem_path);
  mem_allocate(icondir, "ICONDIR", mem_path);
  mem_allocate(writegrb, "WRITEGRB", mem_path);
  mem_allocate(xorigin, "XORIGIN", mem_path);
  mem_allocate(yorigin, "YORIGIN", mem_path);
  mem_allocate(angrot, "ANGROT", mem_path);
  mem_allocate(nja, "NJA", mem_path);
  mem_allocate(njas, "NJAS", mem_path);
  mem_allocate(lenuni, "LENUNI", mem_path);
  *inunit = 0;
  *iout = 0;
  *nodes = 0;
  *nodesuser = 0;
  *ndim = 1;
  *icondir = 1;
  *writegrb = true;
  *xorigin = 0.0;
  *yorigin = 0.0;
  *angrot = 0.0;
  *nja = 0;
  *njas = 0;
  *lenuni = 0;
}

void DisBaseType::dis_add_scalars(std::initializer_list<std::pair<int**, const char*>> scalars) {
  for (const auto& [p, name] : scalars) {
    mem_allocate(*p, name, mem_path);
    **p = 0;
    // The list keeps the address of the member pointer, not its value, so that dis_da can release
    // through it. The grid object must therefore stay where it is in memory.
    own_scalars_.push_back(p);
  }
}

void DisBaseType::dis_allocate_arrays() {
  // The buffers must hold a value for every user cell when cells were removed, and for every node
  // otherwise.
  const int isize = std::max(*nodes, *nodesuser);
  // NODES and NDIM must be final at this point. A type with more than one cell index replaces the
  // first entry of MSHAPE and fills the rest after this method returns.
  dis_add_arrays({{mshape, "MSHAPE", *ndim}, {top, "TOP", *nodes}, {bot, "BOT", *nodes}, {area, "AREA", *nodes}});
  mshape(1) = *nodes;
  // The scratch buffers are the model's.
  own_arrays_.add({{dbuff, "DBUFF", isize}, {ibuff, "IBUFF", isize}}, name_model);
  const bool reduced = *nodes < *nodesuser;
  // Without removed cells the two numberings agree and one entry each is enough. Code that indexes
  // these arrays must first test that NODES is less than NODESUSER.
  dis_add_arrays(
      {{nodeuser, "NODEUSER", reduced ? *nodes : 1}, {nodereduced, "NODEREDUCED", reduced ? *nodesuser : 1}});
}

void DisBaseType::dis_add_arrays(const PackageArrays& arrays) {
  own_arrays_.add(arrays, mem_path);
}

int DisBaseType::get_ncpl() {
  const std::optional<GridShape> shape = grid_shape();
  if (!shape) stub("get_ncpl");
  return shape->ncol * shape->nrow;
}

std::optional<GridShape> DisBaseType::grid_shape() {
  return std::nullopt;
}

double DisBaseType::get_cell_volume(int n, double x) {
  const double sat = smooth_sat_quad(top(n), bot(n), x);
  // Thickness times saturated fraction times plan area: a cell 10 thick and half saturated over an
  // area of 100 holds 500.
  return (top(n) - bot(n)) * sat * area(n);
}

void DisBaseType::write_grb(const Array1<int>&) {
  stub("write_grb");
}

// ---------------------------------------------------------------------------------------------
// Array and list input.

void DisBaseType::read_int_array(std::string& line, int& lloc, int& istart, int& istop, int iout_in, int in,
                                 const Array1<int>& iarray, std::string_view aname) {
  const std::optional<GridShape> shape = grid_shape();
  // The shape comes from the grid type; a type that gives none has to override this method or the
  // run ends.
  if (!shape) stub_override("read_int_array");
  read_grid_array(*shape, line, lloc, istart, istop, iout_in, in, &iarray, nullptr, aname);
}

void DisBaseType::read_dbl_array(std::string& line, int& lloc, int& istart, int& istop, int iout_in, int in,
                                 const Array1<double>& darray, std::string_view aname) {
  const std::optional<GridShape> shape = grid_shape();
  if (!shape) stub_override("read_dbl_array");
  read_grid_array(*shape, line, lloc, istart, istop, iout_in, in, nullptr, &darray, aname);
}

// Serves integers and doubles through one path: exactly one of iarray and darray is given and the
// other is null. The word after the array name decides between a layered read and a single record.
void DisBaseType::read_grid_array(const GridShape& shape, std::string& line, int& lloc, int& istart, int& istop,
                                  int iout_in, int in, const Array1<int>* iarray, const Array1<double>* darray,
                                  std::string_view aname) {
  int iv = 0;
  double rv = 0.0;
  io_read_word(line, lloc, istart, istop, WORD_UPPER, iv, rv, iout_in, in);
  // The type is asked about layers just when the word is LAYERED, because supports_layers ends the
  // run for a grid without a kind.
  const bool layered = marked_word(line, istart, istop) == "LAYERED" && supports_layers();
  const bool reduced = *nodes < *nodesuser;
  const int nval = reduced ? *nodesuser : *nodes;
  const auto [ncol, nrow, nlay] = shape;
  // With removed cells the values of all user cells go to the scratch buffer first.
  const Array1<int>& itarget = reduced || iarray == nullptr ? ibuff : *iarray;
  const Array1<double>& dtarget = reduced || darray == nullptr ? dbuff : *darray;
  if (iarray != nullptr && layered) {
    read_array_int2d(in, itarget, aname, *ndim, ncol, nrow, nlay, nval, iout_in, 1, nlay);
  } else if (iarray != nullptr) {
    read_array_int1d(in, itarget, aname, *ndim, nval, iout_in, 0);
  } else if (layered) {
    read_array_dbl_layered(in, dtarget, aname, *ndim, ncol, nrow, nlay, nval, iout_in, 1, nlay);
  } else {
    read_array_dbl1d(in, dtarget, aname, *ndim, nval, iout_in, 0);
  }
  // The values in the buffer are in user order and are packed into the caller's array, which has
  // room for the reduced nodes.
  if (reduced && iarray != nullptr) fill_int_array(ibuff, *iarray);
  if (reduced && darray != nullptr) fill_dbl_array(dbuff, *darray);
}

void DisBaseType::read_layer_array(const Array1<int>&, const Array2<double>&, int, int, int, std::string_view, int,
                                   int) {
  stub_override("read_layer_array");
}

void DisBaseType::fill_int_array(const Array1<int>& ibuff1, const Array1<int>& ibuff2) {
  for (int u = 1; u <= *nodesuser; ++u) {
    const int r = get_nodenumber_idx1(u, 0);
    // Values of removed cells are dropped. If user cell 2 of 3 is removed, 7, 8, 9 is stored as 7,
    // 9.
    if (r > 0) ibuff2(r) = ibuff1(u);
  }
}

void DisBaseType::fill_dbl_array(const Array1<double>& buff1, const Array1<double>& buff2) {
  for (int u = 1; u <= *nodesuser; ++u) {
    const int r = get_nodenumber_idx1(u, 0);
    if (r > 0) buff2(r) = buff1(u);
  }
}

// Reads a list of cells with their values and finishes it in a fixed order: text values are
// resolved, the multiplier is applied, the list is printed, and last the user nodes are replaced
// by reduced ones. Steps before the last rely on nodelist still holding user nodes, as area_of
// does when it translates them itself.
void DisBaseType::read_list(int in, int iout_in, int iprpak, int& nlist, int inamedbound, int iauxmultcol,
                            const Array1<int>& nodelist, const Array2<double>& rlist, const Array2<double>& auxvar,
                            const Array1<std::string>& auxname, const Array1<std::string>& boundname,
                            std::string_view label, std::string_view pkgname, TimeSeriesManagerType* tsmanager,
                            int iscloc, std::optional<int> indxconvertflux) {
  ListReaderType reader;
  reader.lstrd_read_list(in, iout_in, nlist, inamedbound, mshape, nodelist, rlist, auxvar, auxname, boundname, label);

  // Values given as text: numbers, or time-series names whose links get the row's boundary name
  // and, for the list's values, this list's multiplier and flux conversion. A text of row i and
  // column j goes to values(j, i); the link of a time series is returned, nullptr for a number.
  auto read_text = [&](const std::string& text, int i, int j, const Array2<double>& values, std::string_view kind) {
    TimeSeriesLinkType* link = nullptr;
    read_value_or_time_series(text, i, j, &values(j, i), pkgname, kind, tsmanager, iprpak, link);
    if (link != nullptr && reader.inamedbound == 1) link->bnd_name = ts_bound_name(boundname(i));
    return link;
  };
  // A removed cell has no area; its row ends the run below.
  auto area_of = [&](int i) {
    const int r = get_nodenumber_idx1(nodelist(i), 0);
    return r > 0 ? get_area(r) : 0.0;
  };
  // Per row: bit 1 where the multiplier follows a series, bit 2 where the value it scales does
  // too (its link then applies the multiplier itself). Empty unless a multiplier may be a name.
  std::vector<unsigned char> follows;
  // Rows count from 1, hence the extra entry. While the vector stays empty, mark does nothing and
  // the loop over it below does not run.
  if (iauxmultcol > 0 && reader.ntextaux > 0) follows.assign(static_cast<std::size_t>(std::max(nlist, 0)) + 1, 0);
  auto mark = [&](int i, unsigned char bit) {
    if (i >= 1 && i < static_cast<int>(follows.size())) follows[static_cast<std::size_t>(i)] |= bit;
  };
  for (int k = 1; k <= reader.ntextvalues; ++k) {
    const auto idx = static_cast<std::size_t>(k - 1);
    const int i = reader.textrow[idx];
    const int j = reader.textcol[idx];
    TimeSeriesLinkType* link = read_text(reader.textvalues[idx], i, j, rlist, "BND");
    if (link == nullptr) continue;
    if (iauxmultcol > 0 && j == iscloc) {
      // The link keeps a pointer to the multiplier, not its present value, so a multiplier that
      // itself follows a series is used with its new value. The auxiliary array must stay in place
      // as long as the link does.
      link->r_multiplier = &auxvar(iauxmultcol, i);
      mark(i, 2);
    }
    if (indxconvertflux && *indxconvertflux == j) {
      // Where the value is a flux per area, the link is given the cell's area to turn it into a
      // rate.
      link->convert_flux = true;
      link->cf_multiplier = area_of(i);
    }
  }
  for (int k = 1; k <= reader.ntextaux; ++k) {
    const auto idx = static_cast<std::size_t>(k - 1);
    const int i = reader.textauxrow[idx];
    const int j = reader.textauxcol[idx];
    // Auxiliary values are linked after the list values, and the multiplier is applied after both,
    // so the product below starts from resolved numbers.
    TimeSeriesLinkType* link = read_text(reader.textauxvalues[idx], i, j, auxvar, "AUX");
    if (link != nullptr && j == iauxmultcol) mark(i, 1);
  }

  if (iauxmultcol > 0) {
    // A number times a multiplier that follows a series is formed again at every step, once
    // the multiplier has that step's value; here it takes the multiplier's value of now.
    for (int l = 1; l <= static_cast<int>(follows.size()) - 1; ++l) {
      // Exactly 1 means a plain number with a multiplier from a series. With 2 or 3 the value has
      // a link of its own that applies the multiplier, and a second product would apply it twice.
      if (follows[static_cast<std::size_t>(l)] != 1 || tsmanager == nullptr) continue;
      std::optional<double> cf;
      if (indxconvertflux && *indxconvertflux == iscloc) cf = area_of(l);
      // The plain number is passed before the loop below multiplies it, so later products start
      // from the value as given. For 5 with a multiplier of 2 now and 3 later, the results are 10
      // and 15, not 30.
      tsmanager->tsmgr_add_product(pkgname, &rlist(iscloc, l), rlist(iscloc, l), &auxvar(iauxmultcol, l), cf);
    }
    for (int l = 1; l <= nlist; ++l) rlist(iscloc, l) *= auxvar(iauxmultcol, l);
  }

  // Printing comes before the renumbering, while the list still names cells by user node.
  if (iprpak != 0) reader.lstrd_write_list();

  if (*nodes < *nodesuser) {
    for (int l = 1; l <= nlist; ++l) {
      const int r = get_nodenumber_idx1(nodelist(l), 0);
      // A removed cell is reported with its user number, so the message has to be formed before
      // the entry is overwritten.
      if (r < 1) store_outside_domain(nodelist(l));
      nodelist(l) = r;
    }
    // The count covers every error stored so far, so errors from reading the list also end the run
    // here.
    const int nerr = sim_count_errors();
    if (nerr > 0) {
      sim_store_error(itoa(nerr) + " errors encountered.");
      sim_store_error_unit(in);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Records.

void DisBaseType::record_array(const Array1<double>& darray, int iout_in, int iprint, int idumflag,
                               std::string_view aname, const PrintLayout& cdatafmp, int nvaluesp, int nwidthp,
                               char editdesc, double dinact) {
  const std::optional<GridShape> shape = grid_shape();
  if (!shape) stub_override("record_array");
  const auto [ncol, nrow, nlay] = *shape;
  const StepTimes t = dis_step_times();
  const double* values = darray.data();
  if (*nodes < *nodesuser) {
    for (int u = 1; u <= *nodesuser; ++u) {
      const int r = get_nodenumber_idx1(u, 0);
      // Printed and saved arrays cover the whole user grid; removed cells get dinact in place of a
      // result. This overwrites dbuff, so darray must not be that buffer when cells were removed.
      dbuff(u) = r >= 1 ? darray(r) : dinact;
    }
    values = dbuff.data();
  }
  const auto ncpl = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
  // A view on one layer without copying. With 10 columns and 5 rows, layer 3 starts at offset 100
  // and has 50 values.
  auto layer = [&](int k) { return std::span<const double>(values + ncpl * static_cast<std::size_t>(k - 1), ncpl); };
  if (iprint != 0) {
    for (int k = 1; k <= nlay; ++k) {
      io_write_layer_array(ncol, nrow, t.kstp, t.kper, k, iout_in, layer(k), aname, cdatafmp, nvaluesp, nwidthp,
                           editdesc);
    }
  }
  // The sign of idumflag chooses the format: a positive unit gets one record for each layer, a
  // negative one gets a single budget record on the unit of the opposite sign, and 0 saves
  // nothing.
  if (idumflag > 0) {
    unit_write(iout_in, " ");
    unit_write(iout_in, " " + trim(aname) + " WILL BE SAVED ON UNIT " + fmt_i(idumflag, 4) + " AT END OF TIME STEP" +
                            fmt_i(t.kstp, 5) + ", STRESS PERIOD " + fmt_i(t.kper, 4));
    for (int k = 1; k <= nlay; ++k) {
      io_write_binary_array(layer(k), aname, t.kstp, t.kper, t.pertim, t.totim, ncol, nrow, k, idumflag);
    }
  } else if (idumflag < 0) {
    io_write_budget_array(t.kstp, t.kper, aname, -idumflag,
                          std::span<const double>(values, static_cast<std::size_t>(*nodesuser)), ncol, nrow, nlay,
                          iout_in, t.delt, t.pertim, t.totim);
  }
}

void DisBaseType::record_connection_array(const Array1<double>& flowja, int ibinun, int iout_in) {
  const StepTimes t = dis_step_times();
  // Connections have no layers or rows, so the flows are written as one row as long as the array.
  io_write_budget_array(t.kstp, t.kper, "    FLOW-JA-FACE", ibinun,
                        std::span<const double>(flowja.data(), static_cast<std::size_t>(flowja.size())), flowja.size(),
                        1, 1, iout_in, t.delt, t.pertim, t.totim);
}

void DisBaseType::noder_to_string(int noder, std::string& str) {
  nodeu_to_string(get_nodeuser(noder), str);
}
void DisBaseType::noder_to_array(int noder, std::span<int> arr) {
  nodeu_to_array(get_nodeuser(noder), arr);
}

void DisBaseType::record_srcdst_list_header(std::string_view text, std::string_view textmodel,
                                            std::string_view textpackage, std::string_view dstmodel,
                                            std::string_view dstpackage, int naux, std::span<const std::string> auxtxt,
                                            int ibdchn, int nlist, int iout_in) {
  const std::optional<GridShape> shape = grid_shape();
  if (!shape) stub_override("record_srcdst_list_header");
  const StepTimes t = dis_step_times();
  io_write_budget_list_header(t.kstp, t.kper, text, textmodel, textpackage, dstmodel, dstpackage, ibdchn, naux, auxtxt,
                              shape->ncol, shape->nrow, shape->nlay, nlist, iout_in, t.delt, t.pertim, t.totim);
}

void DisBaseType::record_srcdst_list_entry(int ibdchn, int noder, int noder2, double q, int naux,
                                           std::span<const double> aux, bool olconv, bool olconv2) {
  // The two flags tell for either node whether it is a reduced number of this grid to be
  // translated. A node that belongs to something else is written as it came.
  const int nodeu = olconv ? get_nodeuser(noder) : noder;
  const int nodeu2 = olconv2 ? get_nodeuser(noder2) : noder2;
  io_write_budget_list_entry(ibdchn, nodeu, nodeu2, q, naux, aux);
}

// ---------------------------------------------------------------------------------------------
// Node lists, the cell below, areas.

void DisBaseType::nlarray_to_nodelist(const Array1<int>&, int, int&, std::string_view, int, int) {
  stub_override("nlarray_to_nodelist");
}

// Moves values given for plan cells, already in dbuff, to the list entries of the cells they
// belong to. One pass is enough because nodelist must be in plan-cell order, as
// layer_numbers_to_nodelist leaves it; in another order later entries would be missed.
void DisBaseType::layer_values_to_list(const Array1<int>& nodelist, const Array2<double>& darray, int maxbnd,
                                       int icolbnd) {
  const int ncpl = get_ncpl(), nlay = grid_shape()->nlay;
  int p = 1;
  for (int c = 1; c <= ncpl && p <= maxbnd; ++c) {
    for (int k = 1; k <= nlay; ++k) {
      // User node of plan cell c in layer k: with 12 cells a layer, cell 5 of layer 3 is node 29.
      const int r = get_nodenumber_idx1((k - 1) * ncpl + c, 0);
      // Removed cells can give 0, and unused entries at the end of nodelist are 0 as well, so
      // without the first test the two would match.
      if (r != 0 && r == nodelist(p)) {
        darray(icolbnd, p) = dbuff(c);
        ++p;
        break;
      }
    }
  }
}

void DisBaseType::layer_numbers_to_nodelist(const Array1<int>& nodelist, int maxbnd, int& nbound, int inunit_in,
                                            std::string_view invalid_layer, std::string_view too_small) {
  const int ncpl = get_ncpl(), nlay = grid_shape()->nlay;
  nbound = 0;
  for (int c = 1; c <= ncpl; ++c) {
    const int il = ibuff(c);
    // The layer numbers are input of the package file being read: its name ends the report.
    if (il < 1 || il > nlay) {
      sim_store_error(std::string(invalid_layer) + itoa(il));
      sim_store_error_unit(inunit_in);
    }
    const int r = get_nodenumber_idx1((il - 1) * ncpl + c, 0);
    if (r > 0) {
      ++nbound;
      // Counting goes on past the end of the list without writing, so that the message below can
      // give the size that is really needed.
      if (nbound <= maxbnd) nodelist(nbound) = r;
    }
  }
  if (nbound > maxbnd) {
    sim_store_error(too_small);
    sim_store_error("INCREASE MAXBOUND TO: " + itoa(nbound));
    sim_store_error_unit(inunit_in);
  }
  // Entries left from an earlier, longer list are cleared; layer_values_to_list relies on 0 for
  // unused places.
  for (int p = nbound + 1; p <= maxbnd; ++p) nodelist(p) = 0;
}

// Moves node down through vertical connections until it reaches a cell whose ibound is not 0. If
// the column ends first, node is left at the lowest cell reached, which may be inactive, so the
// caller has to check ibound itself.
void DisBaseType::dis_first_active_below(int& node, const Array1<int>& ibound) {
  const Array1<int>& ia = con->ia;
  const Array1<int>& ja = con->ja;
  const Array1<int>& jas = con->jas;
  const Array1<int>& ihc = con->ihc;
  for (;;) {
    int below = 0;
    // The first entry of a row is the cell itself and is skipped. A neighbour lies below when the
    // connection is vertical and its number is higher.
    for (int ii = ia(node) + 1; ii < ia(node + 1); ++ii) {
      const int m = ja(ii);
      if (m > node && ihc(jas(ii)) == 0) {
        below = m;
        break;
      }
    }
    if (below == 0) return;
    node = below;
    if (ibound(below) != 0) return;
  }
}

double DisBaseType::get_area(int node) {
  return area(node);
}

bool DisBaseType::griddata_word_is_layered() {
  std::string word;
  // Reading the word moves the parser on, so the answer must be used at once and not asked for
  // again for the same tag.
  parser.parser_get_string_caps(word);
  return word == "LAYERED";
}

}  // namespace qv
