#include "solution/ims_linear_base.hpp"

#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "solution/ims_preconditioner.hpp"
#include "solution/ims_raw_view.hpp"
#include "solution/ims_stencil.hpp"
#include "utilities/constants.hpp"
#include "utilities/general.hpp"
#include "utilities/number_format.hpp"
#include "utilities/strings.hpp"

namespace qv {

void ims_test_cnvg(int icnvgopt, int& icnvg, int iiter, double dvmax, double rnorm, double l2norm0, double epfact,
                   double dvclose, double rclose) {
  const double dv = std::fabs(dvmax);
  switch (icnvgopt) {
    case CNVG_INFINITY_NORM:
      if (dv <= dvclose && std::fabs(rnorm) <= rclose) icnvg = 1;
      break;
    case CNVG_STRICT:
      if (dv <= dvclose && std::fabs(rnorm) <= rclose) icnvg = iiter == 1 ? 1 : -1;
      break;
    case CNVG_L2NORM_RCLOSE:
      if (dv <= dvclose || rnorm <= rclose) {
        icnvg = 1;
      } else if (rnorm <= l2norm0 * epfact) {
        icnvg = -1;
      }
      break;
    case CNVG_RELATIVE_RCLOSE:
      if (dv <= dvclose) {
        icnvg = 1;
      } else if (rnorm <= rclose * l2norm0) {
        icnvg = -1;
      }
      break;
    case CNVG_L2NORM_RELATIVE_RCLOSE:
      if (dv <= dvclose && rnorm <= rclose) {
        icnvg = 1;
      } else if (rnorm <= l2norm0 * epfact) {
        icnvg = -1;
      }
      break;
    default:
      break;
  }
}

namespace {

// Denominators of the recurrences are shifted away from zero with their sign.
inline double guarded(double denom) {
  return denom + (denom < 0.0 ? -DPREC : DPREC);
}

// Row i of A x over 0-based storage of 1-based IA/JA, summed in the row's position order; the
// matrix streams are asked for ahead.
inline double row_product(const int* ia, const int* ja, const double* a, const double* x, int i) {
  const int k0 = ia[i] - 1, k1 = ia[i + 1] - 1;
  ims::prefetch(a + k0, ims::PREFETCH_AHEAD);
  ims::prefetch(ja + k0, ims::PREFETCH_AHEAD);
  double s = 0.0;
  for (int k = k0; k < k1; ++k) s += a[k] * x[ja[k] - 1];
  return s;
}

// y = A x; returns w . y, summed in row order.
inline double matvec_dot(int n, const int* ia, const int* ja, const double* a, const double* x, double* y,
                         const double* w) {
  double dot = 0.0;
  for (int i = 0; i < n; ++i) {
    const double s = row_product(ia, ja, a, x, i);
    y[i] = s;
    dot += w[i] * s;
  }
  return dot;
}

inline double dot(int n, const double* x, const double* y) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += x[i] * y[i];
  return s;
}

// d = rhs - A x.
inline void residual(int n, const int* ia, const int* ja, const double* a, const double* x, const double* rhs,
                     double* d) {
  for (int i = 0; i < n; ++i) d[i] = rhs[i] - row_product(ia, ja, a, x, i);
}

struct IterationFigures {
  double dxmax = 0.0;  // signed change of largest magnitude
  double rmax = 0.0;   // signed residual of largest magnitude
  double l2 = 0.0;     // Euclidean norm of the residual
};

// Takes row `row`'s change and residual as the largest so far where their magnitudes exceed
// those. Out of line so that the test before the call stays a branch, almost never taken: a
// select in its place would chain every row to the one before it.
[[gnu::noinline, gnu::cold]] void take_larger(double dx, double r, int row, double& dvm, int& ldv, double& drm,
                                              int& ldr) {
  if (std::fabs(dx) > std::fabs(dvm)) {
    dvm = dx;
    ldv = row;
  }
  if (std::fabs(r) > std::fabs(drm)) {
    drm = r;
    ldr = row;
  }
}

// The update loop shared by both iterations: step(i) updates x and the residual of 0-based row
// i and returns the change and the residual the convergence figures see. The per-model largest
// values go to the track; of equal magnitudes the first row wins.
template <class Step>
[[gnu::always_inline]] inline IterationFigures update_rows(int neq, const ImsConvergenceTrack& tr, Step&& step) {
  IterationFigures f;
  double sumsq = 0.0;
  auto run = [&](int ibeg, int iend, double& dvm, int& ldv, double& drm, int& ldr) __attribute__((always_inline)) {
    for (int i = ibeg; i < iend; ++i) {
      const std::pair<double, double> dr = step(i);
      if (std::fabs(dr.first) > std::fabs(dvm) || std::fabs(dr.second) > std::fabs(drm))
        take_larger(dr.first, dr.second, i + 1, dvm, ldv, drm, ldr);
      sumsq += dr.second * dr.second;
    }
  };
  const int nmod = tr.convnmod;
  if (nmod < 1) {
    int ldv = 0, ldr = 0;
    run(0, neq, f.dxmax, ldv, f.rmax, ldr);
  } else {
    int* locdv = tr.locdv.data();
    int* locdr = tr.locdr.data();
    double* dvmax = tr.dvmax.data();
    double* drmax = tr.drmax.data();
    const int* start = tr.convmodstart.data();
    int ibeg = 0;
    for (int m = 0; m < nmod; ++m) {
      int iend = neq;
      if (m + 1 < nmod) {
        iend = start[m + 1] - 1;
        if (iend > neq) iend = neq;
        if (iend < ibeg) iend = ibeg;
      }
      double dvm = 0.0, drm = 0.0;
      run(ibeg, iend, dvm, locdv[m], drm, locdr[m]);
      dvmax[m] = dvm;
      drmax[m] = drm;
      if (std::fabs(dvm) > std::fabs(f.dxmax)) f.dxmax = dvm;
      if (std::fabs(drm) > std::fabs(f.rmax)) f.rmax = drm;
      ibeg = iend;
    }
  }
  f.l2 = std::sqrt(sumsq);
  return f;
}

// The record of inner iteration niterc (kept only when NITERMAX > 1).
void write_record(const ImsConvergenceTrack& tr, int niterc, int iiter, double alpha, const double* omega) {
  if (tr.nitermax <= 1 || niterc < 1 || niterc > tr.nitermax) return;
  std::string& txt = tr.caccel(niterc);
  if (omega == nullptr) {
    txt = fmt_g(alpha, 15, 7);
  } else {
    txt = trim(fmt_g(alpha, 15, 7));
    txt += ',';
    txt += trim(fmt_g(*omega, 15, 7));
  }
  txt.resize(31, ' ');
  tr.itinner(niterc) = iiter;
  for (int m = 1; m <= tr.convnmod; ++m) {
    tr.convlocdv(m, niterc) = tr.locdv(m);
    tr.convlocdr(m, niterc) = tr.locdr(m);
    tr.convdvmax(m, niterc) = tr.dvmax(m);
    tr.convdrmax(m, niterc) = tr.drmax(m);
  }
}

inline double convergence_norm(int icnvgopt, const IterationFigures& f) {
  return (icnvgopt == CNVG_L2NORM_RCLOSE || icnvgopt == CNVG_RELATIVE_RCLOSE || icnvgopt == CNVG_L2NORM_RELATIVE_RCLOSE)
             ? f.l2
             : f.rmax;
}

// The inner convergence test on the figures of iteration innerit (a zero residual converges);
// true when the iterations stop.
inline bool inner_stop(const ImsInnerSettings& set, const IterationFigures& f, int innerit, int& icnvg) {
  const double rnorm = convergence_norm(set.icnvgopt, f);
  ims_test_cnvg(set.icnvgopt, icnvg, innerit, f.dxmax, rnorm, set.l2norm0, set.epfact, set.dvclose, set.rclose);
  if (rnorm == 0.0) icnvg = 1;
  return icnvg != 0;
}

// What both iterations read through raw pointers: the matrix, x, the right-hand side, the
// residual d and the search vectors p and q.
struct SystemPointers {
  int neq;
  const int* ia;
  const int* ja;
  const double* a;
  double* x;
  const double* rhs;
  double* d;
  double* p;
  double* q;
};

SystemPointers system_pointers(const ImsLinearSystem& sys) {
  return {sys.neq,        sys.ia.data(), sys.ja.data(), sys.a.data(), sys.x.data(),
          sys.rhs.data(), sys.d.data(),  sys.p.data(),  sys.q.data()};
}

}  // namespace

namespace {

// The matrix of the system in compressed rows: its products.
struct CompressedRows {
  int neq;
  const int* ia;
  const int* ja;
  const double* a;
  explicit CompressedRows(const ImsLinearSystem& sys)
      : neq(sys.neq), ia(sys.ia.data()), ja(sys.ja.data()), a(sys.a.data()) {}
  double row(int i, const double* x) const { return row_product(ia, ja, a, x, i); }
  double matvec_dot(const double* x, double* y, const double* w) const {
    return qv::matvec_dot(neq, ia, ja, a, x, y, w);
  }
  void residual(const double* x, const double* rhs, double* d) const { qv::residual(neq, ia, ja, a, x, rhs, d); }
};

// The preconditioner IPC of the system applied whole: apply(r, z) gives z = M^-1 r.
struct WholePreconditioner : CompressedRows {
  const ImsLinearSystem& sys;
  explicit WholePreconditioner(const ImsLinearSystem& s) : CompressedRows(s), sys(s) {}
  static constexpr bool fused = false;
  void apply(const Array1<double>& r, const Array1<double>& z) const {
    ims_pc_apply(sys.ipc, sys.nja, sys.neq, sys.apc, sys.iapc, sys.japc, sys.jlu, sys.iw, r, z);
  }
  void back(const Array1<double>&) const {}
  double forward_row(int, double t, const double*, double) const { return t; }
};

// ILU0/MILU0 in solve order, whose forward substitution runs inside the loop that forms the
// vector it is applied to (row i of L^-1 r needs r(i) and the rows before it): in CG the update
// of x and the residual, in BiCGSTAB the loops that form p and q. The vector is not streamed
// again for it, and the loops and the substitution keep their arithmetic.
struct FusedSplitIlu0 : CompressedRows {
  const Array1<double>& apc;
  const ImsIlu0Split& lu;
  FusedSplitIlu0(const ImsLinearSystem& s, const ImsIlu0Split& l) : CompressedRows(s), apc(s.apc), lu(l) {}
  static constexpr bool fused = true;
  void apply(const Array1<double>& r, const Array1<double>& z) const { ims_ilu0_split_apply(neq, apc, lu, r, z); }
  void back(const Array1<double>& z) const { ims_ilu0_split_back(neq, apc, lu, z); }
  double forward_row(int i, double t, const double* z, double prev) const {
    const int* il = lu.il.data();
    return ims_ilu0_forward_row(i, il, il + 1, lu.al.data(), lu.jl.data(), t, z, prev);
  }
};

// The same with the matrix and its factors in stencil layout: the same numbers again.
template <bool Lower>
struct FusedStencilIlu0 {
  int neq;
  StencilRows<Lower> st;
  static constexpr bool fused = true;
  [[gnu::always_inline]] double row(int i, const double* x) const { return st.product(i, x); }
  double matvec_dot(const double* x, double* y, const double* w) const {
    const StencilRows<Lower> rows = st;
    double dot = 0.0;
    int i = 0;
    for (; i + 1 < neq; i += 2) {
      double s0, s1;
      rows.product_pair(i, x, s0, s1);
      y[i] = s0;
      y[i + 1] = s1;
      dot += w[i] * s0;
      dot += w[i + 1] * s1;
    }
    for (; i < neq; ++i) {
      const double s = rows.product(i, x);
      y[i] = s;
      dot += w[i] * s;
    }
    return dot;
  }
  void residual(const double* x, const double* rhs, double* d) const {
    const StencilRows<Lower> rows = st;
    for (int i = 0; i < neq; ++i) d[i] = rhs[i] - rows.product(i, x);
  }
  void apply(const Array1<double>& r, const Array1<double>& z) const { ims_stencil_apply(neq, st, r.data(), z.data()); }
  void back(const Array1<double>& z) const { ims_stencil_back(neq, st, z.data()); }
  [[gnu::always_inline]] double forward_row(int i, double t, const double* z, double prev) const {
    return st.forward(i, t, z, prev);
  }
};

// The iterations with the preconditioner pc (WholePreconditioner or FusedSplitIlu0).
template <class Pc>
void cg_iterations(int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys, const ImsInnerSettings& set,
                   const ImsConvergenceTrack& track, const Pc& pc) {
  innerit = 0;
  const auto [neq, ia, ja, a, x, rhs, d, p, q] = system_pointers(sys);
  double* z = sys.z.data();
  double rho0 = 0.0;
  bool forward_done = false;  // z holds L^-1 d from the last update (fused only)
  for (int iiter = 1; iiter <= set.itmax; ++iiter) {
    ++innerit;
    ++niterc;
    if (forward_done) {
      pc.back(sys.z);
    } else {
      pc.apply(sys.d, sys.z);
    }
    const double rho = dot(neq, d, z);
    if (iiter == 1) {
      for (int i = 0; i < neq; ++i) p[i] = z[i];
    } else {
      const double beta = rho / rho0;
      for (int i = 0; i < neq; ++i) p[i] = z[i] + beta * p[i];
    }
    const double sigma = pc.matvec_dot(p, q, p);
    const double alpha = rho / guarded(sigma);

    IterationFigures f;
    if constexpr (Pc::fused) {
      double prev = 0.0;
      // The pointers are init-captures: clang 14 does not capture a structured binding itself.
      f = update_rows(
          neq, track, [&, p = p, x = x, d = d, q = q ](int i) __attribute__((always_inline)) {
            const double dx = alpha * p[i];
            x[i] += dx;
            const double r = d[i] - alpha * q[i];
            d[i] = r;
            const double t = pc.forward_row(i, r, z, prev);
            z[i] = t;
            prev = t;
            return std::pair<double, double>(dx, r);
          });
      forward_done = true;
    } else {
      f = update_rows(neq, track, [=, p = p, x = x, d = d, q = q](int i) {
        const double dx = alpha * p[i];
        x[i] += dx;
        const double r = d[i] - alpha * q[i];
        d[i] = r;
        return std::pair<double, double>(dx, r);
      });
    }
    write_record(track, niterc, iiter, alpha, nullptr);

    if (inner_stop(set, f, innerit, icnvg)) break;
    if (util_is_same(rho, rho0)) break;
    if (set.north > 0 && (iiter + 1) % set.north == 0) {
      pc.residual(x, rhs, d);
      forward_done = false;  // the residual changed: substitute it whole
    }
    if (rho == 0.0) break;
    rho0 = rho;
  }
  if (icnvg < 0) icnvg = 0;
}

template <class Pc>
void bicgstab_iterations(int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys, const ImsInnerSettings& set,
                         const ImsConvergenceTrack& track, const Pc& pc) {
  innerit = 0;
  if (set.itmax < 1) {
    if (icnvg < 0) icnvg = 0;
    return;
  }
  const auto [neq, ia, ja, a, x, rhs, d, p, q] = system_pointers(sys);
  double* t = sys.t.data();
  double* v = sys.v.data();
  double* dhat = sys.dhat.data();
  double* phat = sys.phat.data();
  double* qhat = sys.qhat.data();
  const double* dsc = sys.dscale.data();
  const double* dsc2 = sys.dscale2.data();
  // rho = dhat . d of each iteration is summed, in row order, in the loop that last wrote d: this
  // copy, then the update of the iteration before.
  double rho_next = 0.0;
  for (int i = 0; i < neq; ++i) {
    dhat[i] = d[i];
    rho_next += dhat[i] * d[i];
  }
  double rho0 = 0.0, alpha0 = 0.0, omega0 = 0.0;
  for (int iiter = 1; iiter <= set.itmax; ++iiter) {
    ++innerit;
    ++niterc;
    const double rho = rho_next;
    // With fused substitutions the forward sweep of each preconditioned vector runs in the loop
    // that forms the vector (its row i needs only row i and the rows before it).
    const double beta = iiter == 1 ? 0.0 : (rho / rho0) * (alpha0 / omega0);
    if constexpr (Pc::fused) {
      double prev = 0.0;
      for (int i = 0; i < neq; ++i) {
        const double pi = iiter == 1 ? d[i] : d[i] + beta * (p[i] - omega0 * v[i]);
        p[i] = pi;
        prev = pc.forward_row(i, pi, phat, prev);
        phat[i] = prev;
      }
      pc.back(sys.phat);
    } else {
      if (iiter == 1) {
        for (int i = 0; i < neq; ++i) p[i] = d[i];
      } else {
        for (int i = 0; i < neq; ++i) p[i] = d[i] + beta * (p[i] - omega0 * v[i]);
      }
      pc.apply(sys.p, sys.phat);
    }
    const double dhatv = pc.matvec_dot(phat, v, dhat);
    const double alpha = rho / guarded(dhatv);
    if constexpr (Pc::fused) {
      double prev = 0.0;
      for (int i = 0; i < neq; ++i) {
        const double qi = d[i] - alpha * v[i];
        q[i] = qi;
        prev = pc.forward_row(i, qi, qhat, prev);
        qhat[i] = prev;
      }
      pc.back(sys.qhat);
    } else {
      for (int i = 0; i < neq; ++i) q[i] = d[i] - alpha * v[i];
      pc.apply(sys.q, sys.qhat);
    }
    // t = A qhat with t.q and t.t, each summed in row order.
    double tq = 0.0, tt = 0.0;
    for (int i = 0; i < neq; ++i) {
      const double s = pc.row(i, qhat);
      t[i] = s;
      tq += s * q[i];
      tt += s * s;
    }
    const double omega = tq / guarded(tt);

    IterationFigures f;
    rho_next = 0.0;
    if (sys.iscl == 0) {
      // The pointers are init-captures: clang 14 does not capture a structured binding itself.
      f = update_rows(neq, track, [=, &rho_next, x = x, d = d, q = q](int i) {
        const double dx = alpha * phat[i] + omega * qhat[i];
        x[i] += dx;
        const double r = q[i] - omega * t[i];
        d[i] = r;
        rho_next += dhat[i] * r;
        return std::pair<double, double>(dx, r);
      });
    } else {
      f = update_rows(neq, track, [=, &rho_next, x = x, d = d, q = q](int i) {
        const double dx = alpha * phat[i] + omega * qhat[i];
        x[i] += dx;
        const double r = q[i] - omega * t[i];
        d[i] = r;
        rho_next += dhat[i] * r;
        return std::pair<double, double>(dx * dsc2[i], r / dsc[i]);
      });
    }
    write_record(track, niterc, iiter, alpha, &omega);

    if (inner_stop(set, f, innerit, icnvg)) break;
    if (util_is_same(rho, rho0) || util_is_same(alpha, alpha0) || util_is_same(omega, omega0)) break;
    if (set.north > 0 && (iiter + 1) % set.north == 0) {
      pc.residual(x, rhs, d);
      rho_next = dot(neq, dhat, d);
    }
    if (rho * omega == 0.0) break;
    rho0 = rho;
    alpha0 = alpha;
    omega0 = omega;
  }
  if (icnvg < 0) icnvg = 0;
}

// CG on the stencil's factors of a symmetric matrix, M = L U with U = F L^T (F the diagonal of
// the pivots): rho = d.z = w.(F^-1 w) with w = L^-1 d comes out of the forward sweep, which runs
// inside the update of x and d, and p = z + beta p is formed inside the back sweep. One
// iteration streams the vectors in three passes instead of five. The method is that of the
// loops above; the rounding of rho is not, so an iteration count may differ by one.
template <class Pc>
void cg_stencil_fused(int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys, const ImsInnerSettings& set,
                      const ImsConvergenceTrack& track, const Pc& pc) {
  innerit = 0;
  const auto [neq, ia, ja, a, x, rhs, d, p, q] = system_pointers(sys);
  double* z = sys.z.data();
  const auto& st = pc.st;
  const double* piv = st.piv;
  // Captured by copy: the compilers this code is built with do not all let a lambda refer to a
  // structured binding.
  auto forward_all = [&, d = d, neq = neq]() {
    double prev = 0.0, rho = 0.0;
    for (int i = 0; i < neq; ++i) {
      prev = st.forward(i, d[i], z, prev);
      z[i] = prev;
      rho += prev * prev * piv[i];
    }
    return rho;
  };
  double rho = set.itmax >= 1 ? forward_all() : 0.0;
  double rho0 = 0.0;
  for (int iiter = 1; iiter <= set.itmax; ++iiter) {
    ++innerit;
    ++niterc;
    double next = 0.0;
    if (iiter == 1) {
      for (int i = neq - 1; i >= 0; --i) {
        next = st.back(i, z, next);
        z[i] = next;
        p[i] = next;
      }
    } else {
      const double beta = rho / rho0;
      for (int i = neq - 1; i >= 0; --i) {
        next = st.back(i, z, next);
        z[i] = next;
        p[i] = next + beta * p[i];
      }
    }
    const double sigma = pc.matvec_dot(p, q, p);
    const double alpha = rho / guarded(sigma);

    double rho_next = 0.0, prev = 0.0;
    // The pointers are init-captures: clang 14 does not capture a structured binding itself.
    const IterationFigures f = update_rows(
        neq, track, [&, p = p, x = x, d = d, q = q ](int i) __attribute__((always_inline)) {
          const double dx = alpha * p[i];
          x[i] += dx;
          const double r = d[i] - alpha * q[i];
          d[i] = r;
          prev = st.forward(i, r, z, prev);
          z[i] = prev;
          rho_next += prev * prev * piv[i];
          return std::pair<double, double>(dx, r);
        });
    write_record(track, niterc, iiter, alpha, nullptr);

    if (inner_stop(set, f, innerit, icnvg)) break;
    if (util_is_same(rho, rho0)) break;
    if (set.north > 0 && (iiter + 1) % set.north == 0) {
      pc.residual(x, rhs, d);
      rho_next = forward_all();
    }
    if (rho == 0.0) break;
    rho0 = rho;
    rho = rho_next;
  }
  if (icnvg < 0) icnvg = 0;
}

enum class Method { cg, bicgstab };

// The iterations of method with the preconditioner pc.
template <class Pc>
void iterate(Method method, int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys,
             const ImsInnerSettings& set, const ImsConvergenceTrack& track, const Pc& pc) {
  if (method == Method::cg) {
    cg_iterations(icnvg, innerit, niterc, sys, set, track, pc);
  } else {
    bicgstab_iterations(icnvg, innerit, niterc, sys, set, track, pc);
  }
}

// ILU0/MILU0 through the factors in solve order lu, any other preconditioner whole.
void iterate_split(Method method, int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys,
                   const ImsInnerSettings& set, const ImsConvergenceTrack& track, const ImsIlu0Split& lu) {
  auto stencil = [&](const auto& pc) {
    if (method == Method::cg && sys.fused_cg) {
      cg_stencil_fused(icnvg, innerit, niterc, sys, set, track, pc);
    } else {
      iterate(method, icnvg, innerit, niterc, sys, set, track, pc);
    }
  };
  if ((sys.ipc == IPC_ILU0 || sys.ipc == IPC_MILU0) && sys.stencil != nullptr) {
    if (sys.stencil->keeps_lower()) {
      stencil(FusedStencilIlu0<true>{sys.neq, ims_stencil_rows<true>(*sys.stencil, sys.apc)});
    } else {
      stencil(FusedStencilIlu0<false>{sys.neq, ims_stencil_rows<false>(*sys.stencil, sys.apc)});
    }
  } else if (sys.ipc == IPC_ILU0 || sys.ipc == IPC_MILU0) {
    iterate(method, icnvg, innerit, niterc, sys, set, track, FusedSplitIlu0{sys, lu});
  } else {
    iterate(method, icnvg, innerit, niterc, sys, set, track, WholePreconditioner{sys});
  }
}

}  // namespace

void ims_cg(int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys, const ImsInnerSettings& set,
            const ImsConvergenceTrack& track) {
  iterate(Method::cg, icnvg, innerit, niterc, sys, set, track, WholePreconditioner{sys});
}

void ims_cg(int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys, const ImsInnerSettings& set,
            const ImsConvergenceTrack& track, const ImsIlu0Split& lu) {
  iterate_split(Method::cg, icnvg, innerit, niterc, sys, set, track, lu);
}

void ims_bicgstab(int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys, const ImsInnerSettings& set,
                  const ImsConvergenceTrack& track) {
  iterate(Method::bicgstab, icnvg, innerit, niterc, sys, set, track, WholePreconditioner{sys});
}

void ims_bicgstab(int& icnvg, int& innerit, int& niterc, const ImsLinearSystem& sys, const ImsInnerSettings& set,
                  const ImsConvergenceTrack& track, const ImsIlu0Split& lu) {
  iterate_split(Method::bicgstab, icnvg, innerit, niterc, sys, set, track, lu);
}

void ims_scale(int option, int iscl, int neq, int /*nja*/, const Array1<int>& ia_, const Array1<int>& ja_,
               const Array1<double>& amat_, const Array1<double>& x_, const Array1<double>& rhs_,
               const Array1<double>& dscale_, const Array1<double>& dscale2_) {
  if (neq < 1) return;
  const int* ia = ia_.data();
  const int* ja = ja_.data();
  double* amat = amat_.data();
  double* x = x_.data();
  double* rhs = rhs_.data();
  double* d1 = dscale_.data();
  double* d2 = dscale2_.data();
  const int n = neq;
  if (option == 0) {
    if (iscl == 1) {
      for (int i = 0; i < n; ++i) {
        // A zero or missing diagonal keeps its row and column unscaled.
        const double diag = ia[i + 1] > ia[i] ? std::fabs(amat[ia[i] - 1]) : 0.0;
        const double f = diag > 0.0 ? 1.0 / std::sqrt(diag) : 1.0;
        d1[i] = f;
        d2[i] = f;
      }
      for (int i = 0; i < n; ++i) {
        const int k1 = ia[i + 1] - 1;
        for (int k = ia[i] - 1; k < k1; ++k) amat[k] = amat[k] * d1[i] * d2[ja[k] - 1];
      }
    } else if (iscl == 2) {
      for (int i = 0; i < n; ++i) {
        const int k0 = ia[i] - 1, k1 = ia[i + 1] - 1;
        double s = 0.0;
        for (int k = k0; k < k1; ++k) s += amat[k] * amat[k];
        s = std::sqrt(s);
        d1[i] = (s == 0.0 || k1 <= k0) ? 1.0 : 1.0 / s;
        for (int k = k0; k < k1; ++k) amat[k] *= d1[i];
      }
      for (int i = 0; i < n; ++i) d2[i] = 0.0;
      for (int i = 0; i < n; ++i) {
        const int k1 = ia[i + 1] - 1;
        for (int k = ia[i] - 1; k < k1; ++k) d2[ja[k] - 1] += amat[k] * amat[k];
      }
      for (int j = 0; j < n; ++j) d2[j] = d2[j] == 0.0 ? 1.0 : 1.0 / std::sqrt(d2[j]);
      for (int i = 0; i < n; ++i) {
        const int k1 = ia[i + 1] - 1;
        for (int k = ia[i] - 1; k < k1; ++k) amat[k] *= d2[ja[k] - 1];
      }
    } else {
      return;
    }
    for (int i = 0; i < n; ++i) {
      x[i] /= d2[i];
      rhs[i] *= d1[i];
    }
  } else {
    for (int i = 0; i < n; ++i) x[i] *= d2[i];
    for (int i = 0; i < n; ++i) {
      const int k1 = ia[i + 1] - 1;
      for (int k = ia[i] - 1; k < k1; ++k) amat[k] = amat[k] / d1[i] / d2[ja[k] - 1];
      rhs[i] /= d1[i];
    }
  }
}

// ---------------------------------------------------------------------------------------------

namespace {

// The rounds of a well-mixed 64-bit hash: four lanes run side by side, so the pass is not one
// chain of dependent multiplications.
constexpr std::uint64_t PRIME1 = 0x9E3779B185EBCA87ULL, PRIME2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t PRIME3 = 0x165667B19E3779F9ULL, PRIME4 = 0x85EBCA77C2B2AE63ULL;

inline std::uint64_t rotl(std::uint64_t x, int r) {
  return (x << r) | (x >> (64 - r));
}
inline std::uint64_t round(std::uint64_t acc, std::uint64_t v) {
  return rotl(acc + v * PRIME2, 31) * PRIME1;
}

}  // namespace

namespace {

constexpr std::uint64_t FINGERPRINT_LANES[4] = {PRIME1 + PRIME2, PRIME2, 0, 0 - PRIME1};

inline std::uint64_t value_bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The fingerprint of n values from its four lanes (values 0 .. n4-1, n4 = n rounded down to a
// multiple of 4, value k in lane k mod 4) and the remaining values a[n4 .. n-1].
std::uint64_t fingerprint_finish(const std::uint64_t lane[4], int n, const double* a) {
  std::uint64_t h = rotl(lane[0], 1) + rotl(lane[1], 7) + rotl(lane[2], 12) + rotl(lane[3], 18);
  for (int k = 0; k < 4; ++k) h = (h ^ round(0, lane[k])) * PRIME1 + PRIME4;
  for (int i = n & ~3; i < n; ++i) h = rotl(h ^ round(0, value_bits(a[i])), 27) * PRIME1 + PRIME4;
  h ^= static_cast<std::uint64_t>(n);
  h ^= h >> 33;
  h *= PRIME2;
  h ^= h >> 29;
  h *= PRIME3;
  h ^= h >> 32;
  return h;
}

}  // namespace

std::uint64_t ims_fingerprint(int n, const double* a) {
  std::uint64_t lane[4] = {FINGERPRINT_LANES[0], FINGERPRINT_LANES[1], FINGERPRINT_LANES[2], FINGERPRINT_LANES[3]};
  for (int i = 0; i + 4 <= n; i += 4) {
    for (int k = 0; k < 4; ++k) lane[k] = round(lane[k], value_bits(a[i + k]));
  }
  return fingerprint_finish(lane, n, a);
}

std::uint64_t ims_residual_fingerprint(int neq, const int* ia, const int* ja, const double* a, const double* x,
                                       const double* rhs, double* d, double& sumsq, double& rmax) {
  if (neq < 1) {
    sumsq = rmax = 0.0;
    return ims_fingerprint(0, a);
  }
  const int nja = ia[neq] - 1;
  const int n4 = nja & ~3;
  std::uint64_t lane[4] = {FINGERPRINT_LANES[0], FINGERPRINT_LANES[1], FINGERPRINT_LANES[2], FINGERPRINT_LANES[3]};
  ims::ResidualRows res;
  for (int i = 0; i < neq; ++i) {
    const int k0 = ia[i] - 1, k1 = ia[i + 1] - 1;
    ims::prefetch(a + k0, ims::PREFETCH_AHEAD);
    ims::prefetch(ja + k0, ims::PREFETCH_AHEAD);
    double s = 0.0;
    for (int k = k0; k < k1; ++k) {
      const double v = a[k];
      s += v * x[ja[k] - 1];
      if (k < n4) lane[k & 3] = round(lane[k & 3], value_bits(v));
    }
    res.add(d, i, rhs[i], s);
  }
  sumsq = res.sumsq;
  rmax = res.rmax;
  return fingerprint_finish(lane, nja, a);
}

void ims_matvec(int /*nja*/, int n, const Array1<double>& a, const Array1<double>& x, const Array1<double>& y,
                const Array1<int>& ia, const Array1<int>& ja) {
  if (n < 1) return;
  const int* pia = ia.data();
  const int* pja = ja.data();
  const double* pa = a.data();
  const double* px = x.data();
  double* py = y.data();
  for (int i = 0; i < n; ++i) py[i] = row_product(pia, pja, pa, px, i);
}

double ims_norm2(int n, const Array1<double>& x) {
  if (n < 1) return 0.0;
  const double* px = x.data();
  if (n == 1) return std::fabs(px[0]);
  double scale = 0.0, ssq = 1.0;
  for (int i = 0; i < n; ++i) {
    if (px[i] == 0.0) continue;
    const double absxi = std::fabs(px[i]);
    if (scale < absxi) {
      const double r = scale / absxi;
      ssq = 1.0 + ssq * r * r;
      scale = absxi;
    } else {
      const double r = absxi / scale;
      ssq += r * r;
    }
  }
  return scale * std::sqrt(ssq);
}

void ims_sort_int(int n, const Array1<int>& x) {
  int* px = x.data();
  for (int i = 0; i < n - 1; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (px[j] < px[i]) std::swap(px[i], px[j]);
    }
  }
}

}  // namespace qv
