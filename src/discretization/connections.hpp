#pragma once
// ConnectionsType: the cell-connection structure of one grid, in the grid's reduced numbering
// (active cells 1..NODES). Compressed rows IA/JA with each row's own cell first and its
// neighbours after it in increasing order; ISYM (position of the reverse entry) and JAS (number
// of the symmetric connection, 0 at the diagonal) per entry; IHC, CL1, CL2, HWVA and ANGLEX per
// symmetric connection; IAUSR/JAUSR, the same rows in user cell numbers; and MASK per entry.
//
// Owns (memory manager, path "<model>/CON"): the scalars NODES, NJA, NJAS, IANGLEX and the
// arrays IA, JA, ISYM, JAS, IHC, CL1, CL2, HWVA, ANGLEX, IAUSR, JAUSR, MASK. IAUSR/JAUSR alias
// IA/JA when every cell is active, and MASK aliases JA until con_set_mask first writes it; an
// alias is never freed.
//
// Phases: created empty by its grid, built once by exactly one builder (con_dis_connections,
// con_disv_connections, con_disu_connections) in the grid's finalisation, read-only afterwards
// except MASK, released by con_da. The structured and vertex builders let a grid whose
// connections equal those of a grid built before read that grid's arrays (see
// share_identical_arrays); their records then refer to the other grid's storage.
#include <string>
#include <string_view>

#include "utilities/block_parser.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv {

class DisvGeomType;
class SparseMatrix;

class ConnectionsType {
 public:
  std::string mem_path;    // "<model>/CON"
  std::string name_model;  // model that owns the grid
  int* nodes = nullptr;    // NODES: number of cells (reduced)
  int* nja = nullptr;      // NJA: entries of the rows, diagonal entries included
  int* njas = nullptr;     // NJAS: symmetric connections, (NJA - NODES) / 2
  int* ianglex = nullptr;  // IANGLEX: 1 when ANGLEX holds angles
  Array1<int> ia;          // NODES+1 row starts
  Array1<int> ja;          // NJA cells at the other end of each entry
  Array1<int> mask;        // NJA; an alias of ja until first set
  Array1<double> cl1;      // NJAS: centre of the lower-numbered cell to the face
  Array1<double> cl2;      // NJAS: centre of the higher-numbered cell to the face
  Array1<double> hwva;     // NJAS: face width (horizontal) or area (vertical)
  Array1<double> anglex;   // NJAS: angle of the face normal seen from the lower cell (radians);
                           // empty for a structured grid, whose normals follow from its rows
                           // and columns (IANGLEX 1: the angles are known)
  Array1<int> isym;        // NJA: position of the reverse entry
  Array1<int> jas;         // NJA: symmetric connection number, 0 at the diagonal
  Array1<int> ihc;         // NJAS: 0 vertical, 1 horizontal, 2 staggered horizontal
  Array1<int> iausr;       // NODESUSER+1 user row starts, or an alias of ia
  Array1<int> jausr;       // NJA user cells, or an alias of ja
  BlockParserType parser;  // own parser: con_read_connectivity and the stop of con_finalize

  // Releases every scalar and array (aliases are only detached).
  void con_da();
  // Stores the model name, builds the memory path and registers NODES, NJA, NJAS, IANGLEX (0).
  void con_allocate_scalars(std::string_view model_name);
  // Registers IA (NODES+1), JA, ISYM, JAS (NJA), HWVA, ANGLEX, IHC, CL1, CL2 (NJAS), IAUSR and
  // JAUSR (one entry each); MASK becomes an alias of JA. NODES, NJA and NJAS must be set.
  // Without `angles` ANGLEX is registered empty.
  void con_allocate_arrays(bool angles = true);
  // Checks IA/JA (diagonal first, sorted, symmetric), fills ISYM, JAS and the per-connection
  // arrays from per-entry input arrays of NJA values indexed like JA. Every error of a checking
  // step is stored, then the run stops.
  void con_finalize(const Array1<int>& ihc_in, const Array1<double>& cl12_in, const Array1<double>& hwva_in,
                    const Array1<double>& angldegx_in);
  // Reads a CONNECTIONDATA block (IAC, JA) with the object's own parser, which the caller has
  // initialised on the file. Fills IA, JA, ISYM and JAS only.
  void con_read_connectivity(std::string_view model_name, int nodes_in, int nja_in, int iout);
  // CL1 and CL2 of every connection n < m: half of length(n) and half of length(m).
  void con_set_cl_from_length(const Array1<double>& length);
  // The structured-grid builder: rows from layers, rows and columns (pass-through cells
  // skipped vertically), DELR/DELC lengths and widths, TOP/BOT half thicknesses; no ANGLEX
  // (nothing reads it: the grid gives its normals from rows and columns). nrsize is 0
  // when every cell is active (nodereduced and nodeuser are then not read), else NODES.
  void con_dis_connections(std::string_view model_name, int nodes_in, int ncol, int nrow, int nlay, int nrsize,
                           const Array1<double>& delr, const Array1<double>& delc, const Array1<double>& top,
                           const Array1<double>& bot, const Array1<int>& nodereduced, const Array1<int>& nodeuser);
  // The vertex-grid builder: vertical rows through pass-through cells, horizontal rows between
  // cells of one layer that share an edge (found among the cells that share a vertex), with
  // IHC, CL1, CL2, HWVA and ANGLEX from the cells' geometry. vertices and cellxy are 2 x NVERT
  // and 2 x NCPL; every JAVERT entry must lie in 1..nvert. nrsize as for the structured grid.
  void con_disv_connections(std::string_view model_name, int nodes_in, int ncpl, int nlay, int nrsize, int nvert,
                            const Array2<double>& vertices, const Array1<int>& iavert, const Array1<int>& javert,
                            const Array2<double>& cellxy, const Array1<double>& top, const Array1<double>& bot,
                            const Array1<int>& nodereduced, const Array1<int>& nodeuser);
  // The unstructured-grid builder from the user's rows (iainp: NODESUSER+1 starts; jainp and
  // the four per-entry arrays of the input's NJA values), dropping entries of inactive cells.
  void con_disu_connections(std::string_view model_name, int nodes_in, int nodesuser, int nrsize,
                            const Array1<int>& nodereduced, const Array1<int>& nodeuser, const Array1<int>& iainp,
                            const Array1<int>& jainp, const Array1<int>& ihcinp, const Array1<double>& cl12inp,
                            const Array1<double>& hwvainp, const Array1<double>& angldegxinp);
  // Builds IAUSR/JAUSR in user numbers, or makes them aliases of IA/JA when nrsize < 1.
  void con_iajausr(int nrsize, int nodesuser, const Array1<int>& nodereduced, const Array1<int>& nodeuser);
  // Position of the entry node1 -> node2 (IA(node1) when equal); 0 when not connected, -1 when
  // a node lies outside 1..NODES.
  int con_get_jaindex(int node1, int node2) const;
  // MASK(ipos) = maskval; the first call gives MASK storage of its own, every entry 1.
  void con_set_mask(int ipos, int maskval);

 private:
  // Stops the run after a checking step that stored errors (no-op without errors).
  void stop_if_errors();
  // After a builder filled the arrays: where the connections of another grid built so far are
  // the same number for number (a transport model on its flow model's grid), this object's
  // arrays become references to that grid's and its own are freed; otherwise it is noted as a
  // grid later ones may share. Called before IAUSR/JAUSR and MASK refer to IA/JA.
  void share_identical_arrays();
};

// ISYM(ii): the position of the reverse entry of ii (ii itself at the diagonal), 0 when none.
void con_fill_isym(int neq, int nja, const Array1<int>& ia, const Array1<int>& ja, const Array1<int>& isym);
// JAS: symmetric connection numbers, counted over the upper entries (m > n) in row order.
void con_fill_jas(int neq, int nja, const Array1<int>& ia, const Array1<int>& ja, const Array1<int>& isym,
                  const Array1<int>& jas);
// The connection search of the vertex-grid builder: initialises sparse (nodes rows, nrowmax
// entries each) and adds each active cell's diagonal, its vertical neighbours through
// pass-through cells, then every cell of its layer sharing an edge with it. vertcellspm lists
// for each vertex the two-dimensional cells that use it; cell1 and cell2 are bound to the grid.
void con_vertex_neighbours(int nodes, int nrsize, int nrowmax, int nlay, int ncpl, SparseMatrix& sparse,
                           const SparseMatrix& vertcellspm, DisvGeomType& cell1, DisvGeomType& cell2,
                           const Array1<int>& nodereduced);
// In place: n row counts (first n entries of n+1) become row starts with ia(1) = 1.
void con_counts_to_ia(const Array1<int>& ia);

}  // namespace qv
