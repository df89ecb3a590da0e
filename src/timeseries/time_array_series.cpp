/*
 * Reads arrays from a file one TIME block at a time and turns them into values at a time,
 * integrals or averages. Initialisation reads the attributes and the first block; after that the
 * lookups share one growing list and call the block reader when they need an array beyond its
 * last. The average uses the integral for an interval with length and the lookup at a time
 * otherwise. With automatic freeing on, integrals drop arrays behind them, so start times must not
 * move back.
 */
#include "timeseries/time_array_series.hpp"

#include <algorithm>
#include <filesystem>

#include "timeseries/layer_grid.hpp"
#include "timeseries/ts_common.hpp"
#include "utilities/array_readers.hpp"
#include "utilities/file_units.hpp"
#include "utilities/general.hpp"
#include "utilities/input_output.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

constexpr std::size_t LENTIMEARRAYSERIESNAME = 40;

TimeArrayType* arr_of(const ListNodeType* n) {
  return n ? n->item.as<TimeArrayType>() : nullptr;
}
double time_of(const ListNodeType* n) {
  return arr_of(n)->time;
}
// values(i) = a(i) for the positions both have.
void copy_values(int nvals, const DoubleSlice& values, const TimeArrayType& a) {
  const int n = std::min(nvals, static_cast<int>(a.values.size()));
  for (int i = 1; i <= n; ++i) values(i) = a.values[static_cast<std::size_t>(i - 1)];
}

}  // namespace

std::unique_ptr<TimeArraySeriesType> tas_cr(std::string_view fname) {
  auto tas = std::make_unique<TimeArraySeriesType>();
  tas->datafile = trim(fname);
  std::error_code ec;
  if (!std::filesystem::exists(tas->datafile, ec))
    sim_store_error("Error: Time-array-series file " + ts_quoted(fname) + " does not exist.", true);
  return tas;
}

TimeArraySeriesType::~TimeArraySeriesType() {
  arrays.list_clear(true);
}

void TimeArraySeriesType::tas_init(std::string_view fname, LayerGrid* grid, int iout_in, std::string& tasName,
                                   std::optional<bool> autoDeallocate) {
  // The argument only sets a starting value: an AUTODEALLOCATE line in the file, read below,
  // overrides it.
  if (autoDeallocate) auto_deallocate = *autoDeallocate;
  datafile = trim(fname);
  arrays.list_clear(true);
  dis = grid;
  iout = iout_in;
  // Errors stored before this file was opened belong to the package that names it.
  const int errors_before = sim_count_errors();
  inunit = io_next_free_unit();
  // Each package that names the file reads it on a unit of its own, for series of its own.
  openfile_shared_input(inunit, 0, datafile, "TAS6");
  parser.parser_initialize(inunit, iout);

  parser.parser_require_block("ATTRIBUTES", "Error: Attributes block not found in file: " + datafile);
  std::string keyword;
  while (parser.parser_next_keyword(keyword)) {
    std::string value;
    parser.parser_get_string_caps(value);
    if (keyword == "NAME") {
      name = value.substr(0, std::min(value.size(), LENTIMEARRAYSERIESNAME));
    } else if (keyword == "METHOD") {
      if (value == "STEPWISE")
        method = TAS_METHOD_STEPWISE;
      else if (value == "LINEAR")
        method = TAS_METHOD_LINEAR;
      else
        parser.parser_fail_unknown_after("Unknown interpolation method: " + ts_quoted(value), keyword,
                                         {"STEPWISE", "LINEAR"});
    } else if (keyword == "SFAC") {
      if (!io_convert_real(value, sfac))
        parser.parser_fail("Error reading numeric SFAC value from " + ts_quoted(value));
    } else if (keyword == "AUTODEALLOCATE") {
      auto_deallocate = value == "TRUE";
    } else {
      parser.parser_fail_unknown("Unknown option found in ATTRIBUTES block: " + ts_quoted(keyword),
                                 {"NAME", "METHOD", "SFAC", "AUTODEALLOCATE"});
    }
  }
  if (is_blank(name)) parser.parser_fail("Name not specified for time array series in file: " + datafile);
  if (method == TAS_METHOD_UNDEFINED)
    parser.parser_fail("Interpolation method not specified for time array series in file: " + datafile);
  if (sim_count_errors() > errors_before)
    parser.parser_fail("Error(s) encountered initializing time array series from file: " + datafile);
  tasName = name;

  if (!tas_read_array_block()) parser.parser_fail("Error encountered reading time-array data from file: " + datafile);
}

bool TimeArraySeriesType::tas_read_array_block() {
  if (!dis->supports_layers())
    parser.parser_fail("Time array series is not supported for selected discretization type.");
  const int nodesperlayer = dis->get_ncpl();
  // A two-number cell id is layer and cell, read as a single row; a three-number id is layer, row
  // and column. A shape of 3, 10, 20 gives 10 rows of 20 columns.
  int nrow = 1;
  int ncol = dis->layer_grid_shape(2);
  if (dis->layer_grid_ndim() == 3) {
    nrow = dis->layer_grid_shape(2);
    ncol = dis->layer_grid_shape(3);
  }
  if (!unit_is_open(inunit)) return false;

  // Another block in its place ends the run; the end of the file ends the series.
  if (!parser.parser_open_block("TIME", true, true)) return false;
  std::unique_ptr<TimeArrayType> ta(ta_cr(*dis));
  ta->time = parser.parser_get_double();
  // Integrals keep the newest array when they free older ones, so there is still a previous time
  // to compare with.
  if (arrays.last) {
    const double prev = time_of(arrays.last);
    if (ta->time < prev)
      parser.parser_fail("Error: TIME " + ts_time_text(ta->time) + " follows TIME " + ts_time_text(prev) +
                         " in time-array-series file: " + datafile + ". Times may not decrease.");
    // A zero-length piece of a LINEAR series would divide by zero.
    if (ta->time == prev && method == TAS_METHOD_LINEAR)
      parser.parser_fail("Error: two TIME blocks at time " + ts_time_text(prev) +
                         " in time-array-series file: " + datafile + ". Times of a LINEAR series must increase.");
  }
  Array1<double> view(ta->values.data(), static_cast<int>(ta->values.size()));
  read_array_dbl_layered(parser.parser_get_unit(), view, name, dis->layer_grid_ndim(), ncol, nrow, 1, nodesperlayer,
                         iout, 0, 0);
  // Scaling happens once, at reading; the lookups use the values as they are.
  for (double& v : ta->values) v *= sfac;
  // The list takes ownership here. Adding at the end keeps it in time order, on which the lookups'
  // walks rely.
  arrays.list_add(ta.release());
  parser.parser_terminate_block();
  return true;
}

// Passes the block reader to ts_latest_preceding so that the walk can extend the list. The last
// time test turns away a node later than t, and the caller then gets null.
ListNodeType* TimeArraySeriesType::tas_get_latest_preceding_node(double t) {
  if (!arrays.first) {
    sim_store_error("probable programming error in get_latest_preceding_node", true);
    return nullptr;
  }
  ListNodeType* c = ts_latest_preceding(arrays.first, t, time_of, [this] { return tas_read_array_block(); });
  if (c && time_of(c) <= t) return c;
  return nullptr;
}

// Sets earlier to the last array at or before t and later to the nearest one at or after it, null
// where there is none. With arrays at 0, 10 and 20, t = 12 gives those at 10 and 20, while t = 10
// gives the array at 10 for both.
void TimeArraySeriesType::tas_get_surrounding_records(double t, TimeArrayType*& earlier, TimeArrayType*& later) {
  earlier = nullptr;
  later = nullptr;
  ListNodeType* c = arrays.first;
  if (!c) return;
  for (;;) {
    if (c->next) {
      if (time_of(c->next) <= t) {
        c = c->next;
        continue;
      }
      break;
    }
    // A block read here becomes c->next, so the loop goes round again and tests it; when no block
    // is left, c is the last array.
    if (time_of(c) <= t && tas_read_array_block()) continue;
    break;
  }
  ListNodeType* e = time_of(c) > t ? ts_back_to_not_later(c, t, time_of) : c;
  if (e) earlier = arr_of(e);
  ListNodeType* l = c;
  // After a successful read l does not move at once: the new node is reached through l->next on
  // the next turn.
  while (time_of(l) < t) {
    if (l->next)
      l = l->next;
    else if (!tas_read_array_block())
      break;
  }
  if (time_of(l) >= t) later = arr_of(l);
}

void TimeArraySeriesType::tas_get_values_at_time(int nvals, const DoubleSlice& values, double t) {
  TimeArrayType* e = nullptr;
  TimeArrayType* l = nullptr;
  tas_get_surrounding_records(t, e, l);
  if (e && l) {
    if (method == TAS_METHOD_STEPWISE) return copy_values(nvals, values, *e);
    if (method == TAS_METHOD_LINEAR) {
      const double dt = l->time - e->time;
      // With arrays at 10 and 20, t = 12 gives r = 0.2. When t falls on an array, both records are
      // that same array, dt is 0 and the difference is zero, so r has no effect.
      const double r = dt > 0.0 ? (t - e->time) / dt : 0.5;
      const int n = std::min({nvals, static_cast<int>(e->values.size()), static_cast<int>(l->values.size())});
      for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        values(i) = e->values[k] + r * (l->values[k] - e->values[k]);
      }
      return;
    }
  } else if (e) {
    // Past the last array a STEPWISE series holds its values, but a LINEAR one has nothing to
    // interpolate towards and ends in the error below unless the times agree.
    if (util_is_same(e->time, t) || method == TAS_METHOD_STEPWISE) return copy_values(nvals, values, *e);
  } else if (l) {
    if (util_is_same(l->time, t)) return copy_values(nvals, values, *l);
  }
  sim_store_error("Error getting array at time " + fmt_g(t, 10, 3) + " for time-array series " + ts_quoted(name));
  sim_store_error_unit(inunit);
}

void TimeArraySeriesType::integration_error(double t0, double t1) {
  sim_store_error("Error encountered while performing integration for time-array series " + ts_quoted(name) +
                  " for time interval: " + fmt_g(t0, 12, 5) + " to " + fmt_g(t1, 12, 5));
  sim_store_error_unit(inunit);
  util_stop_with_code(2);  // not reached: the unit error ends the run
}

// Adds up the pieces between neighbouring arrays, each cut to the interval. STEPWISE with 2 at
// time 0, 4 at time 10 and a further array at 20, from 5 to 15: 5 * 2 + 5 * 4 = 30. LINEAR with 2,
// 4 and 4 at those times: 5 * 3.5 + 5 * 4 = 37.5.
void TimeArraySeriesType::tas_get_integral_values(int nvals, const DoubleSlice& values, double t0, double t1) {
  for (int i = 1; i <= nvals; ++i) values(i) = 0.0;
  ListNodeType* p = tas_get_latest_preceding_node(t0);
  // With no array at or before t0, the zeros set above stay.
  if (!p) return;
  ListNodeType* c = p;
  double piece_end = -1.0;
  for (;;) {
    const TimeArrayType* ca = arr_of(c);
    if (!(t1 > ca->time)) break;
    // Even a STEPWISE piece needs the next array to bound it, so the file must have a TIME at or
    // after t1.
    if (!c->next && !tas_read_array_block()) integration_error(t0, t1);
    const TimeArrayType* na = arr_of(c->next);
    const double b = std::min(na->time, t1);
    const double a = std::max(ca->time, t0);
    piece_end = b;
    const int n = std::min({nvals, static_cast<int>(ca->values.size()), static_cast<int>(na->values.size())});
    if (method == TAS_METHOD_STEPWISE) {
      for (int i = 1; i <= n; ++i) values(i) += (b - a) * ca->values[static_cast<std::size_t>(i - 1)];
    } else if (method == TAS_METHOD_LINEAR) {
      // dt is above zero because the reader refuses equal times in a LINEAR series.
      const double dt = na->time - ca->time;
      for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const double dv = na->values[k] - ca->values[k];
        const double va = ca->values[k] + (a - ca->time) / dt * dv;
        const double vb = ca->values[k] + (b - ca->time) / dt * dv;
        values(i) += 0.5 * (b - a) * (va + vb);
      }
    }
    if (piece_end >= t1) break;
    c = c->next;  // the piece ended before t1 at the next array, which exists
  }
  // The array p stays, because the next interval may begin before the array that follows it; only
  // those before p go. An earlier t0 can no longer be served afterwards.
  if (auto_deallocate && p->prev) tas_deallocate_backward(p->prev);
}

void TimeArraySeriesType::tas_get_average_values(int nvals, const DoubleSlice& values, double t0, double t1) {
  if (t1 - t0 > 0.0) {
    tas_get_integral_values(nvals, values, t0, t1);
    for (int i = 1; i <= nvals; ++i) values(i) /= (t1 - t0);
    return;
  }
  tas_get_values_at_time(nvals, values, t0);
}

void TimeArraySeriesType::tas_deallocate_backward(ListNodeType* node) {
  arrays.list_remove_up_to_node(node);
}

void TimeArraySeriesType::tas_deallocate_arrays() {
  arrays.list_clear(true);
}

}  // namespace qv
