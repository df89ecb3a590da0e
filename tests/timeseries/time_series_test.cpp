/*
 * Tests a single series held in memory, with no file behind it. Records are added, a method is
 * chosen, and a value is asked for over an interval or at a time. Stepwise and linear give the
 * mean over the interval, linearend the value at its end. Since no further rows can be read, a
 * lookup past the last record either extends the last value or ends the run. Other tests cover the
 * freeing of old records, insertion in time order, the cursor and the comparison of two series.
 */
#include "timeseries/time_series.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "utilities/input_fixture.hpp"

namespace qv {
namespace {

using Records = std::vector<std::pair<double, double>>;

class TimeSeriesTest : public test::InputFixture {
 protected:
  // A series holding the records, without a file to read further rows from.
  TimeSeriesType& make(int method, const Records& recs, bool autodealloc = true) {
    ts.ts_initialize(nullptr, "q", autodealloc);
    ts.method = method;
    for (const auto& [t, v] : recs) ts.ts_add_record_to_list(tsrec_cr(t, v));
    return ts;
  }
  // Walks the list nodes with a local pointer, so the cursor used by ts_get_next_record does not
  // move.
  std::vector<double> times() {
    std::vector<double> out;
    for (ListNodeType* n = ts.records.first; n; n = n->next) out.push_back(cast_as_ts_record(n->item)->time);
    return out;
  }
  TimeSeriesType ts;
};

// One lookup over [t0, t1]. Equal times ask for the value at that moment, and extend lets the last
// value hold beyond the last record.
struct IntervalCase {
  const char* what;
  int method;
  Records recs;
  double t0, t1;
  bool extend;
  double expected;
};

class TimeSeriesInterval : public TimeSeriesTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(TimeSeriesInterval, ValueForMethod) {
  const IntervalCase& c = GetParam();
  TimeSeriesType& s = make(c.method, c.recs);
  EXPECT_TRUE(test::near(c.expected, s.ts_get_value_for_method(c.t0, c.t1, c.extend), 1e-12, 1e-12)) << c.what;
  // No case may store an error, not even an interval before the first record or an undefined
  // method, which both give 0.
  EXPECT_EQ(sim_count_errors(), 0);
}

const Records kSteps = {{0, 1}, {10, 3}, {20, 5}};
const Records kRamp = {{0, 0}, {10, 10}};
const Records kTent = {{0, 0}, {10, 10}, {20, 0}};

// Worked values: the tent over [5, 15] averages 7.5 on each side of its peak, and linearend takes
// the 5 it has fallen to at 15. A stepwise interval that ends on a record gives that record no
// weight, so [0, 10] yields 1; in the same way, zero length at 10 takes the record before it. The
// ramp extended to 15 has an area of 37.5 up to time 10 and 50 after it, and 87.5 / 10 = 8.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeSeriesInterval,
    ::testing::Values(
        IntervalCase{"stepwise average over two steps", TS_METHOD_STEPWISE, kSteps, 5, 15, false, 2.0},
        IntervalCase{"stepwise inside one step", TS_METHOD_STEPWISE, kSteps, 11, 12, false, 3.0},
        IntervalCase{"stepwise ending on a record", TS_METHOD_STEPWISE, kSteps, 0, 10, false, 1.0},
        IntervalCase{"linear mean", TS_METHOD_LINEAR, kRamp, 2, 4, false, 3.0},
        IntervalCase{"linear across a peak", TS_METHOD_LINEAR, kTent, 5, 15, false, 7.5},
        IntervalCase{"linearend gives the end value", TS_METHOD_LINEAREND, kRamp, 2, 4, false, 4.0},
        IntervalCase{"linearend across pieces", TS_METHOD_LINEAREND, kTent, 5, 15, false, 5.0},
        IntervalCase{"zero-length stepwise at record k gives record k-1", TS_METHOD_STEPWISE, kSteps, 10, 10, false,
                     1.0},
        IntervalCase{"zero-length linear interpolates", TS_METHOD_LINEAR, kRamp, 2.5, 2.5, false, 2.5},
        IntervalCase{"interval before the first record", TS_METHOD_STEPWISE, {{10, 3}, {20, 5}}, 0, 5, false, 0.0},
        IntervalCase{"stepwise extended past the last record", TS_METHOD_STEPWISE, {{0, 1}, {10, 3}}, 5, 15, true, 2.0},
        IntervalCase{"linear extended past the last record", TS_METHOD_LINEAR, kRamp, 5, 15, true, 8.75},
        IntervalCase{"undefined method gives 0", TS_METHOD_UNDEFINED, kSteps, 5, 15, false, 0.0}));

TEST_F(TimeSeriesTest, IntervalPastTheLastRecordEndsTheRunWithTheIntegrationMessage) {
  make(TS_METHOD_STEPWISE, kSteps);
  // The last record is at 20 and extension is off, so the part from 20 to 25 has no value.
  EXPECT_EQ(stop_status([&] { ts.ts_get_value_for_method(15, 25, false); }), 2);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0],
            "Error encountered while performing integration for time series \"Q\" for time interval:   15.000     to "
            "  25.000");
}

TEST_F(TimeSeriesTest, ValueAtATimeTheRecordsDoNotCoverEndsTheRun) {
  make(TS_METHOD_LINEAR, {{10, 1}, {20, 2}});
  // Time 5 lies before the first record at 10, where there is nothing to interpolate from.
  EXPECT_EQ(stop_status([&] { ts.ts_get_value_at_time(5, false); }), 2);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], "Error getting value at time   5.00     for time series \"Q\"");
  // After the last record only extension or the stepwise method give a value.
  sim_messages_reset();
  make(TS_METHOD_LINEAR, {{10, 1}, {20, 2}});
  EXPECT_EQ(ts.ts_get_value_at_time(30, true), 2.0);
  EXPECT_EQ(stop_status([&] { ts.ts_get_value_at_time(30, false); }), 2);
}

TEST_F(TimeSeriesTest, IntegrationFreesTheRecordsBeforeThePrecedingOne) {
  make(TS_METHOD_STEPWISE, {{0, 1}, {10, 2}, {20, 3}, {30, 4}});
  EXPECT_EQ(ts.ts_get_value_for_method(25, 30), 3.0);
  // The record at 20 must stay, because it supplies the value at the start of the interval, 25.
  // Those at 0 and 10 are no longer needed.
  EXPECT_EQ(times(), (std::vector<double>{20, 30}));

  // The same lookup with automatic deallocation off gives the same value and keeps the four
  // records.
  make(TS_METHOD_STEPWISE, {{0, 1}, {10, 2}, {20, 3}, {30, 4}}, false);
  EXPECT_EQ(ts.ts_get_value_for_method(25, 30), 3.0);
  EXPECT_EQ(times(), (std::vector<double>{0, 10, 20, 30}));
}

TEST_F(TimeSeriesTest, InsertRecordKeepsTimeOrderAndFillsOnlyPlaceholders) {
  make(TS_METHOD_STEPWISE, {{0, 1}, {10, TS_NO_VALUE}, {20, 5}});
  ts.ts_insert_record(tsrec_cr(5, 2));     // between two records
  ts.ts_insert_record(tsrec_cr(10, 7));    // replaces the placeholder
  ts.ts_insert_record(tsrec_cr(20, 9));    // a real value stays, the new record is dropped
  ts.ts_insert_record(tsrec_cr(-5, 0.5));  // before the first record
  ts.ts_insert_record(tsrec_cr(30, 6));    // after the last record
  // Three of the five insertions add a time; those at 10 and 20 leave the number of records
  // unchanged.
  EXPECT_EQ(times(), (std::vector<double>{-5, 0, 5, 10, 20, 30}));
  EXPECT_EQ(ts.ts_find_record_at_time(10)->value, 7.0);
  EXPECT_EQ(ts.ts_find_record_at_time(20)->value, 5.0);
  // The search wants an exact time: 7 lies between the records at 5 and 10 and gives null.
  EXPECT_EQ(ts.ts_find_record_at_time(7), nullptr);
}

TEST_F(TimeSeriesTest, CursorAndComparison) {
  make(TS_METHOD_STEPWISE, kSteps);
  // The cursor starts before the first record, so there is no current one until ts_get_next_record
  // has been called. ts_reset brings it back to that state.
  EXPECT_EQ(ts.ts_get_current_record(), nullptr);
  EXPECT_EQ(ts.ts_get_next_record()->time, 0.0);
  EXPECT_EQ(ts.ts_get_next_record()->time, 10.0);
  EXPECT_EQ(ts.ts_get_previous_record()->time, 0.0);
  ts.ts_reset();
  EXPECT_EQ(ts.ts_get_current_record(), nullptr);

  TimeSeriesType other;
  other.ts_initialize(nullptr, "other", std::nullopt);
  // A series without records differs from one that has three.
  EXPECT_FALSE(ts_same_as(ts, other));
  for (const auto& [t, v] : kSteps) other.ts_add_record_to_list(tsrec_cr(t, v));
  EXPECT_TRUE(ts_same_as(ts, other));
  // List items count from 1, so this is the record at time 20. A change of 1e-7 in its value is
  // enough to make the series differ.
  cast_as_ts_record(other.records.list_get_item(3))->value = 5.0000001;
  EXPECT_FALSE(ts_same_as(ts, other));
}

TEST_F(TimeSeriesTest, LatestTimeOfASeriesWithoutRecordsIsDefined) {
  make(TS_METHOD_STEPWISE, {});
  // With no record to take a time from, the result is the marker TS_NO_TIME.
  EXPECT_EQ(ts.ts_get_latest_time(true), TS_NO_TIME);
  make(TS_METHOD_STEPWISE, kSteps);
  EXPECT_EQ(ts.ts_get_latest_time(), 20.0);
}

TEST_F(TimeSeriesTest, BlankNameEndsTheRun) {
  // A name made up of blanks counts as missing.
  EXPECT_EQ(stop_status([&] { ts.ts_initialize(nullptr, "  ", std::nullopt); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Name not specified for time series."}));
}

}  // namespace
}  // namespace qv
