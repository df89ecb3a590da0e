// The linear solver on systems like those of a steady groundwater model.
//
// BM_CgIlu0_LogNormal: 100x100x100 cells, log-normal conductivity (sigma 1 in ln K), harmonic-
// mean conductances, fixed heads on the faces x = 0 and x = 1 (identity rows, as the solution
// holds fixed cells), solved by the system's CG + ILU0 with INNER_RCLOSE 1e-9 RELATIVE_RCLOSE
// and a negligible INNER_DVCLOSE. It reports the inner iterations, the time per iteration, the
// time per iteration that memory bandwidth allows (the bytes one iteration streams divided by a
// STREAM-style triad bandwidth measured just before each solve), their ratio (the median
// solve's, with the smallest and largest), the heap allocations made during a solve, and the
// iterations of a textbook ILU(0)-preconditioned CG on the same matrix with the same stop. Pin
// it to one core (taskset -c N) and repeat (--benchmark_repetitions=5) for the spread.
// BM_CgIlu0_Laplacian / BM_BicgstabIlut_Laplacian: a 7-point Laplacian of 100x100x20 cells.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "solution/ims_linear.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/unit_table.hpp"

// Counts heap allocations while `counting` is set.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

struct System {
  int nx = 0, ny = 0, nz = 0, neq = 0, nja = 0;
  std::vector<int> ia, ja;
  std::vector<double> a, rhs;
};

int cell(const System& s, int i, int j, int k) {
  return (k * s.ny + j) * s.nx + i;
}

// A 7-point system with face conductances cond(c, d) between cells c and d (0-based); the cells
// of the faces i = 0 and i = nx-1 are fixed at heads 1 and 0.
template <class Cond>
System build(int nx, int ny, int nz, Cond&& cond) {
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
        if (fixed) s.rhs[c] = i == 0 ? 1.0 : 0.0;
        s.ia.push_back(static_cast<int>(s.ja.size()) + 1);
      }
  s.nja = static_cast<int>(s.ja.size());
  return s;
}

const System& lognormal_system() {
  static const System s = [] {
    const int n = 100;
    std::mt19937_64 rng(20240601);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> k(static_cast<std::size_t>(n) * n * n);
    for (double& v : k) v = std::exp(normal(rng));
    return build(n, n, n, [&](int c, int d) { return 2.0 * k[c] * k[d] / (k[c] + k[d]); });
  }();
  return s;
}

const System& laplacian_system() {
  static const System s = build(100, 100, 20, [](int, int) { return 1.0; });
  return s;
}

// STREAM-style triad a = b + s*c over arrays far larger than the caches: best of ten, counting
// 24 bytes per element as STREAM does. Measured afresh at each call: other work on the machine
// changes the bandwidth a core gets from one minute to the next.
double triad_bandwidth() {
  const std::size_t n = 20'000'000;
  static std::vector<double> a(n, 0.0), b(n, 1.0), c(n, 2.0);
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

// Bytes one CG + ILU0 iteration streams: the matrix (values, columns, row starts) for the
// product, the factors (values, indexes, row starts) for the two substitutions, and the
// vectors: substitutions D read, Z written, read and written (32 bytes per row), D.Z (16),
// P = Z + beta P (24), Q = A P (16), update of X, D and the figures from P and Q (48).
double cg_ilu0_bytes(const System& s) {
  const double n = s.neq, nja = s.nja;
  const double matrix = 12.0 * nja + 4.0 * n;
  const double factors = 12.0 * nja + 4.0 * n;
  return matrix + factors + (32.0 + 16.0 + 24.0 + 16.0 + 48.0) * n;
}

// The solution's side: its system, an IMS6 file with a LINEAR block, the solver.
struct Host {
  System sys;
  std::vector<double> x, rhs;
  int neq = 0, nja = 0, iprims = 0, imslinear = 0, nitermax = 0;
  qv::ImsLinearDataType sol;
  std::vector<int> start, locdv, locdr, itinner;
  std::vector<double> dvmax, drmax;
  std::vector<std::string> caccel;
  qv::ImsConvergenceTrack track;

  Host(const System& s, const std::string& linear_block) : sys(s) {
    neq = sys.neq;
    nja = sys.nja;
    x.assign(neq, 0.0);
    rhs = sys.rhs;
    static int count = 0;
    const auto path = std::filesystem::temp_directory_path() /
                      ("qvsim_linear_bench_" + std::to_string(::getpid()) + "_" + std::to_string(++count) + ".ims");
    std::ofstream(path) << "BEGIN LINEAR\n" << linear_block << "END LINEAR\n";
    int iu = 0;
    qv::openfile(iu, 0, path.string(), "IMS6");
    sol.imslinear_ar("BENCH", iu, 0, iprims, 1, 1, imslinear, neq, nja, qv::Array1<int>(sys.ia.data(), neq + 1),
                     qv::Array1<int>(sys.ja.data(), nja), qv::Array1<double>(sys.a.data(), nja),
                     qv::Array1<double>(rhs.data(), neq), qv::Array1<double>(x.data(), neq), nitermax);
    qv::unit_close(iu);
    std::filesystem::remove(path);
    start = {1, neq + 1};
    locdv = locdr = itinner = {0};
    dvmax = drmax = {0.0};
    caccel = {""};
    track.nitermax = 1;
    track.convnmod = 1;
    track.convmodstart = qv::Array1<int>(start.data(), 2);
    track.locdv = qv::Array1<int>(locdv.data(), 1);
    track.locdr = qv::Array1<int>(locdr.data(), 1);
    track.dvmax = qv::Array1<double>(dvmax.data(), 1);
    track.drmax = qv::Array1<double>(drmax.data(), 1);
    track.caccel = qv::Array1<std::string>(caccel.data(), 1);
    track.itinner = qv::Array1<int>(itinner.data(), 1);
  }
  ~Host() {
    sol.imslinear_da();
    qv::mem_reset();
  }
  // One solve from the solution's start: fixed cells at their heads (their rows then have no
  // residual, as the solution's identity rows of fixed cells), zero elsewhere; returns the
  // inner iterations.
  int solve(int& icnvg) {
    x = sys.rhs;
    int inner = 0;
    sol.imslinear_solve(icnvg, 1, 1, inner, track);
    return inner;
  }
};

// Textbook ILU(0)-preconditioned CG (incomplete factors on the matrix's pattern, the residual
// norm relative to the first): the iteration count the system's solver is compared with.
int textbook_pcg(const System& s, double rtol, int maxit) {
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
  std::vector<double> x = s.rhs, r(n), z(n), p(n), q(n);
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

void BM_StreamTriad(benchmark::State& state) {
  double bw = 0.0;
  for (auto _ : state) bw = triad_bandwidth();
  state.counters["GB_per_s"] = bw / 1e9;
}
BENCHMARK(BM_StreamTriad)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each solve is preceded by a triad measurement (outside the timed region) and compared with the
// bound of that bandwidth; the figures are the median solve's (with the smallest and largest
// ratio), so that a burst of other work on the machine during one solve or one triad does not
// decide them. Repetitions (--benchmark_repetitions) give the spread between runs.
void BM_CgIlu0_LogNormal(benchmark::State& state) {
  const System& s = lognormal_system();
  Host h(s, "LINEAR_ACCELERATION CG\nINNER_MAXIMUM 2000\nINNER_RCLOSE 1e-9 RELATIVE_RCLOSE\nINNER_DVCLOSE 1e-30\n");
  int inner = 0, icnvg = 0;
  long allocs = 0;
  struct Solve {
    double per_iteration, bound;
    double ratio() const { return per_iteration / bound; }
  };
  std::vector<Solve> solves;
  solves.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    state.PauseTiming();
    const double bw = triad_bandwidth();
    state.ResumeTiming();
    allocations = 0;
    counting = true;
    const auto t0 = std::chrono::steady_clock::now();
    inner = h.solve(icnvg);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    counting = false;
    allocs = std::max(allocs, allocations.load());
    solves.push_back({seconds / inner, cg_ilu0_bytes(s) / bw});
  }
  static const int textbook = textbook_pcg(s, 1e-9, 2000);
  std::sort(solves.begin(), solves.end(), [](const Solve& a, const Solve& b) { return a.ratio() < b.ratio(); });
  const Solve& median = solves[solves.size() / 2];
  state.counters["inner_iterations"] = inner;
  state.counters["ms_per_iteration"] = median.per_iteration * 1e3;
  state.counters["bound_ms_per_iteration"] = median.bound * 1e3;
  state.counters["ratio_to_bound"] = median.ratio();
  state.counters["ratio_min"] = solves.front().ratio();
  state.counters["ratio_max"] = solves.back().ratio();
  state.counters["triad_GB_per_s"] = cg_ilu0_bytes(s) / median.bound / 1e9;
  state.counters["MB_per_iteration"] = cg_ilu0_bytes(s) / 1e6;
  state.counters["allocations"] = static_cast<double>(allocs);
  state.counters["textbook_pcg_iterations"] = textbook;
  state.counters["icnvg"] = icnvg;
}
BENCHMARK(BM_CgIlu0_LogNormal)->Unit(benchmark::kMillisecond)->Iterations(5);

void laplacian_solve(benchmark::State& state, const std::string& block) {
  const System& s = laplacian_system();
  Host h(s, block);
  int inner = 0, icnvg = 0;
  for (auto _ : state) inner = h.solve(icnvg);
  state.counters["inner_iterations"] = inner;
  state.counters["s_per_iteration"] = benchmark::Counter(static_cast<double>(inner) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["icnvg"] = icnvg;
}

void BM_CgIlu0_Laplacian(benchmark::State& state) {
  laplacian_solve(
      state, "LINEAR_ACCELERATION CG\nINNER_MAXIMUM 2000\nINNER_RCLOSE 1e-9 RELATIVE_RCLOSE\nINNER_DVCLOSE 1e-30\n");
}
BENCHMARK(BM_CgIlu0_Laplacian)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BicgstabIlut_Laplacian(benchmark::State& state) {
  laplacian_solve(state,
                  "LINEAR_ACCELERATION BICGSTAB\nINNER_MAXIMUM 2000\nINNER_RCLOSE 1e-9 RELATIVE_RCLOSE\n"
                  "INNER_DVCLOSE 1e-30\nPRECONDITIONER_LEVELS 5\nPRECONDITIONER_DROP_TOLERANCE 1e-4\n");
}
BENCHMARK(BM_BicgstabIlut_Laplacian)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
