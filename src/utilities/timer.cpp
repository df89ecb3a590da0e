/*
 * Keeps the start of the run in one file-wide state and turns it into the start, end and
 * elapsed-time lines. timer_start fills that state, timer_elapsed reads it without clearing it,
 * and timer_reset empties it. Two clocks are read at each end: the system clock gives the printed
 * local date, the steady clock gives the duration. The line builders use only their arguments, so
 * they can be called with fixed values and without a started timer.
 */
#include "utilities/timer.hpp"

#include <cmath>
#include <ctime>
#include <optional>

#include "utilities/general.hpp"
#include "utilities/sim_variables.hpp"

namespace qv {

namespace {

struct TimerState {
  DateTimeStamp start_stamp;
  // Empty before timer_start and after timer_reset; timer_elapsed then reports zero time.
  std::optional<std::chrono::steady_clock::time_point> start;
};
TimerState g_timer;

// The value right-justified in w columns; a wider value is written in full.
std::string right(long long v, std::size_t w) {
  std::string s = std::to_string(v);
  if (s.size() < w) s.insert(0, w - s.size(), ' ');
  return s;
}

// The value in w digits with leading zeros.
std::string zeros(long long v, std::size_t w) {
  std::string s = std::to_string(v);
  if (s.size() < w) s.insert(0, w - s.size(), '0');
  return s;
}

std::string stamp_text(const DateTimeStamp& t) {
  return right(t.year, 4) + "/" + zeros(t.month, 2) + "/" + zeros(t.day, 2) + " " + right(t.hour, 2) + ":" +
         zeros(t.minute, 2) + ":" + zeros(t.second, 2);
}

void write_line(const std::string& line, int unit, int skipbefore, int skipafter) {
  MsgOptions o;
  o.unit = unit;
  o.skipbefore = skipbefore;
  o.skipafter = skipafter;
  util_write_message(line, o);
}

}  // namespace

DateTimeStamp timer_now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t tt = system_clock::to_time_t(now);
  std::tm lt{};
  localtime_r(&tt, &lt);
  DateTimeStamp s;
  // std::tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
  s.year = lt.tm_year + 1900;
  s.month = lt.tm_mon + 1;
  s.day = lt.tm_mday;
  // tm_gmtoff is in seconds, positive east of Greenwich: 19800 gives 330.
  s.utc_diff_minutes = static_cast<int>(lt.tm_gmtoff / 60);
  s.hour = lt.tm_hour;
  s.minute = lt.tm_min;
  s.second = lt.tm_sec;
  // Taken from the same `now` as the other fields, so the fraction belongs to the second stored
  // above.
  s.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return s;
}

std::string timer_start_line(const DateTimeStamp& t) {
  return " Run start date and time (yyyy/mm/dd hh:mm:ss): " + stamp_text(t);
}

std::string timer_end_line(const DateTimeStamp& t) {
  return " Run end date and time (yyyy/mm/dd hh:mm:ss): " + stamp_text(t);
}

std::string timer_elapsed_line(std::chrono::duration<double> elapsed) {
  // Split in whole milliseconds, so a fraction of a second that rounds up to 1000 ms carries
  // into the seconds instead of overflowing its three digits.
  double secs = elapsed.count();
  // The negated test also turns a NaN into 0, which `secs <= 0.0` would let through to llround.
  if (!(secs > 0.0)) secs = 0.0;
  const long long total_ms = std::llround(secs * 1000.0);
  const long long days = total_ms / 86400000;
  // `r` holds what the larger units leave: 93784.5 s is 93784500 ms, giving 1 day, 2 hours, 3
  // minutes, 4 whole seconds and 500 ms.
  long long r = total_ms % 86400000;
  const long long hours = r / 3600000;
  r %= 3600000;
  const long long minutes = r / 60000;
  r %= 60000;
  const long long whole = r / 1000;
  const long long ms = r % 1000;
  const long long rounded = whole + (ms >= 500 ? 1 : 0);
  std::string line = " Elapsed run time: ";
  // The largest unit that is not zero picks the form; milliseconds appear only below one hour, so
  // 75.25 s ends in " 1 Minutes, 15.250 Seconds".
  if (days >= 1) {
    line += right(days, 3) + " Days, " + right(hours, 2) + " Hours, " + right(minutes, 2) + " Minutes, " +
            right(rounded, 2) + " Seconds";
  } else if (hours >= 1) {
    line += right(hours, 2) + " Hours, " + right(minutes, 2) + " Minutes, " + right(rounded, 2) + " Seconds";
  } else if (minutes >= 1) {
    line += right(minutes, 2) + " Minutes, " + right(whole, 2) + "." + zeros(ms, 3) + " Seconds";
  } else {
    line += right(whole, 2) + "." + zeros(ms, 3) + " Seconds";
  }
  return line;
}

void timer_start() {
  g_timer.start_stamp = timer_now();
  g_timer.start = std::chrono::steady_clock::now();
  write_line(timer_start_line(g_timer.start_stamp), simvars().screen_unit, 0, 1);
}

void timer_elapsed(int iout, int iprtim) {
  // Read before anything is written, so the output below does not count as run time.
  const auto end = std::chrono::steady_clock::now();
  const DateTimeStamp end_stamp = timer_now();
  const std::chrono::duration<double> elapsed =
      g_timer.start ? end - *g_timer.start : std::chrono::duration<double>(0.0);
  const int screen = simvars().screen_unit;
  const std::string end_line = timer_end_line(end_stamp);
  const std::string elapsed_line = timer_elapsed_line(elapsed);
  write_line(end_line, screen, 1, 0);
  if (iprtim > 0) write_line(end_line, iout, 1, 0);
  write_line(elapsed_line, screen, 0, 1);
  if (iprtim > 0) write_line(elapsed_line, iout, 0, 0);
}

void timer_cpu_stamp(int iflag, double& start, double& total) {
  // std::clock has an unspecified origin, so only differences between two calls mean anything.
  const double now = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
  if (iflag == 0) {
    start = now;
  } else {
    // `start` stays as it was, so a second call without a new `iflag` 0 call adds the first
    // interval again.
    total += now - start;
  }
}

void timer_reset() {
  g_timer = TimerState{};
}

}  // namespace qv
