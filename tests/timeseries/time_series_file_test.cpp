/*
 * Feeds small TS6 texts to the file reader and checks the series, records and messages that come
 * out. Opening a file reads its ATTRIBUTES block and the first row of values; later rows are read
 * when a lookup on a series needs them. A fault in the attributes therefore stops the run inside
 * open_ts6, while a fault in a later row stops it inside the lookup, and stop_status has to wrap
 * the right call. One row serves all the series of a file, so a lookup on one series can add
 * records to another. The last test puts several files in a list and counts their series.
 */
#include "timeseries/time_series_file.hpp"

#include <gtest/gtest.h>

#include "timeseries/ts_fixture.hpp"

namespace qv {
namespace {

using Recs = std::vector<std::pair<double, double>>;

class TimeSeriesFileTest : public test::TsFixture {
 protected:
  // Series are numbered from 1 to tsf_count(). The result is dereferenced unchecked, and the
  // reader returns null for a number outside that range, so i must be valid.
  TimeSeriesType& series(int i) { return *file->tsf_get_time_series(i); }
  // The status the run stops with while the file is read, and the file's unit error.
  int fails(const std::string& text) {
    // open_ts6 runs inside the lambda because these texts fail while the file is being opened. A
    // fault in a row after the first would not be met here.
    return stop_status([&] { open_ts6(text); });
  }
  // The name is the default one of open_ts6; a test that opens its file under another name cannot
  // use this helper.
  std::string unit_error() { return read_error_of("series.ts6"); }
};

TEST_F(TimeSeriesFileTest, NameAndNamesCreateTheSameSeries) {
  // The second keyword is in lower case as well as plural, so one loop covers both spellings and
  // case. The names a and b come back as A and B.
  for (const char* kw : {"NAME", "names"}) {
    open_ts6(std::string("BEGIN ATTRIBUTES\n  ") + kw +
             " a b\n  METHOD linear\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1 2\nEND TIMESERIES\n");
    // ASSERT rather than EXPECT: with fewer than two series, series(2) below would dereference
    // null.
    ASSERT_EQ(file->tsf_count(), 2);
    EXPECT_EQ(file->nseries, 2);
    EXPECT_EQ(series(1).name, "A");
    EXPECT_EQ(series(2).name, "B");
    EXPECT_EQ(series(1).method, TS_METHOD_LINEAR);
    EXPECT_EQ(series(2).method, TS_METHOD_LINEAR);
    EXPECT_EQ(series(1).source_file, file.get());
    // The numbers just below and just above the valid range 1 to 2 give null instead of stopping
    // the run.
    EXPECT_EQ(file->tsf_get_time_series(0), nullptr);
    EXPECT_EQ(file->tsf_get_time_series(3), nullptr);
  }
}

TEST_F(TimeSeriesFileTest, MethodAndMethods) {
  open_ts6("BEGIN ATTRIBUTES\nNAME a b\nMETHOD linear\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1 2\nEND TIMESERIES\n");
  // METHOD gives one method to both series, whereas METHODS below lists one per series in the
  // order of the names.
  EXPECT_EQ(series(1).method, TS_METHOD_LINEAR);
  EXPECT_EQ(series(2).method, TS_METHOD_LINEAR);
  open_ts6(
      "BEGIN ATTRIBUTES\nNAME a b\nMETHODS stepwise LINEAREND\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1 2\nEND "
      "TIMESERIES\n");
  EXPECT_EQ(series(1).method, TS_METHOD_STEPWISE);
  EXPECT_EQ(series(2).method, TS_METHOD_LINEAREND);
}

TEST_F(TimeSeriesFileTest, ScaleFactorsAndTheNoValueMarker) {
  open_ts6(
      "BEGIN ATTRIBUTES\nNAME a b\nMETHOD linear\nSFAC 2.0\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0.0 1.5 3e30\n1.0 1.0 "
      "1.0\nEND "
      "TIMESERIES\n");
  // Opening has read the first row: 1.5 times the factor 2.0 is stored as 3.0. The 3e30 in the
  // second column means no value, so b gets no record at time 0, not even a scaled one.
  EXPECT_EQ(records(series(1)), (Recs{{0.0, 3.0}}));
  EXPECT_TRUE(records(series(2)).empty());
  // Reads the second row by hand. Series b then has its first record, 1.0 times 2.0 at time 1.
  EXPECT_TRUE(file->tsf_read_next_record());
  EXPECT_EQ(records(series(2)), (Recs{{1.0, 2.0}}));

  open_ts6(
      "BEGIN ATTRIBUTES\nNAME a b\nMETHOD linear\nSFACS 10 0.5\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1 4\nEND "
      "TIMESERIES\n");
  // SFACS holds a factor per series: 1 times 10 gives 10 for a, and 4 times 0.5 gives 2 for b.
  EXPECT_EQ(records(series(1)), (Recs{{0.0, 10.0}}));
  EXPECT_EQ(records(series(2)), (Recs{{0.0, 2.0}}));
}

TEST_F(TimeSeriesFileTest, LongFileIsReadOnlyAsFarAsNeeded) {
  // Rows after the last one a lookup needs are never read, so they may be anything.
  open_ts6(
      "BEGIN ATTRIBUTES\nNAME q\nMETHOD stepwise\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1\n10 3\n20 5\nthese are "
      "not numbers\nEND TIMESERIES\n");
  TimeSeriesType& q = series(1);
  EXPECT_EQ(records(q), (Recs{{0, 1}}));
  // The interval [5, 15] spends 5 time units at value 1 and 5 at value 3, so the average is (5 +
  // 15) / 10 = 2. The end time 15 lies past the record at 10, which makes the reader fetch the row
  // at 20.
  EXPECT_EQ(q.ts_get_value_for_method(5, 15), 2.0);
  EXPECT_EQ(records(q), (Recs{{0, 1}, {10, 3}, {20, 5}}));
  EXPECT_EQ(q.ts_get_value_for_method(15, 20), 3.0);
  // The first record is freed: it lies before the record preceding the interval.
  EXPECT_EQ(records(q), (Recs{{10, 3}, {20, 5}}));
  EXPECT_EQ(sim_count_errors(), 0);
  // Reading on reaches the bad row, which the parser reports naming the file.
  EXPECT_EQ(stop_status([&] { q.ts_get_value_for_method(20, 30); }), 2);
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{unit_error()}));
}

TEST_F(TimeSeriesFileTest, IntervalPastTheEndOfTheFileEndsTheRun) {
  open_ts6("BEGIN ATTRIBUTES\nNAME q\nMETHOD linear\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 0\n10 10\nEND TIMESERIES\n");
  // The line through (0, 0) and (10, 10) has the values 2 and 4 at the ends of the interval, so
  // its mean is 3.
  EXPECT_EQ(series(1).ts_get_value_for_method(2, 4), 3.0);
  // The rows at 0 and 10 were enough for that lookup, so the end of the data has not been met yet.
  EXPECT_TRUE(file->finished == false);
  // Time 15 is past the last record at 10. Looking for another row meets the end of the block and
  // sets finished, and without extension the integration cannot be completed.
  EXPECT_EQ(stop_status([&] { series(1).ts_get_value_for_method(5, 15); }), 2);
  EXPECT_TRUE(file->finished);
  ASSERT_EQ(errors().size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this tests the start of the
  // message and leaves the interval after it unchecked.
  EXPECT_EQ(errors()[0].rfind("Error encountered while performing integration for time series \"Q\"", 0), 0u);
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{unit_error()}));
}

TEST_F(TimeSeriesFileTest, TimeBeforeTheFirstRowEndsTheRunNamingTheFile) {
  open_ts6("BEGIN ATTRIBUTES\nNAME q\nMETHOD linear\nEND ATTRIBUTES\nBEGIN TIMESERIES\n11 0\n20 10\nEND TIMESERIES\n");
  // An interval of zero length asks for the value at a single time. The first record is at 11, so
  // nothing covers time 0.
  EXPECT_EQ(stop_status([&] { series(1).ts_get_value_for_method(0, 0); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error getting value at time   0.00     for time series \"Q\""}));
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{unit_error()}));
}

TEST_F(TimeSeriesFileTest, SeriesWithoutValuesInTheFirstRowsReadsOn) {
  open_ts6(
      "BEGIN ATTRIBUTES\nNAME a b\nMETHOD stepwise\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1 3e30\n10 3e30 4\n20 3 "
      "6\nEND TIMESERIES\n");
  EXPECT_TRUE(records(series(2)).empty());
  // The first record of b is at time 10, so the reader must go past the opening row. It holds 4
  // from 10 until the record at 20.
  EXPECT_EQ(series(2).ts_get_value_for_method(10, 20), 4.0);
  // A's pieces span the row that has no value for it.
  EXPECT_EQ(records(series(1)), (Recs{{0, 1}, {20, 3}}));
  // With no record at 10, the value 1 of a holds for the whole interval from 0 to 20.
  EXPECT_EQ(series(1).ts_get_value_for_method(0, 20), 1.0);
}

TEST_F(TimeSeriesFileTest, AutoDeallocateFalseKeepsEveryRecord) {
  open_ts6(
      "BEGIN ATTRIBUTES\nNAME q\nMETHOD stepwise\nAUTODEALLOCATE false\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1\n10 "
      "2\n20 3\n30 4\nEND TIMESERIES\n");
  EXPECT_FALSE(series(1).auto_deallocate);
  // Time 25 lies in the step that starts at 20, hence 3. With automatic deallocation on, the
  // records at 0 and 10 would be freed by this lookup.
  EXPECT_EQ(series(1).ts_get_value_for_method(25, 30), 3.0);
  EXPECT_EQ(records(series(1)).size(), 4u);
}

TEST_F(TimeSeriesFileTest, OpenCloseBlock) {
  // The row file must exist before open_ts6 runs, because opening already reads the first row and
  // so follows OPEN/CLOSE.
  dir.write("rows.txt", "0 1\n10 2\n");
  open_ts6(
      "BEGIN ATTRIBUTES\nNAME q\nMETHOD stepwise\nEND ATTRIBUTES\nBEGIN TIMESERIES\nOPEN/CLOSE rows.txt\nEND "
      "TIMESERIES\n");
  // The third argument extends the series past its last record: 1 for 10 time units and 2 for
  // another 10 give 30 / 20 = 1.5.
  EXPECT_EQ(series(1).ts_get_value_for_method(0, 20, true), 1.5);
}

TEST_F(TimeSeriesFileTest, EqualTimesAllowedOnlyInStepwiseSeries) {
  const std::string rows = "END ATTRIBUTES\nBEGIN TIMESERIES\n0 1\n10 2\n10 4\n20 5\nEND TIMESERIES\n";
  open_ts6("BEGIN ATTRIBUTES\nNAME q\nMETHOD stepwise\n" + rows);
  // Of the two records at time 10 the later one counts from there on, so the step up to 20 has the
  // value 4, not 2.
  EXPECT_EQ(series(1).ts_get_value_for_method(10, 20), 4.0);
  for (const char* m : {"LINEAR", "LINEAREND"}) {
    // Clears the stored messages, so that errors() below holds those of this round alone.
    sim_messages_reset();
    open_ts6("BEGIN ATTRIBUTES\nNAME q\nMETHOD " + std::string(m) + "\n" + rows);
    // Opening succeeds, as the first row is fine; the repeated time is met when the lookup reads
    // past time 10.
    EXPECT_EQ(stop_status([&] { series(1).ts_get_value_for_method(5, 15); }), 2) << m;
    EXPECT_EQ(errors(), (std::vector<std::string>{"Error: time series \"Q\" has two records at time 10.000 in file: "
                                                  "series.ts6. Times of a LINEAR or LINEAREND series must increase."}));
    EXPECT_EQ(unit_errors(), (std::vector<std::string>{unit_error()}));
  }
}

TEST_F(TimeSeriesFileTest, DecreasingTimesEndTheRun) {
  open_ts6(
      "BEGIN ATTRIBUTES\nNAME q\nMETHOD stepwise\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1\n10 2\n5 3\nEND TIMESERIES\n");
  // The row with time 5 is the third one, so it is met by this lookup and not by open_ts6.
  EXPECT_EQ(stop_status([&] { series(1).ts_get_value_for_method(0, 20); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error: time 5.0000 follows time 10.000 in time-series file: "
                                                "series.ts6. Times may not decrease."}));
}

// One faulty file. The text in what is printed when an expectation fails, to tell which case it
// was, and errors lists the expected messages in the order in which they are stored.
struct BadFile {
  const char* what;
  std::string text;
  std::vector<std::string> errors;
};

class TimeSeriesFileErrors : public TimeSeriesFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(TimeSeriesFileErrors, StoreTheMessageAndTheUnitError) {
  const BadFile& c = GetParam();
  EXPECT_EQ(fails(c.text), 2) << c.what;
  // The whole list is compared, so an extra, missing or reordered message fails the case.
  EXPECT_EQ(errors(), c.errors) << c.what;
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{unit_error()})) << c.what;
}

const std::string kRows = "BEGIN TIMESERIES\n0 1 2\nEND TIMESERIES\n";

// Some faults give one message, such as METHOD before NAME. Others let reading continue and add
// up: an unknown METHOD, an unknown entry in METHODS and an unreadable SFAC in one block give five
// lines in file order. Words are reported in upper case, so spline appears as SPLINE. A missing
// method is reported once per series.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeSeriesFileErrors,
    ::testing::Values(
        BadFile{"no attributes block",
                "# nothing\n",
                {"End-of-file encountered while searching for ATTRIBUTES in time-series input file \"series.ts6\""}},
        BadFile{"method before name",
                "BEGIN ATTRIBUTES\nMETHOD linear\nNAME a\nEND ATTRIBUTES\n" + kRows,
                {"Error: NAME attribute not provided before METHOD in file: series.ts6"}},
        BadFile{"methods before name",
                "BEGIN ATTRIBUTES\nMETHODS linear\nEND ATTRIBUTES\n" + kRows,
                {"Error: NAME attribute not provided before METHODS in file: series.ts6"}},
        BadFile{"sfac before name",
                "BEGIN ATTRIBUTES\nSFAC 2\nEND ATTRIBUTES\n" + kRows,
                {"NAME attribute not provided before SFAC in file: series.ts6"}},
        BadFile{"sfacs before name",
                "BEGIN ATTRIBUTES\nSFACS 2\nEND ATTRIBUTES\n" + kRows,
                {"NAME attribute not provided before SFACS in file: series.ts6"}},
        BadFile{"too few methods",
                "BEGIN ATTRIBUTES\nNAME a b\nMETHODS linear\nEND ATTRIBUTES\n" + kRows,
                {"METHODS attribute does not list a method for all time series."}},
        BadFile{"unknown methods, unreadable sfac: reading goes on to the first row",
                "BEGIN ATTRIBUTES\nNAME a b\nMETHOD spline\nMETHODS linear cubic\nSFAC two\nEND ATTRIBUTES\n" + kRows,
                {"Unknown interpolation method: \"SPLINE\"", "KEYWORDS AFTER METHOD: STEPWISE, LINEAR, LINEAREND.",
                 "Unknown interpolation method: \"CUBIC\"", "KEYWORDS AFTER METHOD: STEPWISE, LINEAR, LINEAREND.",
                 "Error reading numeric value from: \"TWO\""}},
        BadFile{"unknown keyword",
                "BEGIN ATTRIBUTES\nNAME a\nCOLOUR red\nEND ATTRIBUTES\n" + kRows,
                {"Unknown option found in ATTRIBUTES block: \"COLOUR\"",
                 "KEYWORDS OF THE ATTRIBUTES BLOCK: NAME, NAMES, METHODS, SFACS, METHOD, SFAC, AUTODEALLOCATE."}},
        BadFile{"second name line",
                "BEGIN ATTRIBUTES\nNAME a\nNAMES b\nEND ATTRIBUTES\n" + kRows,
                {"Error: NAME attribute given more than once in the ATTRIBUTES block of time-series file: "
                 "series.ts6"}},
        BadFile{"no rows",
                "BEGIN ATTRIBUTES\nNAME a\nMETHOD linear\nEND ATTRIBUTES\nBEGIN TIMESERIES\nEND TIMESERIES\n",
                {"Error: No time-series data contained in file: series.ts6"}},
        BadFile{"no timeseries block",
                "BEGIN ATTRIBUTES\nNAME a\nMETHOD linear\nEND ATTRIBUTES\n",
                {"Error: No time-series data contained in file: series.ts6"}},
        // A series without a method would give 0 at every step.
        BadFile{"no method",
                "BEGIN ATTRIBUTES\nNAME a b\nEND ATTRIBUTES\n" + kRows,
                {"Interpolation method not specified for time series A in file: series.ts6",
                 "Interpolation method not specified for time series B in file: series.ts6"}}));

TEST_F(TimeSeriesFileTest, UnknownMethodKeepsTheMethodLastAccepted) {
  // The method errors end the run only after the block: meanwhile each series takes the
  // method last accepted.
  dir.write("series.ts6", "BEGIN ATTRIBUTES\nNAME a b c\nMETHODS linear cubic stepwise\nEND ATTRIBUTES\n" + kRows);
  // The object is held by the fixture before reading starts, so the series created up to the stop
  // can still be inspected afterwards.
  file = std::make_unique<TimeSeriesFileType>();
  EXPECT_EQ(stop_status([&] { file->tsf_initialize("series.ts6", LST, true); }), 2);
  EXPECT_EQ(series(1).method, TS_METHOD_LINEAR);
  // cubic is refused, so the second series takes linear, accepted just before it. The third entry
  // is valid again and is used as given.
  EXPECT_EQ(series(2).method, TS_METHOD_LINEAR);
  EXPECT_EQ(series(3).method, TS_METHOD_STEPWISE);
}

TEST_F(TimeSeriesFileTest, FileListCountsFilesAndSeries) {
  dir.write("one.ts6", "BEGIN ATTRIBUTES\nNAME a b\nMETHOD linear\nEND ATTRIBUTES\n" + kRows);
  dir.write("two.ts6",
            "BEGIN ATTRIBUTES\nNAME c\nMETHOD linear\nEND ATTRIBUTES\nBEGIN TIMESERIES\n0 1\nEND TIMESERIES\n");
  TimeSeriesFileListType list;
  list.tsfl_add_tsfile("one.ts6", LST);
  list.tsfl_add_tsfile("two.ts6", LST);
  EXPECT_EQ(list.nfiles, 2);
  EXPECT_EQ(list.tsfl_count_files(), 2);
  // Two series in the first file and one in the second. Files and series are both numbered from 1,
  // so C is series 1 of file 2.
  EXPECT_EQ(list.tsfl_count_time_series(), 3);
  EXPECT_EQ(list.tsfl_get_tsfile(2)->tsf_get_time_series(1)->name, "C");
  EXPECT_NE(cast_as_ts_file(list.files.list_get_item(1)), nullptr);
  list.tsfl_da();
  EXPECT_EQ(list.tsfl_count_files(), 0);
}

}  // namespace
}  // namespace qv
