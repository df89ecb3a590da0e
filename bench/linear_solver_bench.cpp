// The linear solver on systems like those of a steady groundwater model.
//
// BM_CgIlu0_LogNormal: 100x100x100 cells, log-normal conductivity (sigma 1 in ln K), harmonic-
// mean conductances, fixed heads on the faces x = 0 and x = 1 (identity rows, as the solution
// holds fixed cells), solved by the program's CG + ILU0 with INNER_RCLOSE 1e-9 RELATIVE_RCLOSE
// and a negligible INNER_DVCLOSE. It reports the inner iterations, the time per iteration, the
// time per iteration that memory bandwidth allows (the bytes one iteration streams divided by a
// STREAM-style triad bandwidth measured just before each solve), their ratio (the median
// solve's, with the smallest and largest), the heap allocations made during a solve, and the
// iterations of a textbook ILU(0)-preconditioned CG on the same matrix with the same stop. Pin
// it to one core (taskset -c N) and repeat (--benchmark_repetitions=5) for the spread.
// BM_CgIlu0_Laplacian / BM_BicgstabIlut_Laplacian: a 7-point Laplacian of 100x100x20 cells.
// BM_StencilPasses: the once-per-matrix passes of the stencil layout on the log-normal system
// (0 detecting the pattern, 1 checking a matrix against the one held while forming its
// residual and its symmetry, 2 factoring it, 3 copying it in, 4 the check of pass 1 without
// the symmetry, as a solve after one of the same matrix does it, 5 that check for a stencil that
// keeps its lower entries, as BiCGSTAB's does), each over the whole system.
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

#include "bench_common.hpp"
#include "solution/ims_linear.hpp"
#include "solution/ims_stencil.hpp"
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

using qv::bench::cg_ilu0_bytes;
using qv::bench::laplacian_system;
using qv::bench::lognormal_system;
using qv::bench::System;
using qv::bench::textbook_pcg;
using qv::bench::triad_bandwidth;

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
//
// The argument is the layout of the solve (qv::ImsLayout): 0 the stencil layout with the fused
// CG loops (what a run takes on this system), 1 the compressed rows, 2 the stencil layout with
// the loops of the compressed rows (the same numbers as 1).
void BM_CgIlu0_LogNormal(benchmark::State& state) {
  const System& s = lognormal_system();
  const qv::ImsLayoutScope layout(static_cast<qv::ImsLayout>(state.range(0)));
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
    solves.push_back({seconds / inner, cg_ilu0_bytes(s.neq, s.nja) / bw});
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
  state.counters["triad_GB_per_s"] = cg_ilu0_bytes(s.neq, s.nja) / median.bound / 1e9;
  state.counters["MB_per_iteration"] = cg_ilu0_bytes(s.neq, s.nja) / 1e6;
  state.counters["allocations"] = static_cast<double>(allocs);
  state.counters["textbook_pcg_iterations"] = textbook;
  state.counters["icnvg"] = icnvg;
  state.counters["stencil"] = h.sol.uses_stencil();
}
BENCHMARK(BM_CgIlu0_LogNormal)->ArgName("layout")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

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

void BM_StencilPasses(benchmark::State& state) {
  const System& s = lognormal_system();
  const int neq = s.neq;
  std::vector<int> flags(neq), work(neq);
  std::vector<double> diag(neq), upper(3 * static_cast<std::size_t>(neq)), lower(3 * static_cast<std::size_t>(neq));
  std::vector<double> piv(neq), d(neq);
  std::vector<double> x(s.rhs);
  qv::ImsStencil st;
  st.flags = qv::Array1<int>(flags.data(), neq);
  st.diag = qv::Array1<double>(diag.data(), neq);
  st.upper = qv::Array1<double>(upper.data(), 3 * neq);
  st.lower = qv::Array1<double>(lower.data(), state.range(0) == 5 ? 3 * neq : 1);
  const qv::Array1<int> ia(const_cast<int*>(s.ia.data()), neq + 1), ja(const_cast<int*>(s.ja.data()), s.nja);
  const qv::Array1<double> a(const_cast<double*>(s.a.data()), s.nja), pv(piv.data(), neq);
  const qv::Array1<int> w(work.data(), neq);
  if (!qv::ims_stencil_detect(neq, ia, ja, st)) {
    state.SkipWithError("not a stencil");
    return;
  }
  qv::ims_stencil_copy(neq, a, ia, st);
  double sumsq = 0.0, rmax = 0.0;
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        benchmark::DoNotOptimize(qv::ims_stencil_detect(neq, ia, ja, st));
        break;
      case 1:
        benchmark::DoNotOptimize(
            qv::ims_stencil_compare(neq, a, ia, st, true, w, x.data(), s.rhs.data(), d.data(), sumsq, rmax));
        break;
      case 2:
        benchmark::DoNotOptimize(qv::ims_stencil_factor(neq, a, ia, st, pv, 0.0));
        break;
      case 3:
        qv::ims_stencil_copy(neq, a, ia, st);
        break;
      default:
        benchmark::DoNotOptimize(
            qv::ims_stencil_compare(neq, a, ia, st, false, w, x.data(), s.rhs.data(), d.data(), sumsq, rmax));
        break;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StencilPasses)->ArgName("pass")->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
