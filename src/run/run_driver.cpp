#include "run/run_driver.hpp"

#include <setjmp.h>

#include <csignal>
#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "run/command_line.hpp"
#include "run/run_state.hpp"
#include "run/sim_create.hpp"
#include "simulation/ats.hpp"
#include "simulation/lists.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/run_limits.hpp"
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

template <class T>
constexpr const char* owner_of() {
  if constexpr (std::is_base_of_v<BaseModelType, T>) return owner::model;
  if constexpr (std::is_base_of_v<BaseExchangeType, T>) return owner::exchange;
  return owner::solution;
}

// walk, with the phase and each item's name in the record of what is running; between two
// items of the reading phases a stop request ends the run.
template <class List, class Fn>
void walk_phase(const List& list, const char* what, Fn fn) {
  const int n = list.list_count();
  for (int i = 1; i <= n; ++i) {
    auto& item = *list.list_get_item(i);
    stop_check_reading_input();
    ActivityScope a(what, owner_of<std::remove_reference_t<decltype(item)>>(), item.name.c_str());
    fn(item);
  }
}

// The step the run is in or last finished, for the stop message.
std::string stopped_where() {
  const auto& t = tdis();
  if (!t.KPER || *t.KPER < 1) return "while reading the input";
  return "after time step " + itoa(*t.KSTP) + " of stress period " + itoa(*t.KPER);
}

// The end of a run stopped by a signal: the stop message in every listing and on the screen,
// every file closed. The files are between records: the stop is taken only while the run reads
// its input or after the output of a time step.
void end_stopped_run(int signal) {
  const std::string text = std::string("Run stopped by ") + stop_signal_name(signal) + " " + stopped_where() + ".";
  walk(model_list(), [&](BaseModelType& m) { m.model_message(text, kLineFormat); });
  sim_write_summaries(text);
}

// Output that the system refused to write (a full disk, a file-size limit) ends the run with
// an error naming each file.
void check_lost_output() {
  const std::vector<std::string> lost = unit_check_writes();
  for (std::size_t i = 0; i < lost.size(); ++i)
    sim_store_error("Error writing file '" + lost[i] + "': not all of its output could be written.",
                    i + 1 == lost.size());
}

sigjmp_buf g_trap_escape;

extern "C" void escape_from_trap() {
  siglongjmp(g_trap_escape, 1);
}

}  // namespace

int run_program(int argc, const char* const* argv) {
  fp_traps_on();
  stop_signals_install();
  return run_main(argc, argv);
}

int run_trapped(const std::function<int()>& body, bool& trapped) {
  // Locals are volatile across the jump.
  volatile bool jumped = false;
  volatile int status = 2;
  if (sigsetjmp(g_trap_escape, 1) != 0) {
    jumped = true;
  } else {
    fp_traps_on();
    fp_trap_set_escape(&escape_from_trap);
    try {
      status = body();
    } catch (...) {
      fp_trap_set_escape(nullptr);
      fp_traps_off();
      throw;
    }
  }
  fp_trap_set_escape(nullptr);
  fp_traps_off();
  trapped = jumped;
  if (jumped) {
    // The trap closed the files; what the abandoned run held goes with the run state.
    run_state_reset();
    status = 2;
  }
  return status;
}

int run_main_trapped(int argc, const char* const* argv, bool& trapped) {
  return run_trapped([&] { return run_main(argc, argv); }, trapped);
}

void run_startup_message() {
  sim_init_messages();
  // Errors that the command line stored before the stores were opened end the run at the
  // first check of stored errors.
  for (const auto& e : cli_pending_errors()) sim_store_error(e);
  timer_start();
}

void run_define_all() {
  walk_phase(model_list(), phase::reading_input, [](BaseModelType& m) { m.model_df(); });
  walk_phase(exchange_list(), phase::reading_input, [](BaseExchangeType& e) { e.exg_df(); });
  walk_phase(solution_list(), phase::reading_input, [](BaseSolutionType& s) { s.sln_df(); });
}

void run_allocate_read_all() {
  walk_phase(model_list(), phase::reading_input, [](BaseModelType& m) { m.model_ar(); });
  walk_phase(exchange_list(), phase::reading_input, [](BaseExchangeType& e) { e.exg_ar(); });
  walk_phase(solution_list(), phase::reading_input, [](BaseSolutionType& s) { s.sln_ar(); });
}

void run_initialize() {
  // Until the first time step nothing but text has been written: a stop request ends the run
  // at the next line read.
  stop_set_reading_input(true);
  run_startup_message();
  stop_check_reading_input();
  {
    ActivityScope a(phase::reading_input, nullptr, nullptr);
    simcreate_cr();
  }
  run_define_all();
  run_allocate_read_all();
  stop_check_reading_input();
  stop_set_reading_input(false);
  check_lost_output();
}

void run_start_timestep() {
  ++simctl().step_serial;
  tdis_set_counters();
  const auto& t = tdis();
  std::string line = "start timestep kper=\"" + itoa(*t.KPER) + "\" kstp=\"" + itoa(*t.KSTP) + "\" mode=\"";
  line += simvars().sim_mode == 0 ? "validate\"" : "normal\"";
  walk_phase(model_list(), phase::reading_period, [&](BaseModelType& m) {
    m.model_message(line, kLineFormat);
    m.model_rp();
  });
  walk_phase(exchange_list(), phase::reading_period, [](BaseExchangeType& e) { e.exg_rp(); });
  sim_set_converged();
  walk_phase(model_list(), phase::step_length, [](BaseModelType& m) { m.model_calculate_delt(); });
  walk_phase(exchange_list(), phase::step_length, [](BaseExchangeType& e) { e.exg_calculate_delt(); });
  walk_phase(solution_list(), phase::step_length, [](BaseSolutionType& s) { s.sln_calculate_delt(); });
  ActivityScope a(phase::step_length, nullptr, nullptr);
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
  ActivityScope a(phase::solving, nullptr, nullptr);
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
    walk_phase(model_list(), phase::output, [&](BaseModelType& m) {
      m.model_ot();
      m.model_message(line, kLineFormat);
    });
    walk_phase(exchange_list(), phase::output, [](BaseExchangeType& e) { e.exg_ot(); });
    walk_phase(solution_list(), phase::output, [](BaseSolutionType& s) { s.sln_ot(); });
  }
  const bool go_on = sim_check_convergence();
  unit_flush(6);
  // Every file ends the step between records and on disk: a run killed later loses at most the
  // step it is in, and a write the system refused ends the run now, not after the last step.
  check_lost_output();
  return go_on;
}

bool run_do_timestep() {
  run_start_timestep();
  run_solve_timestep();
  return run_end_timestep();
}

void run_finalize() {
  // A run that reaches its end leaves every file it names, also one that got no record.
  unit_create_unwritten();
  walk_phase(model_list(), phase::final_output, [](BaseModelType& m) { m.model_fp(); });
  walk_phase(exchange_list(), phase::final_output, [](BaseExchangeType& e) { e.exg_fp(); });
  walk_phase(solution_list(), phase::final_output, [](BaseSolutionType& s) { s.sln_fp(); });
  tdis_da();
  // Every deallocation phase runs before any object is destroyed: an object's deallocation
  // may still look at another one (a solution at its models, an exchange at its two models).
  walk_phase(model_list(), phase::deallocating, [](BaseModelType& m) { m.model_da(); });
  walk_phase(exchange_list(), phase::deallocating, [](BaseExchangeType& e) { e.exg_da(); });
  walk_phase(solution_list(), phase::deallocating, [](BaseSolutionType& s) { s.sln_da(); });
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
  check_lost_output();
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
      const bool go_on = run_do_timestep();
      if (const int sig = stop_requested()) throw StopSignalled(sig);
      if (!go_on) break;
    }
    run_finalize();
  } catch (const StopSignalled& stop) {
    try {
      end_stopped_run(stop.signal());
    } catch (const StopRun&) {
    }
    return stop.process_status();
  } catch (const StopRun& stop) {
    return stop.process_status();
  } catch (const std::bad_alloc& e) {
    // Storage outside the memory manager (a text or a list that a huge count from input made
    // grow) could not be had: the run ends with the error report instead of an abort, naming
    // the file it was reading.
    try {
      const std::string msg =
          "Error trying to allocate memory" + allocation_describe() + ". Error message is '" + e.what() + "'.";
      const int unit = run_input_unit();
      const std::string file = unit > 0 ? unit_file_name_kept(unit) : std::string();
      sim_store_error(msg, file.empty());
      sim_store_error_filename(file, true);
    } catch (const StopRun& stop) {
      return stop.process_status();
    }
  }
  return 0;
}

}  // namespace qv
