#pragma once
// The run timer: stamps the wall-clock date and time at which the run starts and ends, writes
// both and the elapsed run time, and offers a processor-time stamp with which a solver adds up
// its own time. It only measures and reports; nothing depends on its values.
//
// The elapsed time is the true difference of a monotonic clock between the two stamps, so it is
// right for runs of any length and across changes of date, month, year or daylight saving.
#include <chrono>
#include <string>

namespace qv {

// One wall-clock stamp in local time, as the date-and-time service gives it.
struct DateTimeStamp {
  int year = 0, month = 0, day = 0;
  int utc_diff_minutes = 0;  // difference from universal time (not used in the lines)
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

DateTimeStamp timer_now();

// Takes the start stamp and writes the start line to the screen, followed by one empty line.
void timer_start();
// Takes the end stamp and writes the end line and the elapsed-time line to the screen and,
// when `iprtim` is above 0, to unit `iout`.
void timer_elapsed(int iout, int iprtim);
// Processor time in seconds: with `iflag` 0 sets `start` to the current processor time, with any
// other flag adds the current processor time minus `start` to `total`.
void timer_cpu_stamp(int iflag, double& start, double& total);

// " Run start date and time (yyyy/mm/dd hh:mm:ss): 2024/03/09  7:05:00"
std::string timer_start_line(const DateTimeStamp& t);
// " Run end date and time (yyyy/mm/dd hh:mm:ss): ..."
std::string timer_end_line(const DateTimeStamp& t);
// " Elapsed run time: ..." in days, hours, minutes and seconds by the size of the time.
std::string timer_elapsed_line(std::chrono::duration<double> elapsed);

// Forgets the start stamp (run-wide state).
void timer_reset();

}  // namespace qv
