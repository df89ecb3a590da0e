// The builders of ConnectionsType that derive a grid's connections from its shape instead of
// from user arrays (declared in connections.hpp).
#include <vector>

#include "discretization/connections.hpp"
#include "discretization/disv_geom.hpp"
#include "utilities/sparse.hpp"

namespace qv {

namespace {

// Cell numbers of a structured grid (a layered vertex grid is one of one row): the user node, or its reduced node when
// cells are removed; a number of 0 or less is no cell (0 removed, -1 vertical pass-through).
struct StructuredCells {
  int ncol, nrow, nlay, nrsize;
  const Array1<int>& nodereduced;
  // The builders ask only for cells inside the grid, whose size fits an int (checked when read).
  int operator()(int k, int i, int j) const {
    const int nodeu =
        static_cast<int>(j + static_cast<long long>(ncol) * ((i - 1) + static_cast<long long>(nrow) * (k - 1)));
    return nrsize > 0 ? nodereduced(nodeu) : nodeu;
  }
  // The first cell above (step -1) or below (step +1) layer k in column (i, j) that is not a
  // pass-through cell; 0 when a removed cell or the edge of the grid comes first.
  int vertical(int k, int i, int j, int step) const {
    for (int kk = k + step; kk >= 1 && kk <= nlay; kk += step) {
      const int m = (*this)(kk, i, j);
      if (m >= 0) return m;
    }
    return 0;
  }
};

// ISYM of rows that hold the diagonal first and the other columns ascending, with every
// connection in both rows: the reverse of an upper entry (n, m) is the first lower entry of row
// m not yet matched, since row m's lower columns ascend as n does. Gives what con_fill_isym
// gives such rows, without searching them.
void fill_isym_of_sorted_symmetric_rows(int nodes, const Array1<int>& ia_, const Array1<int>& ja_,
                                        const Array1<int>& isym_) {
  const int* ia = ia_.data();
  const int* ja = ja_.data();
  int* isym = isym_.data();
  std::vector<int> next(static_cast<std::size_t>(nodes));  // row m's first unmatched lower position
  for (int m = 0; m < nodes; ++m) next[static_cast<std::size_t>(m)] = ia[m] + 1;
  for (int n = 1; n <= nodes; ++n) {
    const int k0 = ia[n - 1], k1 = ia[n];
    isym[k0 - 1] = k0;
    for (int k = k0 + 1; k < k1; ++k) {
      const int m = ja[k - 1];
      if (m < n) continue;  // set when row m's upper entry was matched
      const int r = next[static_cast<std::size_t>(m - 1)]++;
      isym[k - 1] = r;
      isym[r - 1] = k;
    }
  }
}

}  // namespace

void ConnectionsType::con_dis_connections(std::string_view model_name, int nodes_in, int ncol, int nrow, int nlay,
                                          int nrsize, const Array1<double>& delr, const Array1<double>& delc,
                                          const Array1<double>& top, const Array1<double>& bot,
                                          const Array1<int>& nodereduced, const Array1<int>& nodeuser) {
  con_allocate_scalars(model_name);
  *nodes = nodes_in;
  *ianglex = 1;
  const StructuredCells cell{ncol, nrow, nlay, nrsize, nodereduced};

  // Rows in increasing order by construction: up < back < left < n < right < front < down. The
  // reduced numbers grow in the loops' order, so a first pass counts the entries and a second
  // writes each row where it ends up.
  auto visit_rows = [&](auto&& add) {
    for (int k = 1; k <= nlay; ++k) {
      for (int i = 1; i <= nrow; ++i) {
        for (int j = 1; j <= ncol; ++j) {
          const int n = cell(k, i, j);
          if (n <= 0) continue;
          add(n, n);
          const int up = cell.vertical(k, i, j, -1);
          if (up > 0) add(n, up);
          if (i > 1 && cell(k, i - 1, j) > 0) add(n, cell(k, i - 1, j));
          if (j > 1 && cell(k, i, j - 1) > 0) add(n, cell(k, i, j - 1));
          if (j < ncol && cell(k, i, j + 1) > 0) add(n, cell(k, i, j + 1));
          if (i < nrow && cell(k, i + 1, j) > 0) add(n, cell(k, i + 1, j));
          const int down = cell.vertical(k, i, j, +1);
          if (down > 0) add(n, down);
        }
      }
    }
  };
  long long count = 0;
  visit_rows([&](int, int) { ++count; });
  *nja = static_cast<int>(count);
  *njas = (*nja - *nodes) / 2;
  con_allocate_arrays(false);
  int pos = 0;
  visit_rows([&](int n, int m) {
    if (m == n) ia(n) = pos + 1;
    ja(++pos) = m;
  });
  ia(*nodes + 1) = pos + 1;
  fill_isym_of_sorted_symmetric_rows(*nodes, ia, ja, isym);
  con_fill_jas(*nodes, *nja, ia, ja, isym, jas);

  // The upper entries of each row are right, front, down in this order, so the running count p
  // is the symmetric number con_fill_jas gave each of them.
  int p = 1;
  auto set = [&](int ihcval, double c1, double c2, double area) {
    ihc(p) = ihcval;
    cl1(p) = c1;
    cl2(p) = c2;
    hwva(p) = area;
    ++p;
  };
  for (int k = 1; k <= nlay; ++k) {
    for (int i = 1; i <= nrow; ++i) {
      for (int j = 1; j <= ncol; ++j) {
        const int n = cell(k, i, j);
        if (n <= 0) continue;
        if (j < ncol && cell(k, i, j + 1) > 0) set(1, 0.5 * delr(j), 0.5 * delr(j + 1), delc(i));
        if (i < nrow && cell(k, i + 1, j) > 0) set(1, 0.5 * delc(i), 0.5 * delc(i + 1), delr(j));
        const int m = cell.vertical(k, i, j, +1);
        if (m > 0) set(0, 0.5 * (top(n) - bot(n)), 0.5 * (top(m) - bot(m)), delr(j) * delc(i));
      }
    }
  }
  share_identical_arrays();
  con_iajausr(nrsize, ncol * nrow * nlay, nodereduced, nodeuser);
}

// ---------------------------------------------------------------------------------------------
// The vertex grid.

void con_vertex_neighbours(int nodes, int nrsize, int nrowmax, int nlay, int ncpl, SparseMatrix& sparse,
                           const SparseMatrix& vertcellspm, DisvGeomType& cell1, DisvGeomType& cell2,
                           const Array1<int>& nodereduced) {
  const StructuredCells cell{ncpl, 1, nlay, nrsize, nodereduced};
  sparse.sparse_init(nodes, nodes, nrowmax);
  for (int k = 1; k <= nlay; ++k) {
    for (int j = 1; j <= ncpl; ++j) {
      const int n = cell(k, 1, j);
      if (n <= 0) continue;
      sparse.sparse_addconnection(n, n, 1);
      const int up = cell.vertical(k, 1, j, -1);
      if (up > 0) sparse.sparse_addconnection(n, up, 1);
      const int down = cell.vertical(k, 1, j, +1);
      if (down > 0) sparse.sparse_addconnection(n, down, 1);
    }
  }
  // Horizontal candidates are only the cells that share a vertex; a shared edge is met from
  // both of its vertices and both cells, and the duplicate check keeps one entry.
  for (int v = 1; v <= vertcellspm.nrow; ++v) {
    const std::span<const int> cells = vertcellspm.row_columns(v);
    for (const int j1 : cells) {
      for (int k = 1; k <= nlay; ++k) {
        const int n = cell(k, 1, j1);
        if (n <= 0) continue;
        cell1.dvg_select_nodered(n);
        for (const int j2 : cells) {
          if (j2 == j1) continue;
          const int m = cell(k, 1, j2);
          if (m <= 0) continue;
          cell2.dvg_select_nodered(m);
          if (cell1.dvg_shares_edge(cell2)) sparse.sparse_addconnection(n, m, 1);
        }
      }
    }
  }
}

void ConnectionsType::con_disv_connections(std::string_view model_name, int nodes_in, int ncpl, int nlay, int nrsize,
                                           int nvert, const Array2<double>& vertices, const Array1<int>& iavert,
                                           const Array1<int>& javert, const Array2<double>& cellxy,
                                           const Array1<double>& top, const Array1<double>& bot,
                                           const Array1<int>& nodereduced, const Array1<int>& nodeuser) {
  DisvGeomType cell1, cell2;
  cell1.dvg_init(nlay, ncpl, nodes_in, top, bot, iavert, javert, vertices, cellxy, nodereduced, nodeuser);
  cell2.dvg_init(nlay, ncpl, nodes_in, top, bot, iavert, javert, vertices, cellxy, nodereduced, nodeuser);
  con_allocate_scalars(model_name);
  *nodes = nodes_in;
  *ianglex = 1;

  SparseMatrix vertcell;
  vertcell.sparse_init(nvert, ncpl, 4);
  for (int j = 1; j <= ncpl; ++j) {
    for (int ipos = iavert(j); ipos < iavert(j + 1); ++ipos) {
      const int v = javert(ipos);
      if (v >= 1 && v <= nvert) vertcell.sparse_addconnection(v, j, 1);
    }
  }
  SparseMatrix sparse;
  con_vertex_neighbours(*nodes, nrsize, 6, nlay, ncpl, sparse, vertcell, cell1, cell2, nodereduced);
  vertcell.sparse_destroy();

  *nja = sparse.nnz;
  *njas = (*nja - *nodes) / 2;
  con_allocate_arrays();
  int ierr = 0;
  sparse.sparse_filliaja(ia, ja, ierr, true);
  sparse.sparse_destroy();
  con_fill_isym(*nodes, *nja, ia, ja, isym);
  con_fill_jas(*nodes, *nja, ia, ja, isym, jas);

  for (int n = 1; n <= *nodes; ++n) {
    cell1.dvg_select_nodered(n);
    for (int ii = ia(n) + 1; ii < ia(n + 1); ++ii) {
      const int m = ja(ii);
      if (m <= n) continue;
      cell2.dvg_select_nodered(m);
      const int isympos = jas(ii);
      cell1.dvg_cprops(cell2, hwva(isympos), cl1(isympos), cl2(isympos), anglex(isympos), ihc(isympos));
    }
  }
  share_identical_arrays();
  con_iajausr(nrsize, ncpl * nlay, nodereduced, nodeuser);
}

}  // namespace qv
