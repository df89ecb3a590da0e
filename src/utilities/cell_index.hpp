#pragma once
// Conversions between a cell's node number and its layer, row and column (structured grids) or
// its layer and cell number (layered vertex grids). They fix the node numbering of the whole
// system: columns vary fastest, then rows, then layers, all from 1; -1 marks "no such cell".
namespace qv {

// The node of (layer, row, column), or -1 when a grid size is 0 or less or an index lies
// outside the grid. A layered vertex grid uses it with row 1, nrow 1, column = cell number.
int io_lrc_to_node(int ilay, int irow, int icol, int nlay, int nrow, int ncol);

// Row, column and layer of a node; all three -1 when the node lies outside 1..nrow*ncol*nlay.
void io_node_to_lrc(int node, int nrow, int ncol, int nlay, int& irow, int& icol, int& ilay);

// Cell number within its layer and the layer of a node; both -1 outside 1..ncpl*nlay.
void io_node_to_lc(int node, int ncpl, int nlay, int& icpl, int& ilay);

}  // namespace qv
