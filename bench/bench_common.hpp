#pragma once
// What the solver benchmarks share: a 7-point system like that of a steady groundwater model,
// the STREAM-style triad that gives the memory bandwidth of one core, the bytes one CG + ILU0
// iteration streams (so time per iteration / (bytes / bandwidth) is the ratio to the bound),
// and a textbook ILU(0)-preconditioned CG to compare the program's solver with.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace qv::bench {

struct System {
  int nx = 0, ny = 0, nz = 0, neq = 0, nja = 0;
  std::vector<int> ia, ja;
  std::vector<double> a, rhs;
  std::vector<double> x0;  // the start of an iteration; the right-hand side when empty
};

inline int cell(const System& s, int i, int j, int k) {
  return (k * s.ny + j) * s.nx + i;
}

// A 7-point system with face conductances cond(c, d) between cells c and d (0-based); the cells
// of the faces i = 0 and i = nx-1 are fixed at heads h_first and h_last.
template <class Cond>
System build(int nx, int ny, int nz, Cond&& cond, double h_first = 1.0, double h_last = 0.0) {
  System s;
  s.nx = nx;
  s.ny = ny;
  s.nz = nz;
  s.neq = nx * ny * nz;
  s.ia.reserve(s.neq + 1);
  s.ia.push_back(1);
  s.rhs.assign(s.neq, 0.0);
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int c = cell(s, i, j, k);
        const bool fixed = i == 0 || i == nx - 1;
        int nb[6], nn = 0;
        if (k > 0) nb[nn++] = cell(s, i, j, k - 1);
        if (j > 0) nb[nn++] = cell(s, i, j - 1, k);
        if (i > 0) nb[nn++] = cell(s, i - 1, j, k);
        if (i < nx - 1) nb[nn++] = cell(s, i + 1, j, k);
        if (j < ny - 1) nb[nn++] = cell(s, i, j + 1, k);
        if (k < nz - 1) nb[nn++] = cell(s, i, j, k + 1);
        const std::size_t diag = s.a.size();
        s.ja.push_back(c + 1);
        s.a.push_back(0.0);
        double sum = 0.0;
        for (int q = 0; q < nn; ++q) {
          const double cd = fixed ? 0.0 : cond(c, nb[q]);
          s.ja.push_back(nb[q] + 1);
          s.a.push_back(cd);
          sum += cd;
        }
        s.a[diag] = fixed ? 1.0 : -sum;
        if (fixed) s.rhs[c] = i == 0 ? h_first : h_last;
        s.ia.push_back(static_cast<int>(s.ja.size()) + 1);
      }
  s.nja = static_cast<int>(s.ja.size());
  return s;
}

inline const System& lognormal_system() {
  static const System s = [] {
    const int n = 100;
    std::mt19937_64 rng(20240601);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> k(static_cast<std::size_t>(n) * n * n);
    for (double& v : k) v = std::exp(normal(rng));
    // The same value both ways, bit for bit, as a model's conductance of a face.
    return build(n, n, n, [&](int c, int d) {
      const double lo = k[std::min(c, d)], hi = k[std::max(c, d)];
      return 2.0 * lo * hi / (lo + hi);
    });
  }();
  return s;
}

inline const System& laplacian_system() {
  static const System s = build(100, 100, 20, [](int, int) { return 1.0; });
  return s;
}

// STREAM-style triad a = b + s*c over arrays far larger than the caches: best of ten, counting
// 24 bytes per element as STREAM does. Measured afresh at each call: other work on the machine
// changes the bandwidth a core gets from one minute to the next. The arrays are freed on return.
inline double triad_bandwidth() {
  const std::size_t n = 20'000'000;
  std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
  double best = 1e30;
  for (int rep = 0; rep < 10; ++rep) {
    const auto t0 = std::chrono::steady_clock::now();
    const double s = 3.0 + rep;
    for (std::size_t i = 0; i < n; ++i) a[i] = b[i] + s * c[i];
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(a.data());
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return 24.0 * static_cast<double>(n) / best;
}

// Bytes one CG + ILU0 iteration streams on n rows with nja entries: the matrix (values,
// columns, row starts) for the product, the factors (values, indexes, row starts, as many as
// the matrix's) for the two substitutions, and the
// vectors: substitutions D read, Z written, read and written (32 bytes per row), D.Z (16),
// P = Z + beta P (24), Q = A P (16), update of X, D and the figures from P and Q (48).
inline double cg_ilu0_bytes(double n, double nja) {
  const double matrix = 12.0 * nja + 4.0 * n;
  const double factors = 12.0 * nja + 4.0 * n;
  return matrix + factors + (32.0 + 16.0 + 24.0 + 16.0 + 48.0) * n;
}

// Textbook ILU(0)-preconditioned CG (incomplete factors on the matrix's pattern, the residual
// norm relative to the first): the iteration count the program's solver is compared with.
inline int textbook_pcg(const System& s, double rtol, int maxit) {
  const int n = s.neq;
  std::vector<double> lu = s.a;
  std::vector<int> pos(n, -1), diag(n);
  for (int i = 0; i < n; ++i) diag[i] = s.ia[i] - 1;  // the diagonal stands first
  for (int i = 0; i < n; ++i) {
    const int k0 = s.ia[i] - 1, k1 = s.ia[i + 1] - 1;
    for (int k = k0; k < k1; ++k) pos[s.ja[k] - 1] = k;
    // Eliminate with the lower entries in increasing column order (columns ascend after the diagonal).
    for (int k = k0 + 1; k < k1; ++k) {
      const int r = s.ja[k] - 1;
      if (r >= i) break;
      lu[k] /= lu[diag[r]];
      for (int q = s.ia[r]; q < s.ia[r + 1] - 1; ++q) {
        const int c = s.ja[q] - 1;
        if (c > r && pos[c] >= 0) lu[pos[c]] -= lu[k] * lu[q];
      }
    }
    for (int k = k0; k < k1; ++k) pos[s.ja[k] - 1] = -1;
  }
  auto precond = [&](const std::vector<double>& r, std::vector<double>& z) {
    for (int i = 0; i < n; ++i) {
      double t = r[i];
      for (int k = s.ia[i]; k < s.ia[i + 1] - 1; ++k)
        if (s.ja[k] - 1 < i) t -= lu[k] * z[s.ja[k] - 1];
      z[i] = t;
    }
    for (int i = n - 1; i >= 0; --i) {
      double t = z[i];
      for (int k = s.ia[i]; k < s.ia[i + 1] - 1; ++k)
        if (s.ja[k] - 1 > i) t -= lu[k] * z[s.ja[k] - 1];
      z[i] = t / lu[diag[i]];
    }
  };
  std::vector<double> x = s.x0.empty() ? s.rhs : s.x0, r(n), z(n), p(n), q(n);
  for (int i = 0; i < n; ++i) {
    double t = 0.0;
    for (int k = s.ia[i] - 1; k < s.ia[i + 1] - 1; ++k) t += s.a[k] * x[s.ja[k] - 1];
    r[i] = s.rhs[i] - t;
  }
  double r0 = 0.0;
  for (double v : r) r0 += v * v;
  r0 = std::sqrt(r0);
  double rho0 = 0.0;
  for (int it = 1; it <= maxit; ++it) {
    precond(r, z);
    double rho = 0.0;
    for (int i = 0; i < n; ++i) rho += r[i] * z[i];
    const double beta = it == 1 ? 0.0 : rho / rho0;
    for (int i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];
    double pq = 0.0;
    for (int i = 0; i < n; ++i) {
      double t = 0.0;
      for (int k = s.ia[i] - 1; k < s.ia[i + 1] - 1; ++k) t += s.a[k] * p[s.ja[k] - 1];
      q[i] = t;
      pq += p[i] * t;
    }
    const double alpha = rho / pq;
    double rr = 0.0;
    for (int i = 0; i < n; ++i) {
      x[i] += alpha * p[i];
      r[i] -= alpha * q[i];
      rr += r[i] * r[i];
    }
    if (std::sqrt(rr) <= rtol * r0) return it;
    rho0 = rho;
  }
  return maxit;
}

}  // namespace qv::bench
