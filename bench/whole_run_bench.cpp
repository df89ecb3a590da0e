// Whole run of a steady confined model of 100 x 100 x 100 cells with log-normal K (sigma 1 in
// ln K, from an input array file), fixed heads on two opposite faces and five wells, written by
// bench/model_generator.hpp. The run goes through the run driver in a child process (so that its
// peak memory is its own) and reports: the wall time of the whole run, the processor time of the
// linear solves (the solution's TTSOLN) and of the matrix assembly (TTFORM), the solve's share
// of the run, the run time over the solve time (target: at most 1.6), the peak resident memory
// per cell (target: below 1 KB), and the wall times of creation and reading, of the time step
// (assembly, solve, budget and output) and of the final phase.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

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
  double wall = 0.0, solve = 0.0, formulate = 0.0;
  double read = 0.0, steps = 0.0, finish = 0.0;  // wall times of the three stretches
  int status = -1;
};

// In the child: the run driver's stretches, reading the solution's timers before the final phase.
RunFigures run_in_child() {
  RunFigures f;
  std::ostringstream screen;
  qv::set_screen_stream(&screen);
  const auto t0 = std::chrono::steady_clock::now();
  try {
    const char* argv[] = {"qvsim"};
    qv::run_state_reset();
    qv::set_command_line_text("qvsim");
    qv::cli_read_arguments(1, argv);
    qv::run_initialize();
    const auto t1 = std::chrono::steady_clock::now();
    f.read = std::chrono::duration<double>(t1 - t0).count();
    const auto& t = qv::tdis();
    while (*t.TOTALSIMTIME > *t.TOTIM)
      if (!qv::run_do_timestep()) break;
    f.steps = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    double* ttsoln = nullptr;
    double* ttform = nullptr;
    qv::mem_setptr(ttsoln, "TTSOLN", "SLN_1");
    qv::mem_setptr(ttform, "TTFORM", "SLN_1");
    f.solve = ttsoln ? *ttsoln : 0.0;
    f.formulate = ttform ? *ttform : 0.0;
    f.finish = -std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    qv::run_finalize();
    f.status = 0;
  } catch (const qv::StopRun& s) {
    f.status = s.process_status();
  }
  f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (f.finish < 0.0) f.finish += f.wall;
  return f;
}

void BM_WholeRun_Confined1e6(benchmark::State& state) {
  namespace fs = std::filesystem;
  const qv::bench::GeneratedModel g;
  const fs::path dir = fs::temp_directory_path() / ("qvsim_whole_run_" + std::to_string(::getpid()));
  qv::bench::generate_model(dir, g);
  RunFigures f;
  long peak_kib = 0;
  for (auto _ : state) {
    int fd[2];
    if (::pipe(fd) != 0) {
      state.SkipWithError("pipe failed");
      break;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fd[0]);
      fs::current_path(dir);
      const RunFigures c = run_in_child();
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
    state.SetIterationTime(f.wall);
  }
  fs::remove_all(dir);
  if (f.status != 0) {
    state.SkipWithError(("the run ended with status " + std::to_string(f.status)).c_str());
    return;
  }
  state.counters["cells"] = static_cast<double>(g.cells());
  state.counters["wall_s"] = f.wall;
  state.counters["solve_s"] = f.solve;
  state.counters["formulate_s"] = f.formulate;
  state.counters["read_s"] = f.read;
  state.counters["steps_s"] = f.steps;
  state.counters["finalize_s"] = f.finish;
  state.counters["solve_share"] = f.wall > 0.0 ? f.solve / f.wall : 0.0;
  state.counters["run_over_solve"] = f.solve > 0.0 ? f.wall / f.solve : 0.0;
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024.0;
  state.counters["bytes_per_cell"] = static_cast<double>(peak_kib) * 1024.0 / static_cast<double>(g.cells());
}

}  // namespace

BENCHMARK(BM_WholeRun_Confined1e6)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
