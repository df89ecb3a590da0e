#pragma once
// TimeSeriesType: one named series of (time, value) records that package input may name in
// place of a number. It answers the one question the rest of the program asks: which value
// stands for a time interval (one time step) — the time average of a step function (STEPWISE)
// or of a piecewise-linear function (LINEAR), or the interpolated value at the end of the
// interval (LINEAREND).
//
// Owns its records (a ListType of TimeSeriesRecordType, in file order, which the reader keeps
// ascending in time). Borrows its source file (TimeSeriesFileType), which appends further
// records only when a lookup walks past the last record held; integrations free the records
// that lie wholly before the interval when auto_deallocate is set.
#include <optional>
#include <string>
#include <string_view>

#include "utilities/list.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

class TimeSeriesFileType;

// The value of a TS6 row that stands for "no value for this series at this time".
inline constexpr double TS_NO_VALUE = 3.0e30;
// Characters kept of a series name.
inline constexpr std::size_t LENTIMESERIESNAME = 40;

// Interpolation methods.
inline constexpr int TS_METHOD_UNDEFINED = 0;
inline constexpr int TS_METHOD_STEPWISE = 1;
inline constexpr int TS_METHOD_LINEAR = 2;
inline constexpr int TS_METHOD_LINEAREND = 3;

struct TimeSeriesRecordType {
  double time = 0.0;
  double value = 0.0;  // already multiplied by the series' scale factor
};

TimeSeriesRecordType* tsrec_cr(double time, double value);
// The item as a record when it is one, else nullptr.
TimeSeriesRecordType* cast_as_ts_record(const ListItem& item);

class TimeSeriesType : private NoCopy {
 public:
  int method = TS_METHOD_UNDEFINED;
  std::string name;  // upper case, at most 40 characters
  double sfac = 1.0;
  bool auto_deallocate = true;
  ListType records;
  TimeSeriesFileType* source_file = nullptr;

  virtual ~TimeSeriesType();

  void ts_add_record_to_list(TimeSeriesRecordType* rec);
  void ts_clear(bool destroy = false);
  // The time of the last record, after reading the whole file when readToEnd. A series without
  // any record has no latest time: it answers TS_NO_TIME, earlier than every time.
  double ts_get_latest_time(bool readToEnd = false);
  // The records bracketing t (either may be nullptr), reading further rows as needed.
  void ts_get_surrounding_records(double t, TimeSeriesRecordType*& earlier, TimeSeriesRecordType*& later);
  // The same walk over the records held, returning their list nodes; never reads.
  void ts_get_surrounding_nodes(double t, ListNodeType*& earlier, ListNodeType*& later);
  TimeSeriesRecordType* ts_get_current_record() const;
  TimeSeriesRecordType* ts_get_next_record();
  TimeSeriesRecordType* ts_get_previous_record();
  // The first record at time t (within the equality tolerance), or nullptr.
  TimeSeriesRecordType* ts_find_record_at_time(double t);
  // The value for the interval [t0, t1] by the series' method; 0 for an undefined method.
  double ts_get_value_for_method(double t0, double t1, bool extend = false);
  void ts_initialize(TimeSeriesFileType* tsfile, std::string_view name, std::optional<bool> autoDeallocate);
  void ts_insert_record(TimeSeriesRecordType* rec);
  void ts_reset();
  void ts_deallocate_records();
  double ts_get_average(double t0, double t1, bool extend);
  double ts_get_integral(double t0, double t1, bool extend);
  // The latest record at or before t, or nullptr.
  ListNodeType* get_latest_preceding_node(double t);
  double ts_get_value_at_time(double t, bool extend);
  // Reads one more row of the source file; false when the file has no row left.
  bool ts_read_next_line();

 private:
  // A series whose first rows carried no value for it reads on until it holds a record.
  void read_first_record();
  [[noreturn]] void integration_error(double t0, double t1) const;
  // Stores the message and the error naming the series' file, which ends the run: a series
  // that does not cover the simulated times is an error of that file.
  [[noreturn]] void stop_with_file_error(const std::string& text) const;
};

// "No latest time": the latest time of a series without records.
inline constexpr double TS_NO_TIME = -3.0e30;

// Same number of records and, pair by pair, exactly equal times and values.
bool ts_same_as(TimeSeriesType& a, TimeSeriesType& b);

}  // namespace qv
