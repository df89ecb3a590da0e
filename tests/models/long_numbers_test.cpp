// Numbers written with more than 30 characters. A number read as a word of its own (a keyword's
// value, a CONSTANT, a cell id) has a field of 30 characters: a longer word there is no number
// and ends the run naming the file. The values of arrays, of list rows and of values that may
// name a time series are read whatever their length, so a file holding one runs as it did.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

// 32 characters, a valid number: 1e-30.
constexpr const char* kLongSmall = "0.000000000000000000000000000001";

struct LongNumber {
  const char* label;
  void (*setup)(CaseFolder&);
  const char* refused_word;  // the word whose conversion ends the run ("": the run is the first one's)
  const char* file;          // the file the refusal names
};

void PrintTo(const LongNumber& c, std::ostream* os) {
  *os << c.label;
}

class LongNumbers : public CaseFolder, public ::testing::WithParamInterface<LongNumber> {};

TEST_P(LongNumbers, AreReadInValuesAndRefusedAsWordsOfTheirOwn) {
  const LongNumber& c = GetParam();
  base("confined_1d");
  first_run();
  if (HasFatalFailure()) return;
  const std::string heads = text("flow.hds");
  c.setup(*this);
  if (HasFatalFailure()) return;
  const RunResult r = run();
  if (*c.refused_word) {
    EXPECT_EQ(r.status, 2) << r.listing;
    const std::string m = std::string("Error converting \"") + c.refused_word + "\"";
    EXPECT_NE(listing_words(r.listing).find(m), std::string::npos) << m << "\n" << r.listing;
    EXPECT_NE(r.listing.find(std::string("ERROR OCCURRED WHILE READING FILE '") + c.file + "'"), std::string::npos)
        << r.listing;
    return;
  }
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(text("flow.hds") == heads);
}

const LongNumber kCases[] = {
    {"array_value",
     [](CaseFolder& t) {
       t.change("flow.dis", "    10.000000 20.000000 5.000000",
                "    10.0000000000000000000000000000000 20.000000 5.000000");
     },
     "", ""},
    {"list_value",
     [](CaseFolder& t) {
       t.change("flow.chd", "  1 1 1  100.000000000000\n", "  1 1 1  100.000000000000000000000000000000\n");
     },
     "", ""},
    {"constant_value",
     [](CaseFolder& t) { t.change("flow.ic", "CONSTANT  75.0", "CONSTANT  75.000000000000000000000000000000"); },
     "75.000000000000000000000000000000", "flow.ic"},
    {"keyword_value",
     [](CaseFolder& t) { t.change("sim.ims", "OUTER_DVCLOSE  1.0e-10", std::string("OUTER_DVCLOSE  ") + kLongSmall); },
     kLongSmall, "sim.ims"},
    {"cell_id_of_a_list_row",
     [](CaseFolder& t) {
       t.change("flow.chd", "  1 1 1  100.000000000000\n", "  0000000000000000000000000000001 1 1  100.000000000000\n");
     },
     "0000000000000000000000000000001", "flow.chd"},
};

INSTANTIATE_TEST_SUITE_P(Places, LongNumbers, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The long form of 1e-30 as a well's rate is the rate 1e-30 exactly; as the value of a keyword
// it is no number.
TEST_F(LongNumbers, LongFormOfASmallRateIsThatRate) {
  base("confined_1d");
  change("flow.nam", "  OC6  flow.oc\n", "  OC6  flow.oc\n  WEL6  flow.wel\n");
  put("flow.wel",
      std::string("BEGIN OPTIONS\n  SAVE_FLOWS\nEND OPTIONS\n\nBEGIN DIMENSIONS\n  MAXBOUND  1\nEND DIMENSIONS\n\n"
                  "BEGIN PERIOD 1\n  1 2 20  ") +
          kLongSmall + "\nEND PERIOD\n");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  const auto budget = read_budget("flow.cbc");
  ASSERT_EQ(budget.size(), 1u);
  const BudgetTerm* wel = budget[0].find("WEL");
  ASSERT_NE(wel, nullptr);
  ASSERT_EQ(wel->flows.size(), 1u);
  EXPECT_EQ(wel->flows[0], 1e-30);
}

// A value that may name a time series (a reach's INFLOW) is read whatever its length.
TEST_F(LongNumbers, ValueThatMayNameASeriesIsReadWhateverItsLength) {
  base("stream_losing");
  first_run();
  if (HasFatalFailure()) return;
  const std::string stages = text("flow.stage");
  change("flow.sfr", "INFLOW  3.3333333333333335\n", "INFLOW  3.33333333333333350000000000000000\n");
  const RunResult r = run();
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(text("flow.stage") == stages);
}

}  // namespace
}  // namespace qv::test
