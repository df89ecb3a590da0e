#pragma once
// Small linear systems for the linear-solver tests, in the solution's compressed-row layout
// (1-based IA/JA values, diagonal first, other columns ascending), with dense helpers that
// serve as independent oracles.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "solution/ims_linear_base.hpp"
#include "solution/ims_preconditioner.hpp"
#include "utilities/memory/array_views.hpp"

namespace qv::test {

template <class T>
Array1<T> view(std::vector<T>& v) {
  return Array1<T>(v.data(), static_cast<int>(v.size()));
}

struct Csr {
  int neq = 0;
  std::vector<int> ia, ja;
  std::vector<double> a;
  int nja() const { return static_cast<int>(ja.size()); }
  Array1<int> IA() { return view(ia); }
  Array1<int> JA() { return view(ja); }
  Array1<double> A() { return view(a); }
  // Dense copy, 0-based.
  std::vector<std::vector<double>> dense() const {
    std::vector<std::vector<double>> m(neq, std::vector<double>(neq, 0.0));
    for (int i = 0; i < neq; ++i)
      for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) m[i][ja[k] - 1] += a[k];
    return m;
  }
  std::vector<double> times(const std::vector<double>& x) const {
    std::vector<double> y(neq, 0.0);
    for (int i = 0; i < neq; ++i)
      for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) y[i] += a[k] * x[ja[k] - 1];
    return y;
  }
};

// Every nonzero of the dense matrix, the diagonal always (first in its row).
inline Csr csr_from_dense(const std::vector<std::vector<double>>& m) {
  Csr c;
  c.neq = static_cast<int>(m.size());
  c.ia.push_back(1);
  for (int i = 0; i < c.neq; ++i) {
    c.ja.push_back(i + 1);
    c.a.push_back(m[i][i]);
    for (int j = 0; j < c.neq; ++j) {
      if (j != i && m[i][j] != 0.0) {
        c.ja.push_back(j + 1);
        c.a.push_back(m[i][j]);
      }
    }
    c.ia.push_back(static_cast<int>(c.ja.size()) + 1);
  }
  return c;
}

// Builds rows from a neighbour function; coef(i, j) for i != j, diagonal = diag(i).
template <class Nbrs>
Csr csr_from_rows(int n, Nbrs&& nbrs) {
  Csr c;
  c.neq = n;
  c.ia.push_back(1);
  for (int i = 1; i <= n; ++i) {
    std::vector<std::pair<int, double>> row;
    double diag = 0.0;
    nbrs(i, row, diag);
    c.ja.push_back(i);
    c.a.push_back(diag);
    for (auto& e : row) {
      c.ja.push_back(e.first);
      c.a.push_back(e.second);
    }
    c.ia.push_back(static_cast<int>(c.ja.size()) + 1);
  }
  return c;
}

// 1-D Laplacian of n cells whose first and last rows are identity rows (fixed values).
inline Csr laplacian_1d_fixed_ends(int n) {
  return csr_from_rows(n, [n](int i, std::vector<std::pair<int, double>>& row, double& diag) {
    if (i == 1 || i == n) {
      diag = 1.0;
      return;
    }
    diag = -2.0;
    row.push_back({i - 1, 1.0});
    row.push_back({i + 1, 1.0});
  });
}

// Seven-point (nz > 1) or five-point stencil on nx*ny*nz cells with unit conductances, plus
// `shift` on the diagonal; negative definite like the flow equations (diagonal -sum - shift).
inline Csr laplacian_grid(int nx, int ny, int nz, double shift) {
  const int n = nx * ny * nz;
  return csr_from_rows(n, [=](int i, std::vector<std::pair<int, double>>& row, double& diag) {
    const int c = i - 1;
    const int ix = c % nx, iy = (c / nx) % ny, iz = c / (nx * ny);
    double sum = 0.0;
    auto add = [&](int j) {
      row.push_back({j + 1, 1.0});
      sum += 1.0;
    };
    if (iz > 0) add(c - nx * ny);
    if (iy > 0) add(c - nx);
    if (ix > 0) add(c - 1);
    if (ix < nx - 1) add(c + 1);
    if (iy < ny - 1) add(c + nx);
    if (iz < nz - 1) add(c + nx * ny);
    diag = -sum - shift;
  });
}

// Upwinded convection-diffusion on an nx*ny grid: asymmetric, diagonally dominant.
inline Csr convection_diffusion(int nx, int ny, double peclet) {
  return csr_from_rows(nx * ny, [=](int i, std::vector<std::pair<int, double>>& row, double& diag) {
    const int c = i - 1;
    const int ix = c % nx, iy = c / nx;
    diag = 4.0 + 2.0 * peclet;
    if (iy > 0) row.push_back({c - nx + 1, -1.0 - peclet});
    if (ix > 0) row.push_back({c, -1.0 - peclet});
    if (ix < nx - 1) row.push_back({c + 2, -1.0});
    if (iy < ny - 1) row.push_back({c + nx + 1, -1.0});
  });
}

// Dense Gaussian elimination with partial pivoting: the reference solution.
inline std::vector<double> dense_solve(std::vector<std::vector<double>> m, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  for (int k = 0; k < n; ++k) {
    int piv = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(m[i][k]) > std::fabs(m[piv][k])) piv = i;
    std::swap(m[k], m[piv]);
    std::swap(b[k], b[piv]);
    for (int i = k + 1; i < n; ++i) {
      const double f = m[i][k] / m[k][k];
      for (int j = k; j < n; ++j) m[i][j] -= f * m[k][j];
      b[i] -= f * b[k];
    }
  }
  std::vector<double> x(n);
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < n; ++j) s -= m[i][j] * x[j];
    x[i] = s / m[i][i];
  }
  return x;
}

// A one-model convergence track with room for `nitermax` records.
struct Track {
  int nmod, nitermax;
  std::vector<int> start, locdv, locdr, itinner, clocdv, clocdr;
  std::vector<double> dvmax, drmax, cdvmax, cdrmax;
  std::vector<std::string> caccel;
  explicit Track(int neq, int nitermax_ = 1, std::vector<int> starts = {})
      : nmod(starts.empty() ? 1 : static_cast<int>(starts.size()) - 1), nitermax(nitermax_) {
    start = starts.empty() ? std::vector<int>{1, neq + 1} : starts;
    locdv.assign(nmod, 0);
    locdr.assign(nmod, 0);
    dvmax.assign(nmod, 0.0);
    drmax.assign(nmod, 0.0);
    itinner.assign(nitermax, 0);
    clocdv.assign(nmod * nitermax, 0);
    clocdr.assign(nmod * nitermax, 0);
    cdvmax.assign(nmod * nitermax, 0.0);
    cdrmax.assign(nmod * nitermax, 0.0);
    caccel.assign(nitermax, "");
  }
  ImsConvergenceTrack get() {
    ImsConvergenceTrack t;
    t.nitermax = nitermax;
    t.convnmod = nmod;
    t.convmodstart = view(start);
    t.locdv = view(locdv);
    t.locdr = view(locdr);
    t.dvmax = view(dvmax);
    t.drmax = view(drmax);
    t.caccel = view(caccel);
    t.itinner = view(itinner);
    t.convlocdv = Array2<int>(clocdv.data(), nmod, nitermax);
    t.convlocdr = Array2<int>(clocdr.data(), nmod, nitermax);
    t.convdvmax = Array2<double>(cdvmax.data(), nmod, nitermax);
    t.convdrmax = Array2<double>(cdrmax.data(), nmod, nitermax);
    return t;
  }
};

// Runs one preconditioned Krylov solve on the kernels alone, the way the solve driver strings
// them together (pattern, factorization, starting residual, iterations), with work arrays of
// its own. Settings are public fields; results are icnvg, innerit and the final residual d.
// With `split` the iterations also get the factors in solve order (ILU0/MILU0), as the driver
// passes them.
struct KernelRun {
  int method = 1, ipc = IPC_ILU0, icnvgopt = 0, north = 0, itmax = 200, level = 0, iscl = 0;
  bool split = false;
  std::vector<int> il, jl, iu, ju;
  std::vector<double> al, au;
  double relax = 0.0, droptol = 0.0, dvclose = 1e-12, rclose = 1e-12, epfact = 1.0;
  int icnvg = 0, innerit = 0, niterc = 0;
  double l2norm0 = 0.0;
  std::vector<double> dscale, dscale2, apc, w, wlu, d, p, q, z, t, v, dhat, phat, qhat;
  std::vector<int> iapc, japc, iw, jlu, jw;

  void factor(Csr& m) {
    const int n = m.neq, nja = m.nja();
    int maxrow = 0;
    for (int i = 0; i < n; ++i) maxrow = std::max(maxrow, m.ia[i + 1] - m.ia[i]);
    const int wrow = level > 0 ? 2 * level + 1 : maxrow;
    const int njapc = (ipc >= IPC_ILUT) ? (wrow + 1) * n + 3 : nja;
    iapc.assign(n + 1, 0);
    japc.assign(njapc, 0);
    apc.assign(njapc, 0.0);
    iw.assign(n, 0);
    w.assign(n, 0.0);
    jlu.assign(njapc, 0);
    jw.assign(2 * n, 0);
    wlu.assign(n + 1, 0.0);
    if (ipc == IPC_ILU0 || ipc == IPC_MILU0) ims_row_lists(n, nja, m.IA(), m.JA(), view(iapc), view(japc));
    imslinearsub_pcu(0, nja, n, n, njapc, ipc, relax, m.A(), m.IA(), m.JA(), view(apc), view(iapc), view(japc),
                     view(iw), view(w), level, droptol, njapc, 2 * n, n + 1, view(jlu), view(jw), view(wlu));
  }

  // The system and settings of one solve over the run's vectors.
  ImsLinearSystem system(Csr& m, std::vector<double>& x, std::vector<double>& rhs) {
    return ImsLinearSystem{m.neq,      m.nja(),   m.IA(),       m.JA(),       m.A(),   ipc,        view(iapc),
                           view(japc), view(apc), view(iw),     view(jlu),    view(x), view(rhs),  view(d),
                           view(p),    view(q),   view(z),      view(t),      view(v), view(dhat), view(phat),
                           view(qhat), iscl,      view(dscale), view(dscale2)};
  }
  ImsInnerSettings settings(int budget) const {
    return ImsInnerSettings{budget, icnvgopt, north, dvclose, rclose, l2norm0, epfact};
  }

  void run(Csr& m, std::vector<double>& x, std::vector<double>& rhs, Track& tr) {
    const int n = m.neq;
    factor(m);
    for (auto* vec : {&d, &p, &q, &z, &t, &v, &dhat, &phat, &qhat}) vec->assign(n, 0.0);
    if (dscale.empty()) dscale.assign(n, 1.0);
    if (dscale2.empty()) dscale2.assign(n, 1.0);
    const std::vector<double> ax = m.times(x);
    double ss = 0.0, rmax = 0.0;
    for (int i = 0; i < n; ++i) {
      d[i] = rhs[i] - ax[i];
      ss += d[i] * d[i];
      rmax = std::max(rmax, std::fabs(d[i]));
    }
    l2norm0 = std::sqrt(ss);
    int budget = itmax;
    icnvg = 0;
    if (rmax == 0.0) {
      budget = 0;
      icnvg = 1;
    }
    auto track = tr.get();
    if (split) {
      run_split(m, x, rhs, track, budget);
      return;
    }
    if (method == 1) {
      ims_cg(icnvg, innerit, niterc, system(m, x, rhs), settings(budget), track);
    } else {
      ims_bicgstab(icnvg, innerit, niterc, system(m, x, rhs), settings(budget), track);
    }
  }

  // The split factors of the ILU0/MILU0 pattern and values in iapc/japc/apc.
  ImsIlu0Split make_split(int n) {
    int nl = 0, nu = 0;
    il.assign(n + 1, 0);
    iu.assign(n + 1, 0);
    if (ipc == IPC_ILU0 || ipc == IPC_MILU0) ims_ilu0_split_sizes(n, view(iapc), view(japc), nl, nu);
    jl.assign(std::max(nl, 1), 0);
    ju.assign(std::max(nu, 1), 0);
    al.assign(std::max(nl, 1), 0.0);
    au.assign(std::max(nu, 1), 0.0);
    ImsIlu0Split lu{view(il), view(jl), view(iu), view(ju), view(al), view(au)};
    if (ipc == IPC_ILU0 || ipc == IPC_MILU0) {
      ims_ilu0_split_pattern(n, view(iapc), view(japc), lu);
      ims_ilu0_split_values(n, view(apc), view(iapc), view(japc), lu);
    }
    return lu;
  }

  void run_split(Csr& m, std::vector<double>& x, std::vector<double>& rhs, const ImsConvergenceTrack& track,
                 int budget) {
    const ImsIlu0Split lu = make_split(m.neq);
    if (method == 1) {
      ims_cg(icnvg, innerit, niterc, system(m, x, rhs), settings(budget), track, lu);
    } else {
      ims_bicgstab(icnvg, innerit, niterc, system(m, x, rhs), settings(budget), track, lu);
    }
  }
};

}  // namespace qv::test
