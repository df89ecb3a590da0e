/*
 * Keeps a series as a time-ordered list of records and turns it into one value for a time
 * interval. ts_get_value_for_method picks the route: an average through ts_get_integral, or a
 * single interpolated value through ts_get_value_at_time. Both walk the list from its first record
 * and pull rows from the source file when they reach the last record held; a row can add records
 * to the other series of that file too. Intervals are expected to move forward in time, because an
 * integral with auto_deallocate set frees the records it has left behind.
 */
#include "timeseries/time_series.hpp"

#include "timeseries/time_series_file.hpp"
#include "timeseries/ts_common.hpp"
#include "utilities/general.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

TimeSeriesRecordType* rec_of(const ListNodeType* n) {
  return n ? n->item.as<TimeSeriesRecordType>() : nullptr;
}
double time_of(const ListNodeType* n) {
  return rec_of(n)->time;
}

}  // namespace

TimeSeriesRecordType* tsrec_cr(double time, double value) {
  return new TimeSeriesRecordType{time, value};
}

TimeSeriesRecordType* cast_as_ts_record(const ListItem& item) {
  return item.as<TimeSeriesRecordType>();
}

TimeSeriesType::~TimeSeriesType() {
  records.list_clear(true);
}

void TimeSeriesType::ts_add_record_to_list(TimeSeriesRecordType* rec) {
  records.list_add(rec);
}

void TimeSeriesType::ts_clear(bool destroy) {
  records.list_clear(destroy);
}

double TimeSeriesType::ts_get_latest_time(bool readToEnd) {
  if (readToEnd) {
    while (ts_read_next_line()) {
    }
  }
  return records.last ? time_of(records.last) : TS_NO_TIME;
}

bool TimeSeriesType::ts_read_next_line() {
  // The finished flag belongs to the file, so once one series meets the end, its sibling series
  // stop reading too. A series without a source file answers from the records it holds.
  if (!source_file || source_file->finished) return false;
  if (!source_file->tsf_read_next_record()) {
    source_file->finished = true;
    return false;
  }
  return true;
}

void TimeSeriesType::read_first_record() {
  while (!records.first && ts_read_next_line()) {
  }
}

ListNodeType* TimeSeriesType::get_latest_preceding_node(double t) {
  read_first_record();
  if (!records.first) {
    sim_store_error("probable programming error in get_latest_preceding_node", true);
    return nullptr;
  }
  ListNodeType* c = ts_latest_preceding(records.first, t, time_of, [this] { return ts_read_next_line(); });
  // The tolerance lets a record that is later than t by a rounding error count as preceding it.
  if (c && (t > time_of(c) || util_is_same(time_of(c), t))) return c;
  return nullptr;
}

void TimeSeriesType::ts_get_surrounding_records(double t, TimeSeriesRecordType*& earlier,
                                                TimeSeriesRecordType*& later) {
  earlier = nullptr;
  later = nullptr;
  read_first_record();
  ListNodeType* c = records.first;
  if (!c) return;
  auto before_t = [t](double u) { return u < t && !util_is_same(u, t); };
  // Moves c to the last record before t, or leaves it on the first record when none is earlier. A
  // successful read does not move c, since the row may carry no value for this series; the next
  // turn looks at c->next again. With records at 0, 10 and 20 and t = 12, c stops at 10, so
  // earlier is 10 and later is 20.
  for (;;) {
    if (c->next) {
      if (before_t(time_of(c->next))) {
        c = c->next;
        continue;
      }
      break;
    }
    if (before_t(time_of(c)) && ts_read_next_line()) continue;
    break;
  }
  ListNodeType* e = time_of(c) > t ? ts_back_to_not_later(c, t, time_of) : c;
  if (e && (t > time_of(e) || util_is_same(time_of(e), t))) earlier = rec_of(e);
  ListNodeType* l = c;
  while (before_t(time_of(l))) {
    if (l->next)
      l = l->next;
    else if (!ts_read_next_line())
      break;
  }
  if (time_of(l) > t || util_is_same(time_of(l), t)) later = rec_of(l);
}

void TimeSeriesType::ts_get_surrounding_nodes(double t, ListNodeType*& earlier, ListNodeType*& later) {
  earlier = nullptr;
  later = nullptr;
  ListNodeType* c = records.first;
  if (!c) return;
  auto before_t = [t](double u) { return u < t && !util_is_same(u, t); };
  while (c->next && before_t(time_of(c->next))) c = c->next;
  ListNodeType* e = time_of(c) > t ? ts_back_to_not_later(c, t, time_of) : c;
  if (e && (t > time_of(e) || util_is_same(time_of(e), t))) earlier = e;
  ListNodeType* l = c;
  while (before_t(time_of(l)) && l->next) l = l->next;
  if (time_of(l) > t || util_is_same(time_of(l), t)) later = l;
}

TimeSeriesRecordType* TimeSeriesType::ts_get_current_record() const {
  return records.list_get_current_item<TimeSeriesRecordType>();
}

TimeSeriesRecordType* TimeSeriesType::ts_get_next_record() {
  return records.list_get_next_item<TimeSeriesRecordType>();
}

TimeSeriesRecordType* TimeSeriesType::ts_get_previous_record() {
  return records.list_get_previous_item<TimeSeriesRecordType>();
}

// Searches only the records held and relies on their ascending order to stop at the first later
// one. It moves the list's current position, so it disturbs a walk under way with
// ts_get_next_record.
TimeSeriesRecordType* TimeSeriesType::ts_find_record_at_time(double t) {
  records.list_reset();
  for (;;) {
    TimeSeriesRecordType* r = ts_get_next_record();
    if (!r) return nullptr;
    if (util_is_same(r->time, t)) return r;
    if (r->time > t) return nullptr;
  }
}

double TimeSeriesType::ts_get_value_for_method(double t0, double t1, bool extend) {
  switch (method) {
    case TS_METHOD_STEPWISE:
    case TS_METHOD_LINEAR:
      return ts_get_average(t0, t1, extend);
    case TS_METHOD_LINEAREND:
      return ts_get_value_at_time(t1, extend);
    default:
      return 0.0;
  }
}

void TimeSeriesType::ts_initialize(TimeSeriesFileType* tsfile, std::string_view nm,
                                   std::optional<bool> autoDeallocate) {
  source_file = tsfile;
  const std::string u = upper(trim(nm));
  name = u.substr(0, std::min(u.size(), LENTIMESERIESNAME));
  method = TS_METHOD_UNDEFINED;
  if (autoDeallocate) auto_deallocate = *autoDeallocate;
  records.list_clear(true);
  if (name.empty()) sim_store_error("Name not specified for time series.", true);
}

// Takes ownership of rec: it ends up in the list or is deleted here, so the caller must not use it
// afterwards. With records at 0 and 10, a record at 5 goes in before 10, and one at 12 is
// appended. One at 10 only fills a TS_NO_VALUE placeholder there; a real value already stored
// stays.
void TimeSeriesType::ts_insert_record(TimeSeriesRecordType* rec) {
  const double t = rec->time;
  const double v = rec->value;
  ListNodeType* a = nullptr;
  ListNodeType* b = nullptr;
  ts_get_surrounding_nodes(t, a, b);
  // A stored placeholder at exactly this time takes the new value.
  auto fill_marker = [t, v](ListNodeType* n) {
    TimeSeriesRecordType* r = rec_of(n);
    if (r->time == t && r->value == TS_NO_VALUE && v != TS_NO_VALUE) {
      r->value = v;
      return true;
    }
    return false;
  };
  if (a && b) {
    if (time_of(a) < t && t < time_of(b)) {
      records.InsertBefore(rec, b);
      return;
    }
    if (!fill_marker(a)) fill_marker(b);
    delete rec;
    return;
  }
  if (b) {
    if (time_of(b) > t) {
      records.InsertBefore(rec, b);
      return;
    }
    fill_marker(b);
    delete rec;
    return;
  }
  ts_add_record_to_list(rec);
}

void TimeSeriesType::ts_reset() {
  records.list_reset();
}

void TimeSeriesType::ts_deallocate_records() {
  records.list_clear(true);
}

double TimeSeriesType::ts_get_average(double t0, double t1, bool extend) {
  if (t1 - t0 > 0.0) {
    const double integral = ts_get_integral(t0, t1, extend);
    // For LINEAREND the integral is already the value at the end of the interval, not an area, so
    // it is not divided by the length.
    return method == TS_METHOD_LINEAREND ? integral : integral / (t1 - t0);
  }
  return ts_get_value_at_time(t0, extend);
}

void TimeSeriesType::integration_error(double t0, double t1) const {
  stop_with_file_error("Error encountered while performing integration for time series " + ts_quoted(name) +
                       " for time interval: " + fmt_g(t0, 12, 5) + " to " + fmt_g(t1, 12, 5));
}

void TimeSeriesType::stop_with_file_error(const std::string& text) const {
  const bool has_file = source_file && !source_file->datafile.empty();
  // When there is a file to name, this message is only stored and the next call ends the run, so
  // that both appear.
  sim_store_error(text, !has_file);
  if (has_file) sim_store_error_filename(source_file->datafile);
  util_stop_with_code(2);  // not reached: the terminating stores end the run
}

// Adds up one piece per pair of neighbouring records, each clipped to [t0, t1]. For a STEPWISE
// series with 2 at time 0, 4 at 10 and a further record at 20, the interval [5, 15] gives 2 * 5 +
// 4 * 5 = 30, which ts_get_average turns into 3.
double TimeSeriesType::ts_get_integral(double t0, double t1, bool extend) {
  ListNodeType* p = get_latest_preceding_node(t0);
  if (!p) return 0.0;
  double sum = 0.0;
  double piece_end = -1.0;
  ListNodeType* c = p;
  for (;;) {
    const TimeSeriesRecordType* cr = rec_of(c);
    if (util_is_same(cr->time, t1)) break;
    if (t1 > cr->time) {
      // A row may carry no value for this series: read until the series has a next record.
      while (!c->next && ts_read_next_line()) {
      }
      // Without extend, the series must have a record at or after t1, whatever its method. With
      // extend, the last value is held constant up to t1.
      if (!c->next && !extend) integration_error(t0, t1);
      double next_time = t1;
      double next_value = cr->value;
      if (c->next) {
        next_time = time_of(c->next);
        next_value = rec_of(c->next)->value;
      }
      const double a = (cr->time > t0 || util_is_same(cr->time, t0)) ? cr->time : t0;
      const double b = (t1 > next_time || util_is_same(next_time, t1)) ? next_time : t1;
      piece_end = b;
      auto v = [&](double x) { return cr->value + (x - cr->time) / (next_time - cr->time) * (next_value - cr->value); };
      switch (method) {
        case TS_METHOD_STEPWISE:
          sum += cr->value * (b - a);
          break;
        case TS_METHOD_LINEAR:
          sum += 0.5 * (b - a) * (v(a) + v(b));
          break;
        case TS_METHOD_LINEAREND:
          // Assigned rather than added: each piece overwrites the one before, so the last piece
          // leaves the interpolated value at t1.
          sum = v(b);
          break;
        default:
          break;
      }
    }
    if (piece_end > t1 || util_is_same(piece_end, t1)) break;
    if (c->next) {
      c = c->next;
    } else if (!ts_read_next_line()) {
      integration_error(t0, t1);
    }
  }
  // Record p itself must stay, because a following interval that starts before the next record
  // still needs it as its preceding record.
  if (auto_deallocate && p->prev) {
    ListNodeType* before = p->prev;
    records.list_remove_up_to_node(before);
  }
  return sum;
}

double TimeSeriesType::ts_get_value_at_time(double t, bool extend) {
  TimeSeriesRecordType* e = nullptr;
  TimeSeriesRecordType* l = nullptr;
  ts_get_surrounding_records(t, e, l);
  if (e && l) {
    if (method == TS_METHOD_STEPWISE) return e->value;
    if (method == TS_METHOD_LINEAR || method == TS_METHOD_LINEAREND) {
      const double dt = l->time - e->time;
      // Both records are the same one when t falls on the first record held; dt is then 0, and any
      // ratio gives its value. Otherwise, with 1 at time 0 and 3 at time 10, t = 4 gives r = 0.4
      // and the value 1.8.
      const double r = dt > 0.0 ? (t - e->time) / dt : 0.5;
      return e->value + r * (l->value - e->value);
    }
  } else if (e) {
    // Past the last record, a STEPWISE series keeps its last value even without extend, while the
    // interpolated methods need extend or end in the error below.
    if (extend || util_is_same(e->time, t) || method == TS_METHOD_STEPWISE) return e->value;
  } else if (l) {
    if (util_is_same(l->time, t)) return l->value;
  }
  stop_with_file_error("Error getting value at time " + fmt_g(t, 10, 3) + " for time series " + ts_quoted(name));
}

// Compares only the records held at the moment; neither series reads further rows for it.
bool ts_same_as(TimeSeriesType& a, TimeSeriesType& b) {
  if (a.records.list_count() != b.records.list_count()) return false;
  for (ListNodeType *na = a.records.first, *nb = b.records.first; na && nb; na = na->next, nb = nb->next) {
    if (time_of(na) != time_of(nb) || rec_of(na)->value != rec_of(nb)->value) return false;
  }
  return true;
}

}  // namespace qv
