// A CONNECTIONDATA line of a stream network gives its reach number and then exactly NCON
// integers; words after them that are no integers are a note. A run with such a note gives the
// stages of the run without it, byte for byte; a line whose integers are more or fewer than
// NCON ends the run naming the stream file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/model_run.hpp"

namespace qv::test {
namespace {

struct ConnectionLine {
  const char* label;
  const char* line;     // the line of reach 1 (NCON 1, downstream to reach 2)
  const char* refusal;  // the error it gives ("": it runs as "  1  -2")
};

void PrintTo(const ConnectionLine& c, std::ostream* os) {
  *os << c.label;
}

class StreamConnectionLines : public CaseFolder, public ::testing::WithParamInterface<ConnectionLine> {};

TEST_P(StreamConnectionLines, CountOnlyTheIntegersAfterTheReach) {
  const ConnectionLine& c = GetParam();
  base("stream_losing");
  first_run();
  if (HasFatalFailure()) return;
  const std::string stages = text("flow.stage");
  ASSERT_FALSE(stages.empty());

  change("flow.sfr", "  1  -2\n", std::string(c.line) + "\n");
  const RunResult r = run();
  if (*c.refusal) {
    EXPECT_EQ(r.status, 2) << r.listing;
    EXPECT_NE(listing_words(r.listing).find(c.refusal), std::string::npos) << c.refusal << "\n" << r.listing;
    EXPECT_NE(r.listing.find("ERROR OCCURRED WHILE READING FILE 'flow.sfr'"), std::string::npos) << r.listing;
    return;
  }
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_TRUE(text("flow.stage") == stages);
}

const ConnectionLine kLines[] = {
    {"name_after_the_connection", "  1  -2   reach_link", ""},
    {"words_after_the_connection", "  1  -2   to the lower reach", ""},
    {"real_after_the_connection", "  1  -2   0.5", ""},
    {"name_before_the_connection", "  1  reach_link  -2",
     "Reach 1 has 0 connections in the CONNECTIONDATA block but NCON 1 in the PACKAGEDATA block."},
    {"one_integer_too_many", "  1  -2  2  reach_link",
     "Reach 1 has 2 connections in the CONNECTIONDATA block but NCON 1 in the PACKAGEDATA block."},
    {"no_connection", "  1  reach_link",
     "Reach 1 has 0 connections in the CONNECTIONDATA block but NCON 1 in the PACKAGEDATA block."},
};

INSTANTIATE_TEST_SUITE_P(Lines, StreamConnectionLines, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qv::test
