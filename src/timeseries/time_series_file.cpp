/*
 * Reads a time-series file into the series it owns: first the attributes, then the rows, one for
 * each call. tsf_initialize opens the file, lets read_attributes create and configure the series,
 * and reads the first row; later rows come when a series asks for more through
 * tsf_read_next_record. The attributes must be complete before any row is read, because the series
 * count, the methods and the scale factors decide how a row is parsed and stored. Input errors are
 * either fatal at once or stored and counted, and tsf_initialize ends the run if the count has
 * grown. The list class at the end owns a set of such files.
 */
#include "timeseries/time_series_file.hpp"

#include "timeseries/ts_common.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/names_note.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

// The auto-deallocation default of series created from now on; persists from file to file.
bool g_auto_deallocate = true;

}  // namespace

// Restores the run-wide default, which tsf_initialize overwrites whenever it is given a value.
void time_series_file_reset() {
  g_auto_deallocate = true;
}

TimeSeriesFileType* tsf_cr() {
  return new TimeSeriesFileType;
}

void add_ts_file_to_list(ListType& list, TimeSeriesFileType* tsfile) {
  list.list_add(tsfile);
}

TimeSeriesFileType* cast_as_ts_file_class(const ListItem& item) {
  return item.as<TimeSeriesFileType>();
}

TimeSeriesFileType* cast_as_ts_file(const ListItem& item) {
  TimeSeriesFileType* f = cast_as_ts_file_class(item);
  // The typeid test accepts the exact class only, so an object of a derived class gives nullptr
  // here.
  return (f && typeid(*f) == typeid(TimeSeriesFileType)) ? f : nullptr;
}

TimeSeriesFileType* get_ts_file_from_list(ListType& list, int i) {
  return cast_as_ts_file_class(list.list_get_item(i));
}

TimeSeriesType* TimeSeriesFileType::tsf_get_time_series(int i) const {
  if (i < 1 || i > nseries || i > tsf_count()) return nullptr;
  return series[static_cast<std::size_t>(i - 1)].get();
}

void TimeSeriesFileType::tsf_initialize(std::string_view filename, int iout_in, std::optional<bool> autoDeallocate) {
  // The given value also becomes the default for files initialised later without one.
  if (autoDeallocate) g_auto_deallocate = *autoDeallocate;
  iout = iout_in;
  datafile = trim(filename);
  // A package reads its TS6 files while it reads its options, so errors it stored before (a
  // misspelled option) are its own: only errors of this file name this file.
  const int errors_before = sim_count_errors();
  inunit = io_next_free_unit();
  // Each package that names the file reads it on a unit of its own, for series of its own.
  openfile_shared_input(inunit, 0, datafile, "TS6");
  parser.parser_initialize(inunit, iout);

  read_attributes();
  // A series without a method would give 0 at every step: one message per such series, unless
  // the file's attributes are in error already (an unknown method word leaves it unset too).
  if (sim_count_errors() == errors_before) {
    for (const auto& s : series) {
      if (s->method == TS_METHOD_UNDEFINED) {
        sim_store_error("Interpolation method not specified for time series " + trim(s->name) +
                        " in file: " + trim(datafile));
      }
    }
  }

  // The row is read only if the block opened, so a missing block and an empty one give the same
  // message. Reading it here also reports a file without data at once instead of in the middle of
  // the simulation.
  if (!parser.parser_open_block("TIMESERIES", true, true) || !tsf_read_next_record())
    sim_store_error("Error: No time-series data contained in file: " + trim(datafile));
  if (sim_count_errors() > errors_before) parser.parser_store_error_unit();
}

void TimeSeriesFileType::read_attributes() {
  // Another block in its place ends the run with the parser's message.
  parser.parser_require_block(
      "ATTRIBUTES",
      "End-of-file encountered while searching for ATTRIBUTES in time-series input file " + ts_quoted(datafile));
  std::string keyword;
  // NAME, METHODS and SFACS take the rest of the line themselves, so they are handled before the
  // single word is read; reading it first would swallow their first entry.
  while (parser.parser_next_keyword(keyword)) {
    if (keyword == "NAME" || keyword == "NAMES") {
      attribute_name();
      continue;
    }
    if (keyword == "METHODS") {
      attribute_methods();
      continue;
    }
    if (keyword == "SFACS") {
      attribute_sfacs();
      continue;
    }
    std::string word;
    parser.parser_get_string_caps(word);
    if (keyword == "METHOD") {
      attribute_method(word);
    } else if (keyword == "SFAC") {
      attribute_sfac(word);
    } else if (keyword == "AUTODEALLOCATE") {
      for (auto& s : series) s->auto_deallocate = word == "TRUE";
    } else {
      parser.parser_fail_unknown("Unknown option found in ATTRIBUTES block: " + ts_quoted(keyword),
                                 {"NAME", "NAMES", "METHODS", "SFACS", "METHOD", "SFAC", "AUTODEALLOCATE"});
    }
  }
}

void TimeSeriesFileType::attribute_name() {
  // A second list of names would throw away the series made by the first.
  if (!series.empty())
    parser.parser_fail("Error: NAME attribute given more than once in the ATTRIBUTES block of time-series file: " +
                       trim(datafile));
  std::string rest;
  parser.parser_get_remaining_line(rest);
  int nwords = 0;
  std::vector<std::string> words;
  io_split_words(rest, nwords, words);
  for (const std::string& w : words) {
    auto ts = std::make_unique<TimeSeriesType>();
    // The series keeps a pointer to this file for reading on, so the file has to outlive its
    // series; owning them ensures that.
    ts->ts_initialize(this, w, g_auto_deallocate);
    ts->sfac = 1.0;
    series.push_back(std::move(ts));
  }
  nseries = tsf_count();
}

int TimeSeriesFileType::method_of(const std::string& word) {
  if (word == "STEPWISE")
    last_method_ = TS_METHOD_STEPWISE;
  else if (word == "LINEAR")
    last_method_ = TS_METHOD_LINEAR;
  else if (word == "LINEAREND")
    last_method_ = TS_METHOD_LINEAREND;
  else {
    // Stored rather than fatal, so that a METHODS line with several unknown words reports each of
    // them. The run ends in tsf_initialize.
    sim_store_error("Unknown interpolation method: " + ts_quoted(word));
    sim_store_error(keywords_after_note("METHOD", {"STEPWISE", "LINEAR", "LINEAREND"}));
  }
  return last_method_;
}

void TimeSeriesFileType::attribute_method(const std::string& word) {
  if (nseries == 0) parser.parser_fail("Error: NAME attribute not provided before METHOD in file: " + datafile);
  const int m = method_of(word);
  for (auto& s : series) s->method = m;
}

void TimeSeriesFileType::attribute_methods() {
  if (nseries == 0) parser.parser_fail("Error: NAME attribute not provided before METHODS in file: " + datafile);
  std::string rest;
  parser.parser_get_remaining_line(rest);
  int nwords = 0;
  std::vector<std::string> words;
  io_split_words(rest, nwords, words);
  // Surplus words are ignored: with two series and three words, the third is never looked at.
  if (nwords < nseries) parser.parser_fail("METHODS attribute does not list a method for all time series.");
  // The remaining line is taken as written, hence the upper-casing; the word of a METHOD line
  // arrives in capitals already.
  for (int i = 1; i <= nseries; ++i) series[static_cast<std::size_t>(i - 1)]->method = method_of(upper(words[i - 1]));
}

void TimeSeriesFileType::attribute_sfac(const std::string& word) {
  if (nseries == 0) parser.parser_fail("NAME attribute not provided before SFAC in file: " + datafile);
  double v = 0.0;
  // A bad number leaves the factors as they were, and reading goes on so that further errors are
  // found too.
  if (!io_convert_real(word, v)) {
    sim_store_error("Error reading numeric value from: " + ts_quoted(word));
    return;
  }
  for (auto& s : series) s->sfac = v;
}

void TimeSeriesFileType::attribute_sfacs() {
  if (nseries == 0) parser.parser_fail("NAME attribute not provided before SFACS in file: " + datafile);
  // Takes one number per series from the line, in the order in which the names were given.
  for (auto& s : series) s->sfac = parser.parser_get_double();
}

// Each row supplies a time and then one value per series in the order of the names. All series are
// served in one pass, so a read asked for by one series also moves its siblings forward.
bool TimeSeriesFileType::tsf_read_next_record() {
  if (!parser.parser_next_line()) return false;
  const double t = parser.parser_get_double();
  // The flag lets the first row have any time, negative ones included. Equal times pass here and
  // are refused below only for interpolated series.
  if (have_row_ && t < last_row_time_)
    parser.parser_fail("Error: time " + ts_time_text(t) + " follows time " + ts_time_text(last_row_time_) +
                       " in time-series file: " + trim(datafile) + ". Times may not decrease.");
  have_row_ = true;
  last_row_time_ = t;
  for (auto& s : series) {
    // The value is read before the marker test so that the next series gets its own column. The
    // test comes before scaling, because a scaled marker would no longer compare equal.
    const double v = parser.parser_get_double();
    if (v == TS_NO_VALUE) continue;
    // A zero-length piece of an interpolated series would divide by zero.
    const bool interpolated = s->method == TS_METHOD_LINEAR || s->method == TS_METHOD_LINEAREND;
    // Compares with the series' own last record, not with the last row: if a row at time 10
    // carried the marker for this series, a second row at 10 may still give it a value.
    if (interpolated && s->records.last && s->records.last->item.as<TimeSeriesRecordType>()->time == t)
      parser.parser_fail("Error: time series " + ts_quoted(s->name) + " has two records at time " + ts_time_text(t) +
                         " in file: " + trim(datafile) + ". Times of a LINEAR or LINEAREND series must increase.");
    // Scaling happens once, here, so lookups use the stored value as it is.
    s->ts_add_record_to_list(tsrec_cr(t, v * s->sfac));
  }
  return true;
}

// Destroys the series, so pointers to them, such as those in links and in the manager's table,
// must not be used afterwards.
void TimeSeriesFileType::tsf_da() {
  for (auto& s : series) s->ts_deallocate_records();
  series.clear();
  nseries = 0;
  // The unit stays open: the run closes every unit at its end.
  parser = BlockParserType{};
}

TimeSeriesFileListType::~TimeSeriesFileListType() {
  files.list_clear(true);
}

void TimeSeriesFileListType::tsfl_add_tsfile(std::string_view filename, int iout) {
  TimeSeriesFileType* f = tsf_cr();
  tsfl_add_to_list(f);
  // Passing true resets the run-wide default, so an AUTODEALLOCATE line in one file does not carry
  // over to the next.
  f->tsf_initialize(filename, iout, true);
}

int TimeSeriesFileListType::tsfl_count_time_series() {
  int n = 0;
  for (int i = 1; i <= tsfl_count_files(); ++i) n += tsfl_get_tsfile(i)->tsf_count();
  return n;
}

TimeSeriesFileType* TimeSeriesFileListType::tsfl_get_tsfile(int i) {
  return get_ts_file_from_list(files, i);
}

// Ownership goes with the call: the destructor no longer sees these files, so whoever still holds
// them has to free them.
void TimeSeriesFileListType::tsfl_clear() {
  files.list_clear(false);
  nfiles = 0;
}

// Each file drops its series and parser first, then the list destroys the file objects.
void TimeSeriesFileListType::tsfl_da() {
  for (int i = 1; i <= tsfl_count_files(); ++i) tsfl_get_tsfile(i)->tsf_da();
  files.list_clear(true);
  nfiles = 0;
}

// nfiles is kept beside the list's own count, so files should be added through here to keep the
// two equal.
void TimeSeriesFileListType::tsfl_add_to_list(TimeSeriesFileType* tsfile) {
  add_ts_file_to_list(files, tsfile);
  ++nfiles;
}

}  // namespace qv
