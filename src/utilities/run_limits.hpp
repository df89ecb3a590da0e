#pragma once
// How a run meets the edge of the machine: a request to stop (SIGINT, SIGTERM), a file-size
// limit (SIGXFSZ), an arithmetic trap (SIGFPE), and the small run-wide record of what is running
// that the trap's message names.
//
// Stops. The first SIGINT or SIGTERM only records the request. While the run reads its input
// (before the first time step) the next line read ends the run; later the run ends after the
// output of the time step in progress, when every output file is between records. The run then
// says so on the screen and in the listings, closes its files and exits with 128 + the signal
// number. A second signal ends the process at once with the signal's default action.
//
// File-size limits. SIGXFSZ is ignored, so that a write past the limit fails like a write to a
// full disk, and the run reports it at the end of the step.
//
// Traps. Invalid operations, divisions by zero and overflows trap. Most come from input values
// beyond what the arithmetic can hold, so the handler reports the trap as an input error: it
// writes one line naming what was running to the screen at once, then the run's summaries as
// for any input error, with the trap in the error report and, when a package was running, its
// input file in the unit error report; it closes every file and ends the process with status
// 2, or hands control to an escape set by a caller that runs many simulations in one process.
#include <cstddef>
#include <string>

#include "utilities/stop_run.hpp"

namespace qv {

// ---- What is running ---------------------------------------------------------------------

// Texts of the phases the record names ("while <phase> of package <P> of model <M>").
namespace phase {
inline constexpr const char* reading_input = "reading the input";
inline constexpr const char* reading_period = "reading the stress-period input";
inline constexpr const char* step_length = "computing the time-step length";
inline constexpr const char* advancing = "advancing the time step";
inline constexpr const char* solving = "solving the time step";
inline constexpr const char* calculating = "calculating the coefficients";
inline constexpr const char* filling = "filling the matrix";
inline constexpr const char* newton = "adding the Newton terms";
inline constexpr const char* convergence = "checking convergence";
inline constexpr const char* flows = "calculating the flows";
inline constexpr const char* budget = "calculating the budget";
inline constexpr const char* output = "writing the output";
inline constexpr const char* final_output = "writing the final output";
inline constexpr const char* deallocating = "releasing the storage";
}  // namespace phase

// Kinds of owner the record names.
namespace owner {
inline constexpr const char* model = "model";
inline constexpr const char* exchange = "exchange";
inline constexpr const char* solution = "solution";
}  // namespace owner

// The record: pointers to texts that live at least as long as they are recorded (literals,
// names of models, exchanges, solutions and packages). Any field may be null.
struct RunActivity {
  const char* phase = nullptr;
  const char* owner_kind = nullptr;
  const char* owner = nullptr;
  const char* package = nullptr;
  int unit = 0;  // the input unit of the package, 0 when it has none
};

// The record itself. Reading it is what the trap handler does; writers use ActivityScope.
const RunActivity& run_activity();

// Sets the record for the life of the scope and puts back what was there before: a few
// stores each way, no allocation, fit for the loops of every iteration. A null argument keeps
// what the enclosing scope recorded for that field, so a package scope inside a model scope
// gives only its package and, where it differs, its phase. A package comes with its input unit
// (0 when it has none), which the trap names as the file of the fault. A scope left by an
// exception keeps that unit as the one the run was in (run_input_unit), so that a refusal of
// storage caught at the top still names the package's file.
class ActivityScope {
 public:
  ActivityScope(const char* phase, const char* owner_kind, const char* owner, const char* package = nullptr,
                int unit = 0);
  ~ActivityScope();
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;

 private:
  RunActivity saved_;
  int exceptions_;  // exceptions in flight when the scope began
};

// ---- What is being made ------------------------------------------------------------------

// A note, for the life of the scope, of the storage it is making outside the memory manager
// (what, in a text that lives as long, and how many bytes), so that an allocation the system
// refuses (std::bad_alloc, caught at the top of the run) is reported with what was being made
// and how much. A note left by an exception stays for that report; a few stores each way.
class AllocationNote {
 public:
  AllocationNote(const char* what, long long bytes);
  ~AllocationNote();
  AllocationNote(const AllocationNote&) = delete;
  AllocationNote& operator=(const AllocationNote&) = delete;

 private:
  const char* saved_what_;
  long long saved_bytes_;
  int exceptions_;
};
// For the report of a refused allocation: " while making <what> (<bytes> bytes)" from the
// innermost note in force or left by an exception, then what was running (activity_describe,
// as the innermost scope left by the exception recorded it); "" when neither is known.
std::string allocation_describe();

// The input file the run is reading, by its unit: the unit of the package whose phase is
// running (or that an exception has just left), else, while the run reads its input, the unit
// the last line of text came from; 0 when there is none. An error that arises outside the
// readers (a refusal of storage) names this file.
int run_input_unit();
// Records the unit a line of text input was just read from (the text readers call it for
// every line, with stop_check_reading_input).
void note_input_line(int unit);
// The unit the last line of text input came from, 0 before any.
int input_line_unit();

// Writes " while <phase>[ of package <P>][ of <kind> <O>]" (names trimmed) into buf, always
// NUL-terminated, and returns its length; "" when no phase is recorded. Allocates nothing, so
// a signal handler may call it.
std::size_t activity_describe(char* buf, std::size_t size);

// ---- Stop requests -----------------------------------------------------------------------

// A run that ends on a stop request: status 128 + the signal number.
class StopSignalled : public StopRun {
 public:
  explicit StopSignalled(int signal) : StopRun(128 + signal), signal_(signal) {}
  int signal() const { return signal_; }

 private:
  int signal_;
};

// Installs the handlers of SIGINT and SIGTERM and ignores SIGXFSZ (the program does this once).
void stop_signals_install();
// Puts the default actions of SIGINT, SIGTERM and SIGXFSZ back.
void stop_signals_uninstall();
// What a first stop signal does: records the request (also the way tests ask for a stop).
void stop_request(int signal);
// The signal of the pending stop request, 0 when there is none.
int stop_requested();
// "SIGINT", "SIGTERM", or "signal <n>".
const char* stop_signal_name(int signal);
// Marks the stretch in which the run reads its input and a request ends the run at once.
void stop_set_reading_input(bool reading);
// Throws StopSignalled when a stop is pending and the run is reading its input; the text
// readers call it for every line. A check of one flag.
void stop_check_reading_input();
// Clears the request and the reading mark (from run_state_reset).
void stop_reset();

// ---- Floating-point traps ----------------------------------------------------------------

// The program's floating-point environment: denormals flushed to zero, and invalid
// operations, divisions by zero and overflows trapping into the handler.
void fp_traps_on();
// Masks the traps again and clears the flags (for callers that go on after a run).
void fp_traps_off();
// A function the handler calls, after the files are closed, instead of ending the process; it
// must not return (it jumps back to its caller's run loop). nullptr restores the exit.
void fp_trap_set_escape(void (*escape)());

// Clears the activity record and the stop state (from run_state_reset).
void run_limits_reset();

}  // namespace qv
