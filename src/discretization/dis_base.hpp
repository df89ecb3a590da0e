#pragma once
// DisBaseType: the abstract grid every flow and transport model owns through one pointer. It
// numbers cells twice, user nodes (every cell of the input, 1..NODESUSER) and reduced nodes (the
// active cells, 1..NODES, what matrices and node lists use), converts cell ids between them,
// reads grid arrays and stress lists, answers geometry questions and hands arrays and flows to
// the binary writers in the grid's own shape. Reduced numbers returned by a conversion are
// positive for an active cell, 0 for a removed cell and -1 for a vertical pass-through cell.
//
// Owns (memory manager): under "<model>/DIS" the scalars INUNIT, IOUT, NODES, NODESUSER, NDIM,
// ICONDIR, WRITEGRB, XORIGIN, YORIGIN, ANGROT, NJA, NJAS, LENUNI and the arrays MSHAPE, TOP, BOT,
// AREA; under "<model>" the scratch buffers DBUFF and IBUFF (max(NODES, NODESUSER) each); the
// connection structure (ConnectionsType, "<model>/CON"). NODEREDUCED and NODEUSER are allocated
// by the concrete grid. Borrows nothing.
//
// Phases: created by a concrete grid's creator (dis_allocate_scalars); dis_df reads and
// finalises (concrete); dis_ac / dis_mc place the model's rows in the solution; dis_ar writes the
// binary grid file; dis_da releases. The members that lay values out over the grid (array input,
// records, cells per layer) take the layout from grid_shape(); with no layout, and in the members
// that only a concrete grid can answer, the base stops the run with a program error. Each grid
// overrides in the order below.
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "discretization/connections.hpp"
#include "timeseries/layer_grid.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/memory/owned_arrays.hpp"

namespace qv {

class SparseMatrix;
class TimeSeriesManagerType;
struct PrintLayout;

// How a grid lays out its user nodes, column fastest: NCOL x NROW x NLAY (structured),
// NCPL x 1 x NLAY (vertex), NODESUSER x 1 x 1 (unstructured). Records of node arrays and list
// headers carry it, layered array input reads NCOL x NROW values per layer, and NCOL x NROW
// are the cells of a layer.
struct GridShape {
  int ncol = 0;
  int nrow = 0;
  int nlay = 0;
};

// What a concrete grid tells the base at construction: its type word ("DIS", "DISV", "DISU")
// and whether its arrays may be read layer by layer.
struct GridKind {
  const char* dis_type = "";
  bool layered = false;
};

class DisBaseType : public LayerGrid {
 public:
  DisBaseType() = default;
  explicit DisBaseType(const GridKind& kind) : kind_(kind) {}
  virtual ~DisBaseType() = default;

  std::string mem_path;      // "<model>/DIS"
  std::string name_model;    // owning model
  int* inunit = nullptr;     // INUNIT: unit of the grid file, 0 when created from arrays
  int* iout = nullptr;       // IOUT: listing unit
  int* nodes = nullptr;      // NODES: reduced nodes
  int* nodesuser = nullptr;  // NODESUSER: user nodes
  int* nja = nullptr;        // NJA: connection entries, diagonals included
  int* njas = nullptr;       // NJAS: symmetric connections
  int* lenuni = nullptr;     // LENUNI: 0 undefined, 1 feet, 2 meters, 3 centimeters
  int* ndim = nullptr;       // NDIM: integers in a cell id
  int* icondir = nullptr;    // ICONDIR: 1 when connection directions can be given
  bool* writegrb = nullptr;  // WRITEGRB: write the binary grid file in dis_ar
  double* yorigin = nullptr;
  double* xorigin = nullptr;
  double* angrot = nullptr;
  Array1<int> mshape;   // NDIM: the shape cell ids are read in
  Array1<double> top;   // NODES
  Array1<double> bot;   // NODES
  Array1<double> area;  // NODES
  std::unique_ptr<ConnectionsType> con;
  BlockParserType parser;
  Array1<double> dbuff;     // max(NODES, NODESUSER), scratch over user nodes
  Array1<int> ibuff;        // max(NODES, NODESUSER), scratch over user nodes
  Array1<int> nodereduced;  // user -> reduced (0 removed, -1 pass-through)
  Array1<int> nodeuser;     // reduced -> user

  // Phases: define (read and finalise), add the rows to the solution's pattern, map them into
  // the solution's rows, allocate and read (the binary grid file), release.
  virtual void dis_df();
  // Adds every entry of the grid's rows (row n + moffset, column JA + moffset) to the pattern.
  virtual void dis_ac(int moffset, SparseMatrix& sparse);
  // idxglo(ii) = the position in the solution rows (iasln, jasln) of connection entry ii.
  virtual void dis_mc(int moffset, const Array1<int>& idxglo, const Array1<int>& iasln, const Array1<int>& jasln);
  // icelltype over reduced nodes; writes the binary grid file unless NOGRB.
  virtual void dis_ar(const Array1<int>& icelltype);
  // Releases the grid's own scalars (dis_add_scalars), the base's scalars, every array
  // registered through dis_add_arrays, and the connections.
  virtual void dis_da();
  // Registers arrays of the grid under its path, in the order given, each with its starting
  // value; dis_da releases them.
  void dis_add_arrays(const PackageArrays& arrays);

  // Node numbers. The reduced node of user node nodeu: the NODEREDUCED value when cells are
  // removed, nodeu itself otherwise; with icheck, a nodeu outside 1..NODESUSER is stored as an
  // error (not stopping) and gives 0.
  virtual int get_nodenumber_idx1(int nodeu, int icheck);
  virtual int get_nodenumber_idx2(int k, int j, int icheck);
  virtual int get_nodenumber_idx3(int k, int i, int j, int icheck);
  virtual int get_nodeuser(int noder);

  // Cell ids: the text and the NDIM integers of a user node. The text of a grid with a kind is
  // its integers in parentheses, separated by commas, e.g. "(1,2,3)".
  virtual void nodeu_to_string(int nodeu, std::string& str);
  virtual void nodeu_to_array(int nodeu, std::span<int> arr);
  // Reads NDIM integers from line at lloc and returns the user node (cellid_to_nodeu).
  // flag_string: a first word that is not an integer returns -2, lloc unmoved. allow_zero: an
  // all-zero id returns 0. A cell id outside the grid ends the run naming the file of `in`.
  virtual int nodeu_from_string(int& lloc, int& istart, int& istop, int in, int iout_in, std::string& line,
                                bool flag_string, bool allow_zero);
  // The same from a text that holds only the cell id.
  virtual int nodeu_from_cellid(std::string_view cellid, int inunit_in, int iout_in, bool flag_string, bool allow_zero);
  // The reduced node of the next cell id of line; below 1 outside the active domain (stored as
  // an error unless flag_string), -2 for a name when flag_string.
  virtual int dis_noder_from_string(int& lloc, int& istart, int& istop, int in, int iout_in, std::string& line,
                                    bool flag_string = false);
  virtual int dis_noder_from_cellid(std::string_view cellid, int inunit_in, int iout_in, bool flag_string = false,
                                    bool allow_zero = false);

  // Geometry. connection_normal: from the angle of the connection (ANGLEX, seen from the
  // lower-numbered cell) for a horizontal connection, straight up or down for a vertical one.
  virtual void connection_normal(int noden, int nodem, int ihc, double& xcomp, double& ycomp, double& zcomp, int ipos);
  virtual void connection_vector(int noden, int nodem, bool nozee, double satn, double satm, int ihc, double& xcomp,
                                 double& ycomp, double& zcomp, double& conlen);
  virtual void get_cellxy(int node, double& xcell, double& ycell);
  // The type word and the layering of the grid's kind; a grid without one stops with a program error.
  virtual void get_dis_type(std::string& dis_type);
  bool supports_layers() override;

  // Allocation, cells per layer (NCOL x NROW of the shape), volume, binary grid file.
  virtual void dis_allocate_scalars(std::string_view model_name);
  // Registers MSHAPE, TOP, BOT, AREA, the scratch buffers, NODEUSER (NODES) and NODEREDUCED
  // (NODESUSER), the two maps one element each without removed cells.
  virtual void dis_allocate_arrays();
  int get_ncpl() override;
  int layer_grid_ndim() const override { return *ndim; }
  int layer_grid_shape(int i) const override { return mshape(i); }
  // Water volume of reduced cell n at head x: (TOP - BOT) * saturation * AREA.
  virtual double get_cell_volume(int n, double x);
  // icelltype over user nodes.
  virtual void write_grb(const Array1<int>& icelltype);

  // Array and list input.
  // One array over the grid into a reduced-node array. The word after the array's name on line
  // is read; "LAYERED" on a grid of layers reads one record per layer of NCOL x NROW values,
  // anything else (or nothing) one record of all values. With removed cells every user cell is
  // read into the scratch buffer and the active ones are kept.
  virtual void read_int_array(std::string& line, int& lloc, int& istart, int& istop, int iout_in, int in,
                              const Array1<int>& iarray, std::string_view aname);
  virtual void read_dbl_array(std::string& line, int& lloc, int& istart, int& istop, int iout_in, int in,
                              const Array1<double>& darray, std::string_view aname);
  virtual void read_layer_array(const Array1<int>& nodelist, const Array2<double>& darray, int ncolbnd, int maxbnd,
                                int icolbnd, std::string_view aname, int inunit_in, int iout_in);
  // User-node array into reduced-node array; removed cells are not touched.
  virtual void fill_int_array(const Array1<int>& ibuff1, const Array1<int>& ibuff2);
  virtual void fill_dbl_array(const Array1<double>& buff1, const Array1<double>& buff2);
  // Reads the rows of a stress-period list (cell id, values, auxiliary values, boundary name),
  // resolves values given as names, applies the auxiliary multiplier (a number whose multiplier
  // follows a series becomes a product the series manager forms anew every step), echoes the
  // list when iprpak, and turns the user nodes of nodelist into reduced nodes; a row naming a
  // removed cell ends the run after all such rows are reported.
  virtual void read_list(int in, int iout_in, int iprpak, int& nlist, int inamedbound, int iauxmultcol,
                         const Array1<int>& nodelist, const Array2<double>& rlist, const Array2<double>& auxvar,
                         const Array1<std::string>& auxname, const Array1<std::string>& boundname,
                         std::string_view label, std::string_view pkgname, TimeSeriesManagerType* tsmanager, int iscloc,
                         std::optional<int> indxconvertflux = std::nullopt);

  // Records.
  // Prints (iprint != 0) and saves (idumflag > 0: one array record per layer; < 0: one budget
  // record on |idumflag|) a reduced-node array in the grid's shape; removed cells get dinact.
  virtual void record_array(const Array1<double>& darray, int iout_in, int iprint, int idumflag, std::string_view aname,
                            const PrintLayout& cdatafmp, int nvaluesp, int nwidthp, char editdesc, double dinact);
  // The "    FLOW-JA-FACE" budget record of a connection-face flow array.
  virtual void record_connection_array(const Array1<double>& flowja, int ibinun, int iout_in);
  virtual void noder_to_string(int noder, std::string& str);
  virtual void noder_to_array(int noder, std::span<int> arr);
  // The header of a budget list record, carrying the grid's shape.
  virtual void record_srcdst_list_header(std::string_view text, std::string_view textmodel,
                                         std::string_view textpackage, std::string_view dstmodel,
                                         std::string_view dstpackage, int naux, std::span<const std::string> auxtxt,
                                         int ibdchn, int nlist, int iout_in);
  // One list entry; a node is converted to its user number unless its flag is false.
  virtual void record_srcdst_list_entry(int ibdchn, int noder, int noder2, double q, int naux,
                                        std::span<const double> aux, bool olconv = true, bool olconv2 = true);

  // Node lists of layer numbers, the cell below, areas.
  virtual void nlarray_to_nodelist(const Array1<int>& nodelist, int maxbnd, int& nbound, std::string_view aname,
                                   int inunit_in, int iout_in);
  // Walks down from reduced node `node` through cells of ibound 0 (see the implementation).
  virtual void dis_first_active_below(int& node, const Array1<int>& ibound);
  double get_area(int node) override;

 protected:
  // Reads the word after a GRIDDATA tag: true when it is "LAYERED" (the array is then read one
  // record per layer), false when the values are one record of all cells.
  bool griddata_word_is_layered();
  // Registers the concrete grid's own integer scalars (its dimensions) under the grid's path,
  // each 0, in the order given; dis_da releases them.
  void dis_add_scalars(std::initializer_list<std::pair<int**, const char*>> scalars);
  // The grid's layout of its user nodes; the base has none.
  virtual std::optional<GridShape> grid_shape();
  // The user node of the NDIM integers of a cell id (not all zero when zero is allowed), each
  // integer outside the grid stored as an error; a result outside 1..NODESUSER ends the read
  // with the messages of a cell outside the grid. The base stops with a program error.
  virtual int cellid_to_nodeu(std::span<const int> ids);
  // The steps of read_layer_array and nlarray_to_nodelist that follow the read of one layer's
  // NCPL values (of cell c at c, DBUFF or IBUFF), on a grid of layers. Column icolbnd of darray
  // takes, for each node of nodelist in turn, the value of its column: the node is the first cell
  // of its column, from the top, that is not removed.
  void layer_values_to_list(const Array1<int>& nodelist, const Array2<double>& darray, int maxbnd, int icolbnd);
  // nodelist := the reduced node of the layer IBUFF gives each column (none where that cell is
  // removed), then zeros; nbound := their number. A layer outside 1..NLAY (invalid_layer with
  // the number) or more nodes than maxbnd (too_small, then the number needed) is an input error
  // of the file on inunit_in that ends the run.
  void layer_numbers_to_nodelist(const Array1<int>& nodelist, int maxbnd, int& nbound, int inunit_in,
                                 std::string_view invalid_layer, std::string_view too_small);
  // Writes " Cell is outside active grid domain: " and the cell id as an error (not stopping).
  void store_outside_domain(int nodeu);
  // Height of the middle of the saturated part of reduced cell n (sat 1: of the whole cell).
  double saturated_middle(int n, double sat);
  // For a vertical connection (ihc 0), straight up or down over the distance between the two
  // cells' middles: sets the results and returns true; false for any other connection.
  bool vertical_connection_vector(int noden, int nodem, int ihc, double& xcomp, double& ycomp, double& zcomp,
                                  double& conlen);

 private:
  std::optional<GridKind> kind_;
  std::vector<int**> own_scalars_;  // those of dis_add_scalars
  OwnedArrays own_arrays_;          // those of dis_add_arrays and the base's own
  // The cell id reader of nodeu_from_string and nodeu_from_cellid; `source` opens the message
  // that quotes line when the cell is outside the grid.
  int read_cellid(int& lloc, int& istart, int& istop, int in, int iout_in, std::string& line, bool flag_string,
                  bool allow_zero, std::string_view source);
  // read_int_array (iarray given) and read_dbl_array (darray given): the word, the layout and
  // the reduced numbering are shared; only the readers and the scratch buffer differ.
  void read_grid_array(const GridShape& shape, std::string& line, int& lloc, int& istart, int& istop, int iout_in,
                       int in, const Array1<int>* iarray, const Array1<double>* darray, std::string_view aname);
};

// The time state of the current step, read from the time discretization's registered scalars.
struct StepTimes {
  int kstp = 0;
  int kper = 0;
  double delt = 0.0;
  double pertim = 0.0;
  double totim = 0.0;
};
StepTimes dis_step_times();

}  // namespace qv
