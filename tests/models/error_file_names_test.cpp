// An input error is reported with the name of the file that holds the bad word, also when the
// package goes on to read a file it names (a time series) after the error.
#include <gtest/gtest.h>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

struct NestedCase {
  const char* label;
  const char* options;  // the WEL6 OPTIONS block's lines
  const char* bad_file;
  const char* good_file;
};

class ErrorFileNames : public ModelCase, public ::testing::WithParamInterface<NestedCase> {};

TEST_P(ErrorFileNames, NameTheFileOfTheBadWord) {
  const auto& c = GetParam();
  copy_case("confined_1d");
  edit("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  WEL6  flow.wel\n");
  dir.write("flow.wel", std::string("BEGIN OPTIONS\n") + c.options +
                            "END OPTIONS\nBEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n"
                            "BEGIN PERIOD 1\n  1 2 20 pump\nEND PERIOD\n");
  dir.write("rates.ts",
            "BEGIN ATTRIBUTES\n  NAME pump\n  METHOD STEPWISE\nEND ATTRIBUTES\n"
            "BEGIN TIMESERIES\n  0.0 -5.0\n  10.0 -5.0\nEND TIMESERIES\n");
  dir.write("bad.ts", "BEGIN ATTRIBUTES\n  NAME pump\n  METHOD SIDEWAYS\nEND ATTRIBUTES\n");
  const RunResult r = run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.listing.find(std::string("ERROR OCCURRED WHILE READING FILE '") + c.bad_file + "'"), std::string::npos)
      << r.listing;
  EXPECT_EQ(r.listing.find(std::string("ERROR OCCURRED WHILE READING FILE '") + c.good_file + "'"), std::string::npos)
      << r.listing;
}

INSTANTIATE_TEST_SUITE_P(Cases, ErrorFileNames,
                         ::testing::Values(NestedCase{"option_before_series", "  PRINT_INPTU\n  TS6 FILEIN rates.ts\n",
                                                      "flow.wel", "rates.ts"},
                                           NestedCase{"option_after_series", "  TS6 FILEIN rates.ts\n  PRINT_INPTU\n",
                                                      "flow.wel", "rates.ts"},
                                           NestedCase{"bad_series", "  TS6 FILEIN bad.ts\n", "bad.ts", "flow.wel"}),
                         [](const auto& info) { return std::string(info.param.label); });

// PERIOD blocks out of order are an input error found before the first step is solved; the same
// blocks in order run to a normal end.
TEST_F(ModelCase, PeriodBlocksOutOfOrderStopBeforeTheFirstSolve) {
  copy_case("confined_1d");
  edit("sim.tdis", "  NPER  1", "  NPER  3");
  edit("sim.tdis", "  1.0  1  1.0\n", "  1.0  1  1.0\n  1.0  1  1.0\n  1.0  1  1.0\n");
  edit("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  WEL6  flow.wel\n");
  const std::string head = "BEGIN DIMENSIONS\n  MAXBOUND 1\nEND DIMENSIONS\n";
  auto block = [](int kper, const char* rate) {
    return "BEGIN PERIOD " + std::to_string(kper) + "\n  1 2 20 " + rate + "\nEND PERIOD\n";
  };
  dir.write("flow.wel", head + block(1, "-1.0") + block(2, "-2.0") + block(4, "-4.0") + block(3, "-3.0"));
  RunResult r = run();
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.listing.find("PERIOD NUMBERS NOT INCREASING.  FOUND 3"), std::string::npos) << r.listing;
  EXPECT_NE(r.listing.find("BUT LAST PERIOD BLOCK WAS ASSIGNED 4"), std::string::npos);
  EXPECT_NE(r.listing.find("ERROR OCCURRED WHILE READING FILE 'flow.wel'"), std::string::npos);
  EXPECT_EQ(r.screen.find("Solving:"), std::string::npos) << r.screen;

  dir.write("flow.wel", head + block(1, "-1.0") + block(2, "-2.0") + block(3, "-3.0"));
  r = run();
  EXPECT_EQ(r.status, 0) << r.listing;
}

}  // namespace
}  // namespace qv::test
