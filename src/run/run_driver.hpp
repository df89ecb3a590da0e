#pragma once
// The run driver: one simulation from the command line to the exit status. It reads the command
// line, opens the message stores, starts the timer, has the simulation created from qvsim.nam,
// takes every model, exchange and solution through define and allocate-and-read, steps through
// the time steps (start, solve with adaptive retries, end) and finalises: final processing,
// deallocation of every object before any is destroyed, the memory report, the elapsed time
// and the final message. Every phase is one virtual call on every item of one simulation-wide
// list, models before exchanges before solutions, each list in creation order.
#include <functional>

namespace qv {

// Process entry: sets the floating-point environment (flush to zero; invalid operations,
// divisions by zero and overflows trap), installs the stop signals' handlers, then runs
// run_main.
int run_program(int argc, const char* const* argv);
// The whole run; returns the exit status as the process shows it. A stop request (SIGINT,
// SIGTERM) ends it with the stop message and 128 + the signal number.
int run_main(int argc, const char* const* argv);
// run_main under the program's floating-point environment, for callers that run many
// simulations in one process (the fuzz harnesses): a trap ends the run as in the program (its
// message, every file flushed and closed) but returns 2 here, with `trapped` set, instead of
// ending the process. The environment is put back to non-trapping on return.
int run_main_trapped(int argc, const char* const* argv, bool& trapped);
// The same for any body that runs on the run state (a reader of binary files): its status, or
// 2 with `trapped` set after a trap.
int run_trapped(const std::function<int()>& body, bool& trapped);

// The stretches of run_main. They end the run through qv::StopRun as run_main does.
void run_initialize();
void run_startup_message();
void run_define_all();
void run_allocate_read_all();
void run_start_timestep();
void run_solve_timestep();
void run_retry_timestep(bool& no_more_attempts);
bool run_end_timestep();
bool run_do_timestep();
[[noreturn]] void run_finalize();

}  // namespace qv
