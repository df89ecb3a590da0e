// The builders of ConnectionsType that derive a grid's connections from its shape instead of
// from user arrays (declared in connections.hpp).
#include <cassert>
#include <vector>

#include "discretization/connections.hpp"
#include "discretization/disv_geom.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"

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

}  // namespace

void ConnectionsType::con_dis_connections(std::string_view model_name, int nodes_in, int ncol, int nrow, int nlay,
                                          int nrsize, const Array1<double>& delr, const Array1<double>& delc,
                                          const Array1<double>& top, const Array1<double>& bot,
                                          const Array1<int>& nodereduced, const Array1<int>& nodeuser) {
  con_allocate_scalars(model_name);
  *nodes = nodes_in;
  *ianglex = 1;
  const StructuredCells cell{ncol, nrow, nlay, nrsize, nodereduced};

  // The neighbours of cell (k, i, j) in the order of its row, 0 where there is none: up < back
  // < left < n < right < front < down. The reduced numbers grow in the loops' order, so rows
  // are met in increasing order.
  struct Neighbours {
    int lower[3];  // up, back, left
    int upper[3];  // right, front, down
  };
  auto neighbours = [&](int k, int i, int j) {
    auto horizontal = [&](int kk, int ii, int jj) {
      const int m = cell(kk, ii, jj);
      return m > 0 ? m : 0;
    };
    return Neighbours{
        {cell.vertical(k, i, j, -1), i > 1 ? horizontal(k, i - 1, j) : 0, j > 1 ? horizontal(k, i, j - 1) : 0},
        {j < ncol ? horizontal(k, i, j + 1) : 0, i < nrow ? horizontal(k, i + 1, j) : 0, cell.vertical(k, i, j, +1)}};
  };

  // The entries are counted before the arrays are sized: every cell active, from the grid's
  // size; otherwise by a first pass over the cells.
  long long count = 0;
  if (nrsize == 0) {
    const long long nl = nlay, nr = nrow, nc = ncol;
    count = nl * nr * nc + 2 * (nl * nr * (nc - 1) + nl * (nr - 1) * nc + (nl - 1) * nr * nc);
  } else {
    for (int k = 1; k <= nlay; ++k) {
      for (int i = 1; i <= nrow; ++i) {
        for (int j = 1; j <= ncol; ++j) {
          if (cell(k, i, j) <= 0) continue;
          const Neighbours nb = neighbours(k, i, j);
          count += 1 + (nb.lower[0] > 0) + (nb.lower[1] > 0) + (nb.lower[2] > 0) + (nb.upper[0] > 0) +
                   (nb.upper[1] > 0) + (nb.upper[2] > 0);
        }
      }
    }
  }
  // The rows' entries and the position after the last of them must be array positions. A grid
  // of more connections is refused with no rows (its arrays registered empty, so that it is
  // released as any other), and the grid stops the run.
  if (count >= kLargestArray) {
    sim_store_error("ERROR.  THE GRID HAS " + itoa(count) + " CELL CONNECTIONS (NJA), MORE THAN THE LARGEST ARRAY, " +
                    itoa(kLargestArray - 1) + ".");
    *nodes = 0;
    *nja = 0;
    *njas = 0;
    con_allocate_arrays(false);
    return;
  }
  *nja = static_cast<int>(count);
  *njas = (*nja - *nodes) / 2;
  con_allocate_arrays(false);
  mem_populate(ia);
  mem_populate(ja);
  mem_populate(isym);
  mem_populate(jas);
  mem_populate(ihc);
  mem_populate(cl1);
  mem_populate(cl2);
  mem_populate(hwva);

  // The second pass writes every array at once. An upper entry (m > n) takes the next symmetric
  // number, which is the order con_fill_jas counts them in, and the connection's properties;
  // its ISYM is set when row m meets n among its lower entries. Row m is then complete and
  // holds n among its last (upper) entries, so a short search back from its end finds it.
  // Every number written is a cell, position or connection counted above and every grid value
  // read is inside its array, so the loop reads and writes through plain pointers (0-based).
  int* const ia_p = ia.data();
  int* const ja_p = ja.data();
  int* const isym_p = isym.data();
  int* const jas_p = jas.data();
  int* const ihc_p = ihc.data();
  double* const cl1_p = cl1.data();
  double* const cl2_p = cl2.data();
  double* const hwva_p = hwva.data();
  const double* const dr = delr.data();
  const double* const dc = delc.data();
  const double* const tp = top.data();
  const double* const bt = bot.data();
  assert(ia.size() == *nodes + 1 && ja.size() == *nja && isym.size() == *nja && jas.size() == *nja);
  assert(ihc.size() == *njas && cl1.size() == *njas && cl2.size() == *njas && hwva.size() == *njas);
  assert(delr.size() >= ncol && delc.size() >= nrow && top.size() >= *nodes && bot.size() >= *nodes);
  int pos = 0;  // last position written, 1-based
  int p = 0;    // symmetric connections written
  auto set = [&](int ihcval, double c1, double c2, double area) {
    ihc_p[p] = ihcval;
    cl1_p[p] = c1;
    cl2_p[p] = c2;
    hwva_p[p] = area;
    ++p;
  };
  for (int k = 1; k <= nlay; ++k) {
    for (int i = 1; i <= nrow; ++i) {
      for (int j = 1; j <= ncol; ++j) {
        const int n = cell(k, i, j);
        if (n <= 0) continue;
        const Neighbours nb = neighbours(k, i, j);
        ++pos;
        ia_p[n - 1] = pos;
        ja_p[pos - 1] = n;
        isym_p[pos - 1] = pos;
        jas_p[pos - 1] = 0;
        for (const int m : nb.lower) {
          if (m <= 0) continue;
          ++pos;
          ja_p[pos - 1] = m;
          int r = ia_p[m] - 1;  // row m's last entry (ia of row m + 1 is set: m + 1 <= n)
          while (ja_p[r - 1] != n) --r;
          isym_p[pos - 1] = r;
          isym_p[r - 1] = pos;
          jas_p[pos - 1] = jas_p[r - 1];
        }
        if (nb.upper[0] > 0) {
          ja_p[pos++] = nb.upper[0];
          jas_p[pos - 1] = p + 1;
          set(1, 0.5 * dr[j - 1], 0.5 * dr[j], dc[i - 1]);
        }
        if (nb.upper[1] > 0) {
          ja_p[pos++] = nb.upper[1];
          jas_p[pos - 1] = p + 1;
          set(1, 0.5 * dc[i - 1], 0.5 * dc[i], dr[j - 1]);
        }
        if (const int m = nb.upper[2]; m > 0) {
          ja_p[pos++] = m;
          jas_p[pos - 1] = p + 1;
          set(0, 0.5 * (tp[n - 1] - bt[n - 1]), 0.5 * (tp[m - 1] - bt[m - 1]), dr[j - 1] * dc[i - 1]);
        }
      }
    }
  }
  ia_p[*nodes] = pos + 1;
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
