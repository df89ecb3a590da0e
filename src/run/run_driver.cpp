#include "run/run_driver.hpp"

#include <unistd.h>

#include <cfenv>
#include <csignal>
#include <new>
#include <string>
#include <vector>
#if defined(__SSE__) || defined(__x86_64__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "run/command_line.hpp"
#include "run/run_state.hpp"
#include "run/sim_create.hpp"
#include "simulation/ats.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/timer.hpp"
#include "utilities/unit_table.hpp"
#include "utilities/version.hpp"

namespace qv {

namespace {

constexpr const char* kLineFormat = "(/,a,/)";

template <class List, class Fn>
void walk(const List& list, Fn fn) {
  const int n = list.list_count();
  for (int i = 1; i <= n; ++i) fn(*list.list_get_item(i));
}

extern "C" void on_fp_trap(int) {
  // The trap is synchronous (raised by an arithmetic instruction of this thread), so the
  // listing and output files can still be written out: what the run has written so far is
  // kept, and the run ends with the input-error status, as most traps come from input values.
  static const char msg[] =
      "\n Floating-point exception (invalid operation, division by zero or overflow): the run ends.\n";
  [[maybe_unused]] auto n = ::write(2, msg, sizeof msg - 1);
  const int lst = simvars().sim_listing_unit;
  if (lst > 0)
    unit_write(lst, " Floating-point exception (invalid operation, division by zero or overflow): the run ends.");
  unit_flush(6);
  unit_table_reset();
  ::_exit(2);
}

}  // namespace

int run_program(int argc, const char* const* argv) {
#if defined(__SSE__) || defined(__x86_64__)
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
  std::signal(SIGFPE, on_fp_trap);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  return run_main(argc, argv);
}

void run_startup_message() {
  sim_init_messages();
  // Errors that the command line stored before the stores were opened end the run at the
  // first check of stored errors.
  for (const auto& e : cli_pending_errors()) sim_store_error(e);
  timer_start();
}

void run_define_all() {
  walk(model_list(), [](BaseModelType& m) { m.model_df(); });
  walk(exchange_list(), [](BaseExchangeType& e) { e.exg_df(); });
  walk(solution_list(), [](BaseSolutionType& s) { s.sln_df(); });
}

void run_allocate_read_all() {
  walk(model_list(), [](BaseModelType& m) { m.model_ar(); });
  walk(exchange_list(), [](BaseExchangeType& e) { e.exg_ar(); });
  walk(solution_list(), [](BaseSolutionType& s) { s.sln_ar(); });
}

void run_initialize() {
  run_startup_message();
  simcreate_cr();
  run_define_all();
  run_allocate_read_all();
}

void run_start_timestep() {
  tdis_set_counters();
  const auto& t = tdis();
  std::string line = "start timestep kper=\"" + itoa(*t.KPER) + "\" kstp=\"" + itoa(*t.KSTP) + "\" mode=\"";
  line += simvars().sim_mode == 0 ? "validate\"" : "normal\"";
  walk(model_list(), [&](BaseModelType& m) {
    m.model_message(line, kLineFormat);
    m.model_rp();
  });
  walk(exchange_list(), [](BaseExchangeType& e) { e.exg_rp(); });
  sim_set_converged();
  walk(model_list(), [](BaseModelType& m) { m.model_calculate_delt(); });
  walk(exchange_list(), [](BaseExchangeType& e) { e.exg_calculate_delt(); });
  walk(solution_list(), [](BaseSolutionType& s) { s.sln_calculate_delt(); });
  tdis_set_timestep();
}

void run_retry_timestep(bool& no_more_attempts) {
  const auto& t = tdis();
  no_more_attempts = true;
  ats_reset_delt(*t.KSTP, *t.KPER, simctl().last_step_failed, *t.DELT, no_more_attempts);
  if (!no_more_attempts) {
    tdis_delt_reset(*t.DELT);
    sim_set_converged();
  }
}

void run_solve_timestep() {
  simctl().retry_count = 0;
  while (true) {
    walk(solution_group_list(), [](SolutionGroupType& g) { g.sgp_ca(); });
    bool no_more_attempts = true;
    run_retry_timestep(no_more_attempts);
    if (no_more_attempts) break;
    ++simctl().retry_count;
  }
}

bool run_end_timestep() {
  const std::string line = "end timestep";
  if (simvars().sim_mode == 0) {
    walk(model_list(), [&](BaseModelType& m) { m.model_message(line, kLineFormat); });
  } else {
    walk(model_list(), [&](BaseModelType& m) {
      m.model_ot();
      m.model_message(line, kLineFormat);
    });
    walk(exchange_list(), [](BaseExchangeType& e) { e.exg_ot(); });
    walk(solution_list(), [](BaseSolutionType& s) { s.sln_ot(); });
  }
  return sim_check_convergence();
}

bool run_do_timestep() {
  run_start_timestep();
  run_solve_timestep();
  return run_end_timestep();
}

void run_finalize() {
  walk(model_list(), [](BaseModelType& m) { m.model_fp(); });
  walk(exchange_list(), [](BaseExchangeType& e) { e.exg_fp(); });
  walk(solution_list(), [](BaseSolutionType& s) { s.sln_fp(); });
  tdis_da();
  // Every deallocation phase runs before any object is destroyed: an object's deallocation
  // may still look at another one (a solution at its models, an exchange at its two models).
  walk(model_list(), [](BaseModelType& m) { m.model_da(); });
  walk(exchange_list(), [](BaseExchangeType& e) { e.exg_da(); });
  walk(solution_list(), [](BaseSolutionType& s) { s.sln_da(); });
  walk(solution_group_list(), [](SolutionGroupType& g) { g.sgp_da(); });
  model_list().destroy_items();
  exchange_list().destroy_items();
  solution_list().destroy_items();
  solution_group_list().destroy_items();
  simcreate_da();
  lists_clear();
  mem_write_usage(simvars().sim_listing_unit);
  mem_da();
  timer_elapsed(simvars().sim_listing_unit, 1);
  // Output that the system refused to write (a full disk) is lost: that is no normal end.
  const std::vector<std::string> lost = unit_check_writes();
  for (std::size_t i = 0; i < lost.size(); ++i)
    sim_store_error("Error writing file '" + lost[i] + "': not all of its output could be written.",
                    i + 1 == lost.size());
  sim_final_message();
}

int run_main(int argc, const char* const* argv) {
  run_state_reset();
  std::string cmd;
  for (int i = 0; i < argc; ++i) {
    if (i) cmd += ' ';
    cmd += argv[i] ? argv[i] : "";
  }
  set_command_line_text(cmd);
  try {
    cli_read_arguments(argc, argv);
    run_initialize();
    const auto& t = tdis();
    while (*t.TOTALSIMTIME > *t.TOTIM) {
      if (!run_do_timestep()) break;
    }
    run_finalize();
  } catch (const StopRun& stop) {
    return stop.process_status();
  } catch (const std::bad_alloc& e) {
    // Storage outside the memory manager (a text or a list that a huge count from input made
    // grow) could not be had: the run ends with the error report instead of an abort.
    try {
      sim_store_error(std::string("Error trying to allocate memory. Error message is '") + e.what() + "'.", true);
    } catch (const StopRun& stop) {
      return stop.process_status();
    }
  }
  return 0;
}

}  // namespace qv
