#include "utilities/run_limits.hpp"

#include <unistd.h>

#include <atomic>
#include <cfenv>
#include <csignal>
#include <cstring>
#include <exception>
#include <string>
#if defined(__SSE__) || defined(__x86_64__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "utilities/sim_messages.hpp"
#include "utilities/sim_variables.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

RunActivity g_activity;
int g_left_unit = 0;  // the package unit of the innermost scope an exception left
// What the innermost activity scope an exception left was doing (" while ..."), and the
// storage being made.
char g_left_activity[384] = "";
const char* g_making = nullptr;
long long g_making_bytes = 0;
bool g_making_left = false;  // the note was left by an exception
int g_line_unit = 0;         // the unit of the last line of text read

volatile std::sig_atomic_t g_stop_signal = 0;
volatile std::sig_atomic_t g_reading_input = 0;

void (*g_escape)() = nullptr;

// Appends the text to buf at len (bounded by size - 1), without trailing blanks when `trim`.
void append(char* buf, std::size_t size, std::size_t& len, const char* text, bool trim = false) {
  std::size_t n = std::strlen(text);
  if (trim) {
    while (n > 0 && text[n - 1] == ' ') --n;
    while (n > 0 && *text == ' ') {
      ++text;
      --n;
    }
  }
  for (std::size_t i = 0; i < n && len + 1 < size; ++i) buf[len++] = text[i];
  buf[len] = '\0';
}

extern "C" void on_stop_signal(int sig) {
  if (g_stop_signal != 0) {
    // The second request: no waiting for the end of the step.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_stop_signal = sig;
}

extern "C" void on_fp_trap(int) {
  // The trap is synchronous (raised by an arithmetic instruction of this thread, never inside
  // the allocator or a stream), so once the traps are masked the run's summaries can still be
  // written as for an input error: what the run has written so far is kept, and the run ends
  // with the input-error status, as most traps come from input values. The run never goes on.
  fedisableexcept(FE_ALL_EXCEPT);
  feclearexcept(FE_ALL_EXCEPT);
  char text[512];
  std::size_t len = 0;
  text[0] = '\0';
  append(text, sizeof text, len, "Floating-point exception (invalid operation, division by zero or overflow)");
  char where[384];
  activity_describe(where, sizeof where);
  append(text, sizeof text, len, where);
  // First the one line that needs nothing but the descriptor, then the report.
  [[maybe_unused]] auto n1 = ::write(2, "\n ", 2);
  [[maybe_unused]] auto n2 = ::write(2, text, len);
  [[maybe_unused]] auto n3 = ::write(2, ": the run ends.\n", 16);
  append(text, sizeof text, len, ".");
  sim_store_error(text);
  if (g_activity.unit > 0) {
    const std::string file = unit_file_name_kept(g_activity.unit);
    if (!file.empty()) sim_store_error_filename(file, false);
  }
  sim_write_summaries();
  unit_flush(6);
  unit_table_reset();
  if (g_escape) g_escape();
  ::_exit(2);
}

}  // namespace

const RunActivity& run_activity() {
  return g_activity;
}

ActivityScope::ActivityScope(const char* phase, const char* owner_kind, const char* owner, const char* package,
                             int unit)
    : saved_(g_activity), exceptions_(std::uncaught_exceptions()) {
  g_left_unit = 0;
  g_left_activity[0] = '\0';
  if (phase) g_activity.phase = phase;
  if (owner_kind) g_activity.owner_kind = owner_kind;
  if (owner) g_activity.owner = owner;
  if (package) {
    g_activity.package = package;
    g_activity.unit = unit;
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

ActivityScope::~ActivityScope() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (std::uncaught_exceptions() > exceptions_) {
    if (g_left_unit == 0 && g_activity.unit > 0) g_left_unit = g_activity.unit;
    if (g_left_activity[0] == '\0') activity_describe(g_left_activity, sizeof g_left_activity);
  }
  g_activity = saved_;
}

int run_input_unit() {
  if (g_activity.unit > 0) return g_activity.unit;
  if (g_left_unit > 0) return g_left_unit;
  return g_reading_input != 0 ? g_line_unit : 0;
}

void note_input_line(int unit) {
  g_line_unit = unit;
}

int input_line_unit() {
  return g_line_unit;
}

std::size_t activity_describe(char* buf, std::size_t size) {
  if (size == 0) return 0;
  std::size_t len = 0;
  buf[0] = '\0';
  const RunActivity a = g_activity;
  if (!a.phase) return 0;
  append(buf, size, len, " while ");
  append(buf, size, len, a.phase);
  if (a.package && *a.package) {
    append(buf, size, len, " of package ");
    append(buf, size, len, a.package, true);
  }
  if (a.owner && *a.owner) {
    append(buf, size, len, " of ");
    append(buf, size, len, a.owner_kind ? a.owner_kind : "model");
    append(buf, size, len, " ");
    append(buf, size, len, a.owner, true);
  }
  return len;
}

void stop_signals_install() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a write that waits on a device (a terminal that does not read) returns when
  // the signal comes, and the output writer takes it as the stop (it gives that file's output
  // up instead of waiting on). Reads of input files are reads of regular files, which a signal
  // does not interrupt; the few reads of system files try again.
  sa.sa_flags = 0;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

void stop_signals_uninstall() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);
}

void stop_request(int signal) {
  on_stop_signal(signal);
}

int stop_requested() {
  return g_stop_signal;
}

const char* stop_signal_name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

void stop_set_reading_input(bool reading) {
  g_reading_input = reading ? 1 : 0;
}

void stop_check_reading_input() {
  if (g_stop_signal != 0 && g_reading_input != 0) throw StopSignalled(g_stop_signal);
}

void stop_reset() {
  g_stop_signal = 0;
  g_reading_input = 0;
}

void fp_traps_on() {
#if defined(__SSE__) || defined(__x86_64__)
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
  struct sigaction sa {};
  sa.sa_handler = on_fp_trap;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  sigaction(SIGFPE, &sa, nullptr);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

void fp_traps_off() {
  fedisableexcept(FE_ALL_EXCEPT);
  feclearexcept(FE_ALL_EXCEPT);
}

void fp_trap_set_escape(void (*escape)()) {
  g_escape = escape;
}

AllocationNote::AllocationNote(const char* what, long long bytes)
    : saved_what_(g_making_left ? nullptr : g_making),
      saved_bytes_(g_making_left ? 0 : g_making_bytes),
      exceptions_(std::uncaught_exceptions()) {
  // A note an exception left that was handled on the way (not at the top) is stale: forgotten.
  g_making = what;
  g_making_bytes = bytes;
  g_making_left = false;
}

AllocationNote::~AllocationNote() {
  if (std::uncaught_exceptions() > exceptions_) {
    g_making_left = true;
    return;
  }
  if (g_making_left) return;
  g_making = saved_what_;
  g_making_bytes = saved_bytes_;
}

std::string allocation_describe() {
  std::string text;
  if (g_making) text = std::string(" while making ") + g_making + " (" + std::to_string(g_making_bytes) + " bytes)";
  char where[384];
  if (activity_describe(where, sizeof where) > 0)
    text += where;
  else
    text += g_left_activity;
  return text;
}

void run_limits_reset() {
  g_activity = RunActivity{};
  g_left_unit = 0;
  g_left_activity[0] = '\0';
  g_making = nullptr;
  g_making_bytes = 0;
  g_making_left = false;
  g_line_unit = 0;
  stop_reset();
}

}  // namespace qv
