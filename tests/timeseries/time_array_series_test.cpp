/*
 * Writes small TAS6 files, opens them as a time-array series and asks for averages over time
 * intervals. Blocks are read as later times are needed and passed arrays are freed, so the tests
 * check the list of arrays in memory as well as the values. That list depends on the averages
 * asked for before, which makes the order of calls in a test matter. The parameterised cases at
 * the end check the message for each kind of bad input.
 */
#include "timeseries/time_array_series.hpp"

#include <gtest/gtest.h>

#include "discretization/dis_fixture.hpp"
#include "timeseries/ts_fixture.hpp"

namespace qv {
namespace {

// A grid that is not organised in layers.
class NoLayersGrid : public DisBaseType {
 public:
  // This answer makes the creation of a time array end the run, both through the first TIME block
  // and through ta_cr called directly.
  bool supports_layers() override { return false; }
};

// TIME blocks of constant arrays: (time, value).
std::string time_blocks(const std::vector<std::pair<double, double>>& blocks) {
  std::string s;
  for (const auto& [t, v] : blocks)
    s += "BEGIN TIME " + std::to_string(t) + "\n  CONSTANT " + std::to_string(v) + "\nEND TIME\n";
  return s;
}

// The text in more goes inside the block just before its end line, so it must end with a newline.
std::string attributes(const std::string& method, const std::string& more = "") {
  return "BEGIN ATTRIBUTES\n  NAME rates\n  METHOD " + method + "\n" + more + "END ATTRIBUTES\n";
}

class TimeArraySeriesTest : public test::DisFixture {
 protected:
  void SetUp() override {
    DisFixture::SetUp();
    read_dis(test::dis_file(1, 2, 3, test::constant_griddata(1)));
  }
  // Writes the TAS6 file and initialises the series on the 2 x 3 grid.
  void open_tas(const std::string& text, DisBaseType* grid = nullptr) {
    // The file has to exist before tas_cr, which ends the run when it is missing. tas_init then
    // reads the attributes and the first block, and returns the series name in upper case through
    // name.
    dir.write("rch.tas", text);
    tas = tas_cr("rch.tas");
    tas->tas_init("rch.tas", grid ? grid : dis.get(), LST, name);
  }
  std::vector<double> average(double t0, double t1) {
    // Filled with -1 so that elements the call fails to write differ from a result of zero.
    std::vector<double> v(6, -1.0);
    tas->tas_get_average_values(6, DoubleSlice(v.data(), 6), t0, t1);
    return v;
  }
  // Walks the list without changing it and shows which arrays are in memory at that moment.
  std::vector<double> times() {
    std::vector<double> out;
    for (ListNodeType* n = tas->arrays.first; n; n = n->next) out.push_back(cast_as_time_array(n->item)->time);
    return out;
  }
  static std::vector<double> all(double v) { return std::vector<double>(6, v); }
  std::unique_ptr<TimeArraySeriesType> tas;
  std::string name;
};

TEST_F(TimeArraySeriesTest, StepwiseArraysAveragedOverAStep) {
  open_tas(attributes("stepwise") + time_blocks({{0, 1}, {10, 3}, {20, 5}}));
  EXPECT_EQ(name, "RATES");
  EXPECT_EQ(tas->method, TAS_METHOD_STEPWISE);
  // Opening loads the first block alone.
  EXPECT_EQ(times(), (std::vector<double>{0}));
  // Times 5 to 10 have value 1 and times 10 to 15 value 3, so the mean is 2. Reading goes on to
  // the block at 20 because the one at 10 does not reach the end of the interval.
  EXPECT_TRUE(test::near(all(2.0), average(5, 15), 0, 1e-14));
  EXPECT_EQ(times(), (std::vector<double>{0, 10, 20}));
  // Passed arrays are freed; a zero-length step gives the array in force.
  EXPECT_TRUE(test::near(all(3.0), average(12, 18), 0, 1e-14));
  // The array at 10 already covers the start of the interval at 12, so the one at 0 is no longer
  // needed.
  EXPECT_EQ(times(), (std::vector<double>{10, 20}));
  EXPECT_EQ(average(20, 20), all(5.0));
}

TEST_F(TimeArraySeriesTest, LinearArraysAreInterpolatedElementByElement) {
  // FACTOR 2.0 makes the second array 2, 4, 6, 8, 10, 12 at time 10. At time 3 the first element
  // is therefore 0.3 x 2 = 0.6, and at time 5 the elements are half of these, 1 to 6.
  open_tas(attributes("linear") +
           "BEGIN TIME 0\n  INTERNAL\n  0 0 0\n  0 0 0\nEND TIME\n"
           "BEGIN TIME 10.0\n  INTERNAL FACTOR 2.0\n  1 2 3\n  4 5 6\nEND TIME\n");
  EXPECT_TRUE(test::near(all(0.0), average(0, 0), 0, 0));
  // Mean over [2, 4] is the value at 3: 0.3 of the second array.
  EXPECT_TRUE(test::near(std::vector<double>{0.6, 1.2, 1.8, 2.4, 3.0, 3.6}, average(2, 4), 1e-14, 1e-14));
  EXPECT_TRUE(test::near(std::vector<double>{1, 2, 3, 4, 5, 6}, average(5, 5), 1e-14, 1e-14));
}

TEST_F(TimeArraySeriesTest, ScaleFactorScalesEveryBlock) {
  open_tas(attributes("stepwise", "  SFAC 0.001\n") + time_blocks({{0, 1000}, {10, 3000}}));
  // SFAC turns 1000 into 1 and 3000 into 3. A tolerance is used because 0.001 has no exact binary
  // form.
  EXPECT_TRUE(test::near(all(1.0), average(5, 10), 1e-15, 1e-14));
  EXPECT_TRUE(test::near(all(3.0), average(10, 10), 1e-15, 1e-14));
}

TEST_F(TimeArraySeriesTest, StepBeforeTheFirstBlockGivesZerosAndAfterTheLastEndsTheRun) {
  open_tas(attributes("stepwise") + time_blocks({{10, 1}, {20, 2}}));
  EXPECT_EQ(average(0, 5), all(0.0));
  // The last array is not extended beyond its own time: an interval that ends at 25 needs a block
  // at 25 or later, and the last one is at 20.
  EXPECT_EQ(stop_status([&] { average(15, 25); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error encountered while performing integration for time-array "
                                                "series \"RATES\" for time interval:   15.000     to   25.000"}));
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("rch.tas")}));
}

TEST_F(TimeArraySeriesTest, ValueBeforeTheFirstBlockEndsTheRun) {
  open_tas(attributes("linear") + time_blocks({{10, 1}, {20, 2}}));
  // A zero-length interval asks for the value at one time, and that ends the run before the first
  // block, whereas an interval lying wholly before it gives zeros.
  EXPECT_EQ(stop_status([&] { average(5, 5); }), 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"Error getting array at time   5.00     for time-array series \"RATES\""}));
}

TEST_F(TimeArraySeriesTest, BlocksAfterTheLastOneNeededAreNotRead) {
  // The third block has an unreadable time and would raise an error if reached. The average ends
  // at 10, the time of the second block, so reading stops there.
  open_tas(attributes("stepwise") + time_blocks({{0, 1}, {10, 3}}) + "BEGIN TIME later\n  nonsense\nEND TIME\n");
  EXPECT_EQ(average(0, 10), all(1.0));
  EXPECT_EQ(sim_count_errors(), 0);
}

TEST_F(TimeArraySeriesTest, GridWithoutLayersEndsTheRunAtTheFirstBlock) {
  NoLayersGrid grid;
  EXPECT_EQ(stop_status([&] { open_tas(attributes("stepwise") + time_blocks({{0, 1}}), &grid); }), 2);
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"Time array series is not supported for selected discretization type."}));
  EXPECT_EQ(stop_status([&] { ta_cr(grid); }), 2);
}

TEST_F(TimeArraySeriesTest, MissingFileEndsTheRun) {
  EXPECT_EQ(stop_status([] { tas_cr("none.tas"); }), 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error: Time-array-series file \"none.tas\" does not exist."}));
}

TEST_F(TimeArraySeriesTest, AutoDeallocateFalseKeepsEveryArray) {
  open_tas(attributes("stepwise", "  AUTODEALLOCATE false\n") + time_blocks({{0, 1}, {10, 3}, {20, 5}}));
  // The interval needs just the arrays at 10 and 20, so the one at 0 is still listed because the
  // option keeps it.
  average(15, 20);
  EXPECT_EQ(times(), (std::vector<double>{0, 10, 20}));
}

// One bad file: a label for failure output, the whole file text and the first error message
// expected.
struct BadTas {
  const char* what;
  std::string text;
  std::string error;
};

class TimeArraySeriesErrors : public TimeArraySeriesTest, public ::testing::WithParamInterface<BadTas> {};

TEST_P(TimeArraySeriesErrors, EndTheRunNamingTheFile) {
  const BadTas& c = GetParam();
  // Some cases fail while the file is opened, others when later blocks are read, so both calls are
  // inside. The interval to 30 makes the series read through the blocks of these cases.
  EXPECT_EQ(stop_status([&] {
              open_tas(c.text);
              average(0, 30);
            }),
            2)
      << c.what;
  // Must stop the test on an empty list, because the next line takes element 0.
  ASSERT_FALSE(errors().empty()) << c.what;
  EXPECT_EQ(errors()[0], c.error) << c.what;
  EXPECT_EQ(unit_errors(), (std::vector<std::string>{read_error_of("rch.tas")})) << c.what;
}

// Two valid blocks, so that a case with a bad ATTRIBUTES block fails for its attributes and not
// for lack of data.
const std::string kBlocks = time_blocks({{0, 1}, {10, 2}});

// Messages quote input words in upper case, so much comes back as MUCH. The last two cases differ
// in their time rule: a time of 5 after 10 is refused in a stepwise series, while a linear one
// also refuses 10 after 10, since no line can be drawn between two arrays at one time.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeArraySeriesErrors,
    ::testing::Values(
        BadTas{"no attributes", "# empty\n", "Error: Attributes block not found in file: rch.tas"},
        BadTas{"linear end is not a method of array series", attributes("linearend") + kBlocks,
               "Unknown interpolation method: \"LINEAREND\""},
        BadTas{"unreadable scale factor", attributes("linear", "  SFAC much\n") + kBlocks,
               "Error reading numeric SFAC value from \"MUCH\""},
        BadTas{"unknown keyword", attributes("linear", "  COLOUR red\n") + kBlocks,
               "Unknown option found in ATTRIBUTES block: \"COLOUR\""},
        BadTas{"no name", "BEGIN ATTRIBUTES\n  METHOD linear\nEND ATTRIBUTES\n" + kBlocks,
               "Name not specified for time array series in file: rch.tas"},
        BadTas{"no method", "BEGIN ATTRIBUTES\n  NAME r\nEND ATTRIBUTES\n" + kBlocks,
               "Interpolation method not specified for time array series in file: rch.tas"},
        BadTas{"no time block", attributes("linear"), "Error encountered reading time-array data from file: rch.tas"},
        BadTas{"decreasing times", attributes("stepwise") + time_blocks({{0, 1}, {10, 2}, {5, 3}}),
               "Error: TIME 5.0000 follows TIME 10.000 in time-array-series file: rch.tas. Times may not decrease."},
        BadTas{"two linear arrays at one time", attributes("linear") + time_blocks({{0, 1}, {10, 2}, {10, 3}}),
               "Error: two TIME blocks at time 10.000 in time-array-series file: rch.tas. Times of a LINEAR series "
               "must increase."}));

}  // namespace
}  // namespace qv
