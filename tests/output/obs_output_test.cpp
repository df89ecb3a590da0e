/*
 * Checks how observation values reach a file: as formatted numbers, as lines of a text file and as
 * raw doubles in a binary file. The format tests compare strings and touch no files. In the writer
 * test an observation finds its file by output_index, its 1-based place in the list, and a step
 * runs from obsoutlist_reset_empty_lines, through the value writers, to
 * obsoutlist_write_line_ends.
 */
#include "output/obs_output.hpp"

#include <cstring>

#include "output/obs_output_list.hpp"
#include "output/observe.hpp"
#include "utilities/constants.hpp"
#include "utilities/input_fixture.hpp"

namespace qv {
namespace {

struct ValueCase {
  double v;
  int digits;
  const char* text;
};

class ObsValueFormatTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ObsValueFormatTest, GeneralNotation) {
  EXPECT_EQ(obs_format_value(GetParam().v, GetParam().digits), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, ObsValueFormatTest,
                         ::testing::Values(ValueCase{123.456, 5, "123.46"}, ValueCase{0.5, 5, "0.50000"},
                                           ValueCase{12345.0, 5, "12345."}, ValueCase{1.0e-5, 5, "0.10000E-04"},
                                           ValueCase{DNODATA, 5, "0.30000E+31"}, ValueCase{0.0, 5, "0.0000"},
                                           ValueCase{-0.099999, 5, "-0.99999E-01"},
                                           ValueCase{123456.0, 5, "0.12346E+06"},
                                           ValueCase{3.14159265358979, 10, "3.141592654"},
                                           ValueCase{1.0e-200, 5, "0.10000-199"}));

TEST(ObsTimeFormat, ThirteenDigits) {
  EXPECT_EQ(obs_format_time(86400.0), "86400.00000000");
  EXPECT_EQ(obs_format_time(1.0), "1.000000000000");
  EXPECT_EQ(obs_format_time(1.0e20), "0.1000000000000E+21");
  // The digit count is the number after the point in the format; text that is no format falls back
  // to 5.
  EXPECT_EQ(obs_format_digits("(g17.10)"), 10);
  EXPECT_EQ(obs_format_digits("bad"), 5);
}

class ObsOutputListTest : public test::InputFixture {};

TEST_F(ObsOutputListTest, AddFindGetClear) {
  ObsOutputListType l;
  l.obsoutlist_add("Heads.csv", 1001);
  l.obsoutlist_add("flows.bin", 1002);
  EXPECT_EQ(l.obsoutlist_count(), 2);
  EXPECT_TRUE(l.obsoutlist_contains_file("HEADS.CSV"));
  EXPECT_FALSE(l.obsoutlist_contains_file("heads.cs"));
  ObsOutputType* second = l.obsoutlist_get(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->nunit, 1002);
  EXPECT_EQ(second->filename, "flows.bin");
  EXPECT_TRUE(second->formatted);
  EXPECT_EQ(second->nobs, 0);
  EXPECT_EQ(l.obsoutlist_get(3), nullptr);
  EXPECT_EQ(l.obsoutlist_get(0), nullptr);
  l.obsoutlist_clear();
  EXPECT_EQ(l.obsoutlist_count(), 0);
  EXPECT_EQ(second->nunit, 1002);  // cleared, not released
  l.obsoutlist_da();
  EXPECT_EQ(l.obsoutlist_count(), 0);
}

TEST_F(ObsOutputListTest, GenericListHoldsOnlyOutputs) {
  ListType list;
  auto o = obsout_cr("a.csv", 7);
  int other = 3;
  add_obs_output_to_list(list, o.get());
  // A pointer to something else may share the list; the typed getter must return null for it
  // instead of a wrong object.
  list.list_add(&other);
  EXPECT_EQ(get_obs_output_from_list(list, 1), o.get());
  EXPECT_EQ(get_obs_output_from_list(list, 2), nullptr);
}

TEST_F(ObsOutputListTest, ValueWritersStartEachStepWithTheTime) {
  int tu = 0, bu = 0;
  openfile(tu, 0, "t.csv", "OBS OUTPUT", "FORMATTED", "SEQUENTIAL", "REPLACE");
  openfile(bu, 0, "b.bin", "OBS OUTPUT", "UNFORMATTED", "STREAM", "REPLACE");
  ObsOutputListType l;
  l.obsoutlist_add("t.csv", tu);
  l.obsoutlist_add("b.bin", bu);
  // obsoutlist_add creates entries with formatted true, so the binary file has to be switched by
  // hand.
  l.obsoutlist_get(2)->formatted = false;
  ObserveType a, b, c;
  a.unit_number = b.unit_number = tu;
  a.output_index = b.output_index = 1;
  c.unit_number = bu;
  c.output_index = 2;
  c.formatted = false;
  for (double t : {1.0, 2.0}) {
    l.obsoutlist_reset_empty_lines();
    a.step_time = b.step_time = c.step_time = t;
    obsout_write_value_text("(g12.05)", a, l, 10.0 * t);
    // The second value on the line adds no second time: at t = 1 the line holds 1.0, 10.0 and
    // -1.0.
    obsout_write_value_text("(g12.05)", b, l, -t);
    obsout_write_value_binary(c, 2, l, 0.5 * t);
    obsout_write_value_binary(c, 3, l, 99.0);  // unknown precision writes nothing
    l.obsoutlist_write_line_ends();
  }
  unit_flush(tu);
  unit_flush(bu);
  EXPECT_EQ(test::split_lines(dir.read("t.csv")),
            (std::vector<std::string>{"1.000000000000,10.000,-1.0000", "2.000000000000,20.000,-2.0000"}));
  const std::string bin = dir.read("b.bin");
  // Two steps, each with a time and one value of 8 bytes, make 32 bytes.
  ASSERT_EQ(bin.size(), 32u);
  double v[4];
  std::memcpy(v, bin.data(), 32);
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{1.0, 0.5, 2.0, 1.0}));
}

}  // namespace
}  // namespace qv
