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

}  // namespace
}  // namespace qv::test
