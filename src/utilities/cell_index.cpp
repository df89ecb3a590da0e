/*
 * Converts both ways between node numbers and grid indices by mixed-radix arithmetic, with the
 * column as the fastest digit.
 */
#include "utilities/cell_index.hpp"

namespace qv {

// Products are formed in 64 bits: a grid of a few billion cells must not wrap into a valid node.
int io_lrc_to_node(int ilay, int irow, int icol, int nlay, int nrow, int ncol) {
  if (nlay <= 0 || nrow <= 0 || ncol <= 0) return -1;
  if (ilay < 1 || ilay > nlay || irow < 1 || irow > nrow || icol < 1 || icol > ncol) return -1;
  // With 2 layers, 3 rows and 4 columns, layer 2, row 1, column 3 gives 3 + 4 * (0 + 3 * 1) = 15.
  const long long node = icol + static_cast<long long>(ncol) * ((irow - 1) + static_cast<long long>(nrow) * (ilay - 1));
  return node > 2147483647LL ? -1 : static_cast<int>(node);
}

void io_node_to_lrc(int node, int nrow, int ncol, int nlay, int& irow, int& icol, int& ilay) {
  const long long nrc = static_cast<long long>(nrow) * ncol;
  if (nrow <= 0 || ncol <= 0 || nlay <= 0 || node < 1 || node > nrc * nlay) {
    irow = icol = ilay = -1;
    return;
  }
  // The reverse of that example: node 15 has 12 cells per layer, so 14 / 12 + 1 is layer 2, and
  // the remainder 2 gives row 1, column 3.
  ilay = static_cast<int>((node - 1) / nrc) + 1;
  const long long r = (node - 1) % nrc;
  irow = static_cast<int>(r / ncol) + 1;
  icol = static_cast<int>(r % ncol) + 1;
}

void io_node_to_lc(int node, int ncpl, int nlay, int& icpl, int& ilay) {
  if (ncpl <= 0 || nlay <= 0 || node < 1 || node > static_cast<long long>(ncpl) * nlay) {
    icpl = ilay = -1;
    return;
  }
  ilay = (node - 1) / ncpl + 1;
  icpl = (node - 1) % ncpl + 1;
}

}  // namespace qv
