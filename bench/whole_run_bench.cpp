// Whole runs of the steady confined model of bench/model_generator.hpp (log-normal K with sigma 1
// in ln K from an input array file, fixed heads on two opposite faces, five wells) on N x N x N
// cells, N = 50, 100, 150 and 200, the flow model alone (one step) and with a transport model on
// the same grid (two steps). Each run goes through the run driver in a child process, so that
// its peak memory is its own. Reported per run:
//   setup_us_per_cell  wall time of creation, reading and allocation (run_initialize) per cell;
//                      setup_cpu_us_per_cell the processor time of the same (user and system,
//                      page faults included), less sensitive to other work on the machine
//   iterations         inner iterations of the flow solution (INNERTOT_SIM)
//   ms_per_iteration   the flow solution's linear-solve time (TTSOLN) per inner iteration
//   bound_ratio        that time over the memory-bandwidth bound of one CG + ILU0 iteration (the
//                      bytes of bench_common.hpp over a triad bandwidth measured just before)
//   bytes_per_cell     peak resident memory of the child per cell
//   run_over_plain     the whole run's wall time over the time a textbook ILU(0)-preconditioned
//                      CG takes to solve the same flow system from the same start to the same
//                      relative residual, measured right after the run (flow alone only)
// and the wall times of the stretches. Pin it to one core (taskset -c N); the 200^3 runs need
// several GB each: run them one at a time (--benchmark_filter=.../200/...).
//
// BM_TransportFromFiles/n:N: a transport run alone, reading a steady flow run's files through
// FMI6 for 20 steps (see BM_TransportFromFiles below); --benchmark_repetitions=3 gives medians.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_common.hpp"
#include "model_generator.hpp"
#include "run/command_line.hpp"
#include "run/run_driver.hpp"
#include "run/run_state.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/unit_table.hpp"
#include "utilities/version.hpp"

namespace {

struct RunFigures {
  double wall = 0.0, solve = 0.0, formulate = 0.0, solve_transport = 0.0;
  double read = 0.0, steps = 0.0, finish = 0.0;  // wall times of the three stretches
  double read_cpu = 0.0;                         // processor time (user and system) of the first stretch
  double cpu = 0.0;                              // processor time of the whole run
  int iterations = 0, iterations_transport = 0, neq = 0, nja = 0;
  int nstp = 0, outer = 0, outer_max = 0;  // time steps; outer iterations of the first solution
  int status = -1;
};

double cpu_seconds() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

// A scalar of the memory manager, or 0 when it is not there.
template <class T>
T registered(const char* name, const char* path) {
  T* p = nullptr;
  qv::mem_setptr(p, name, path);
  return p ? *p : T{};
}

// In the child: the run driver's stretches, reading the solutions' figures before the final phase.
RunFigures run_in_child(bool transport) {
  RunFigures f;
  std::ostringstream screen;
  qv::set_screen_stream(&screen);
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = cpu_seconds();
  try {
    const char* argv[] = {"qvsim"};
    qv::run_state_reset();
    qv::set_command_line_text("qvsim");
    qv::cli_read_arguments(1, argv);
    qv::run_initialize();
    const auto t1 = std::chrono::steady_clock::now();
    f.read = std::chrono::duration<double>(t1 - t0).count();
    f.read_cpu = cpu_seconds() - c0;
    const auto& t = qv::tdis();
    while (*t.TOTALSIMTIME > *t.TOTIM) {
      const bool more = qv::run_do_timestep();
      const int outer = registered<int>("IOUTTOT_TIMESTEP", "SLN_1");
      f.nstp += 1;
      f.outer += outer;
      f.outer_max = std::max(f.outer_max, outer);
      if (!more) break;
    }
    f.steps = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    f.solve = registered<double>("TTSOLN", "SLN_1");
    f.formulate = registered<double>("TTFORM", "SLN_1");
    f.iterations = registered<int>("INNERTOT_SIM", "SLN_1");
    f.neq = registered<int>("NEQ", "SLN_1");
    f.nja = registered<int>("NJA", "SLN_1");
    if (transport) {
      f.solve_transport = registered<double>("TTSOLN", "SLN_2");
      f.iterations_transport = registered<int>("INNERTOT_SIM", "SLN_2");
    }
    f.finish = -std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    qv::run_finalize();
    f.status = 0;
  } catch (const qv::StopRun& s) {
    f.status = s.process_status();
  }
  f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  f.cpu = cpu_seconds() - c0;
  if (f.finish < 0.0) f.finish += f.wall;
  return f;
}

// Runs `child` in a forked child process started in `dir` and reads back the figures it
// returns (a plain struct with a `status`, -1 when nothing came back); `peak_kib` is the
// child's peak resident memory. False when the pipe could not be made.
template <class Figures, class Child>
bool run_forked(const std::filesystem::path& dir, Child child, Figures& f, long& peak_kib) {
  int fd[2];
  if (::pipe(fd) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fd[0]);
    std::filesystem::current_path(dir);
    const Figures c = child();
    [[maybe_unused]] auto n = ::write(fd[1], &c, sizeof c);
    ::_exit(0);
  }
  ::close(fd[1]);
  if (::read(fd[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f.status = -1;
  ::close(fd[0]);
  int wstatus = 0;
  rusage ru{};
  ::wait4(pid, &wstatus, 0, &ru);
  peak_kib = ru.ru_maxrss;
  return true;
}

// The flow system of the generated model as the textbook solver sees it: the same K values,
// harmonic-mean conductances of the 10 x 10 x 1 m cells (horizontal K * 10 * 1 / 10, vertical
// K * 100 / 1), the fixed faces as identity rows, the wells on the right-hand side, the start at
// the fixed heads and 95 elsewhere.
qv::bench::System model_system(const qv::bench::GeneratedModel& g) {
  std::mt19937_64 rng(g.seed);
  std::normal_distribution<double> lnk(0.0, 1.0);
  std::vector<double> k(static_cast<std::size_t>(g.cells()));
  for (double& v : k) v = std::exp(lnk(rng));
  const int layer = g.nrow * g.ncol;
  qv::bench::System s = qv::bench::build(
      g.ncol, g.nrow, g.nlay,
      [&](int c, int d) {
        const double hm = 2.0 * k[c] * k[d] / (k[c] + k[d]);
        return std::abs(c - d) >= layer ? 100.0 * hm : hm;
      },
      100.0, 90.0);
  s.x0.assign(static_cast<std::size_t>(s.neq), 95.0);
  for (int c = 0; c < s.neq; ++c) {
    const int i = c % g.ncol;
    if (i == 0 || i == g.ncol - 1) s.x0[c] = s.rhs[c];
  }
  for (int w = 1; w <= g.nwells; ++w) {
    const int kk = std::max(g.nlay / 2 + (w % 3) - 1, 1), ii = std::max(g.nrow * w / (g.nwells + 1), 1),
              jj = std::max(g.ncol * (g.nwells + 1 - w) / (g.nwells + 1), 1);
    s.rhs[static_cast<std::size_t>(((kk - 1) * g.nrow + ii - 1) * g.ncol + jj - 1)] += 50.0;
  }
  return s;
}

double plain_solve_seconds(const qv::bench::GeneratedModel& g) {
  const qv::bench::System s = model_system(g);
  const auto t0 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(qv::bench::textbook_pcg(s, 1e-6, 4000));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_WholeRun(benchmark::State& state) {
  namespace fs = std::filesystem;
  qv::bench::GeneratedModel g;
  g.nlay = g.nrow = g.ncol = static_cast<int>(state.range(0));
  g.transport = state.range(1) != 0;
  g.nstp = g.transport ? 2 : 1;
  const fs::path dir = fs::temp_directory_path() / ("qvsim_whole_run_" + std::to_string(::getpid()));
  qv::bench::generate_model(dir, g);
  RunFigures f;
  long peak_kib = 0;
  double bandwidth = 0.0, plain = 0.0;
  for (auto _ : state) {
    bandwidth = qv::bench::triad_bandwidth();
    if (!run_forked(
            dir, [&] { return run_in_child(g.transport); }, f, peak_kib)) {
      state.SkipWithError("pipe failed");
      break;
    }
    state.SetIterationTime(f.wall);
    if (!g.transport) plain = plain_solve_seconds(g);
  }
  fs::remove_all(dir);
  if (f.status != 0) {
    state.SkipWithError(("the run ended with status " + std::to_string(f.status)).c_str());
    return;
  }
  const double cells = static_cast<double>(g.cells());
  const double per_iteration = f.iterations > 0 ? f.solve / f.iterations : 0.0;
  const double bound = qv::bench::cg_ilu0_bytes(f.neq, f.nja) / bandwidth;
  state.counters["cells"] = cells;
  state.counters["wall_s"] = f.wall;
  state.counters["setup_s"] = f.read;
  state.counters["setup_us_per_cell"] = f.read / cells * 1e6;
  state.counters["setup_cpu_us_per_cell"] = f.read_cpu / cells * 1e6;
  state.counters["solve_s"] = f.solve;
  state.counters["formulate_s"] = f.formulate;
  state.counters["steps_s"] = f.steps;
  state.counters["finalize_s"] = f.finish;
  state.counters["iterations"] = f.iterations;
  state.counters["ms_per_iteration"] = per_iteration * 1e3;
  state.counters["bound_ms_per_iteration"] = bound * 1e3;
  state.counters["bound_ratio"] = per_iteration / bound;
  state.counters["triad_GB_per_s"] = bandwidth / 1e9;
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
  state.counters["bytes_per_cell"] = static_cast<double>(peak_kib) * 1024.0 / cells;
  if (g.transport) {
    state.counters["transport_solve_s"] = f.solve_transport;
    state.counters["transport_iterations"] = f.iterations_transport;
  } else {
    state.counters["plain_solve_s"] = plain;
    state.counters["run_over_plain"] = plain > 0.0 ? f.wall / plain : 0.0;
  }
}

// The transport benchmark (model_generator.hpp, generate_transport_from_files): the steady flow
// run on N x N x N cells once, untimed, then the transport run alone on the same grid reading
// the flow run's budget and head files through FMI6 for 20 steps, timed. Reported for the
// transport run: its wall and processor time; its linear-solve time (TTSOLN, processor time)
// and that share of the run; run_over_solve, the wall time over the linear-solve time (target
// at most 2) and the same for the processor time; outer iterations per step (mean and most)
// and inner iterations per outer one; peak resident memory per cell (target below 1.5 KB).
void BM_TransportFromFiles(benchmark::State& state) {
  namespace fs = std::filesystem;
  constexpr int nstp = 20;
  qv::bench::GeneratedModel g;
  g.nlay = g.nrow = g.ncol = static_cast<int>(state.range(0));
  g.perlen = 1000.0;
  const fs::path dir = fs::temp_directory_path() / ("qvsim_transport_run_" + std::to_string(::getpid()));
  qv::bench::generate_transport_from_files(dir, g, nstp);
  RunFigures flow, f;
  long flow_peak_kib = 0, peak_kib = 0;
  if (!run_forked(
          dir / "flow", [] { return run_in_child(false); }, flow, flow_peak_kib) ||
      flow.status != 0) {
    fs::remove_all(dir);
    state.SkipWithError(("the flow run ended with status " + std::to_string(flow.status)).c_str());
    return;
  }
  for (auto _ : state) {
    if (!run_forked(
            dir / "transport", [] { return run_in_child(false); }, f, peak_kib)) {
      state.SkipWithError("pipe failed");
      break;
    }
    state.SetIterationTime(f.wall);
  }
  fs::remove_all(dir);
  if (f.status != 0 || f.nstp != nstp) {
    state.SkipWithError(("the transport run ended with status " + std::to_string(f.status)).c_str());
    return;
  }
  const double cells = static_cast<double>(g.cells());
  state.counters["cells"] = cells;
  state.counters["flow_wall_s"] = flow.wall;
  state.counters["wall_s"] = f.wall;
  state.counters["cpu_s"] = f.cpu;
  state.counters["setup_s"] = f.read;
  state.counters["steps_s"] = f.steps;
  state.counters["solve_s"] = f.solve;
  state.counters["formulate_s"] = f.formulate;
  state.counters["solve_share"] = f.solve / f.wall;
  state.counters["run_over_solve"] = f.wall / f.solve;
  state.counters["cpu_over_solve"] = f.cpu / f.solve;
  state.counters["outer_per_step"] = static_cast<double>(f.outer) / f.nstp;
  state.counters["outer_max"] = f.outer_max;
  state.counters["inner_per_outer"] = f.outer > 0 ? static_cast<double>(f.iterations) / f.outer : 0.0;
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
  state.counters["bytes_per_cell"] = static_cast<double>(peak_kib) * 1024.0 / cells;
}

}  // namespace

// BM_RetryCopy/n:N/retry:R: the adaptive layer of N x N cells of model_generator.hpp
// (generate_adaptive_layer), ten steps that all converge at once, with DTFAILADJ 1 (R = 0: no
// step may be retried, nothing is copied) or 2 (R = 1: every step keeps the copy of its start
// that a retry would need). Compare wall_s and peak_MiB of the two: the cost of a retry that
// never comes.
void BM_RetryCopy(benchmark::State& state) {
  namespace fs = std::filesystem;
  const int n = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("qvsim_retry_copy_" + std::to_string(::getpid()));
  qv::bench::generate_adaptive_layer(dir, n, n, state.range(1) != 0 ? "2.0" : "1.0");
  RunFigures f;
  long peak_kib = 0;
  for (auto _ : state) {
    if (!run_forked(
            dir, [] { return run_in_child(false); }, f, peak_kib)) {
      state.SkipWithError("pipe failed");
      break;
    }
    state.SetIterationTime(f.wall);
  }
  fs::remove_all(dir);
  if (f.status != 0 || f.nstp != 10) {
    state.SkipWithError(("the run ended with status " + std::to_string(f.status)).c_str());
    return;
  }
  state.counters["wall_s"] = f.wall;
  state.counters["steps_s"] = f.steps;
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
}

BENCHMARK(BM_WholeRun)
    ->ArgNames({"n", "transport"})
    ->ArgsProduct({{50, 100, 150, 200}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_TransportFromFiles)
    ->ArgNames({"n"})
    ->Arg(50)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_RetryCopy)
    ->ArgNames({"n", "retry"})
    ->ArgsProduct({{1000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
