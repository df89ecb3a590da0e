#pragma once
// TimeSeriesFileType: one TS6 file, several series sharing one column of times. The ATTRIBUTES
// block names the series and sets their methods, scale factors and auto-deallocation; the
// TIMESERIES block holds rows of a time and one value per series. The file is read up to its
// first row when it is initialised and one row at a time afterwards, whenever one of its series
// walks past its last record; a row appends a record to every series whose value in it is not
// the no-value marker, scaled by the series' factor. Row times may not decrease, and a LINEAR or
// LINEAREND series may not get two records at one time.
//
// Owns its series and its block parser; the unit stays open until the run closes all units.
// TimeSeriesFileListType is a manager's list of its files, which it owns.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "timeseries/time_series.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/list.hpp"
#include "utilities/no_copy.hpp"

namespace qv {

class TimeSeriesFileType : private NoCopy {
 public:
  int inunit = 0;
  int iout = 0;
  int nseries = 0;
  bool finished = false;
  std::string datafile;
  std::vector<std::unique_ptr<TimeSeriesType>> series;  // series i is series[i - 1]
  BlockParserType parser;

  virtual ~TimeSeriesFileType() = default;

  int tsf_count() const { return static_cast<int>(series.size()); }
  // Opens the file and reads its ATTRIBUTES block and its first row; any error ends the run
  // with the unit error naming the file.
  void tsf_initialize(std::string_view filename, int iout, std::optional<bool> autoDeallocate);
  // Series i (1-based), nullptr outside 1..nseries.
  TimeSeriesType* tsf_get_time_series(int i) const;
  // Frees the series and their records; the unit stays open.
  void tsf_da();
  // Reads the next row of the TIMESERIES block; false at the block's end.
  bool tsf_read_next_record();

 private:
  void read_attributes();
  void attribute_name();
  void attribute_methods();
  void attribute_sfacs();
  void attribute_method(const std::string& word);
  void attribute_sfac(const std::string& word);
  // The method number of an upper-case word; an unknown word is reported and gives the method
  // last accepted in this file.
  int method_of(const std::string& word);

  int last_method_ = TS_METHOD_UNDEFINED;  // the method last accepted in this file
  bool have_row_ = false;
  double last_row_time_ = 0.0;
};

TimeSeriesFileType* tsf_cr();
void add_ts_file_to_list(ListType& list, TimeSeriesFileType* tsfile);
TimeSeriesFileType* get_ts_file_from_list(ListType& list, int i);
TimeSeriesFileType* cast_as_ts_file(const ListItem& item);
TimeSeriesFileType* cast_as_ts_file_class(const ListItem& item);

class TimeSeriesFileListType : private NoCopy {
 public:
  int nfiles = 0;
  ListType files;

  ~TimeSeriesFileListType();

  void tsfl_add_tsfile(std::string_view filename, int iout);
  int tsfl_count_files() const { return files.list_count(); }
  int tsfl_count_time_series();
  TimeSeriesFileType* tsfl_get_tsfile(int i);
  // Empties the list without destroying the files.
  void tsfl_clear();
  void tsfl_da();
  void tsfl_add_to_list(TimeSeriesFileType* tsfile);
};

// The auto-deallocation default for series created from now on (run-wide, starts true).
void time_series_file_reset();

}  // namespace qv
