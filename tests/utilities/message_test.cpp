/*
 * Checks the store that collects report texts and the routine that prints one numbered, wrapped
 * text. After msg_init a store takes texts up to a maximum; later ones are refused and counted.
 * msg_print then writes the title, the numbered texts and a line with the refused count to the
 * screen, and also to a unit when one is given. ScreenCapture collects the screen output so that
 * it can be compared line by line.
 */
#include "utilities/message.hpp"

#include "test_support.hpp"
#include "utilities/sim_variables.hpp"

namespace qv {
namespace {

using test::CleanRun;
using test::ScreenCapture;

class MessageStore : public CleanRun {};

TEST_F(MessageStore, FullStoreCountsRefusedTexts) {
  ScreenCapture cap;
  MessageType m;
  m.msg_init();
  m.msg_set_max(2);
  m.msg_store("first");
  m.msg_store("second");
  m.msg_store("third");
  EXPECT_EQ(m.msg_count(), 2);
  m.msg_print("ERROR REPORT:", "error(s)");
  std::vector<std::string> want = {
      "", "ERROR REPORT:", "", "  1. first", "  2. second", "", " 1 additional error(s) detected but not printed."};
  EXPECT_EQ(cap.lines(), want);
}

// The unit is closed before the file is read back, so buffered lines cannot be missing from the
// comparison.
TEST_F(MessageStore, ReportGoesToUnitAndScreen) {
  test::TempDir dir;
  ScreenCapture cap;
  unit_open(1000, "out.txt", "FORMATTED", "SEQUENTIAL", "REPLACE", "READWRITE");
  MessageType m;
  m.msg_init();
  m.msg_set_max(2);
  for (auto t : {"first", "second", "third"}) m.msg_store(t);
  m.msg_print("ERROR REPORT:", "error(s)", 1000);
  unit_close(1000);
  std::vector<std::string> want = {
      "", "ERROR REPORT:", "", "  1. first", "  2. second", "", " 1 additional error(s) detected but not printed."};
  EXPECT_EQ(test::split_lines(dir.read("out.txt")), want);
  EXPECT_EQ(cap.lines(), want);
}

// An empty store prints nothing, not even the title. The same holds with a maximum of 0, although
// a text has been refused by then.
TEST_F(MessageStore, EmptyAndZeroMaximumPrintNothing) {
  ScreenCapture cap;
  MessageType m;
  m.msg_init();
  m.msg_print("T", "x");
  m.msg_set_max(0);
  m.msg_store("a");
  EXPECT_EQ(m.msg_count(), 0);
  m.msg_print("T", "x");
  EXPECT_EQ(cap.str(), "");
}

// The second argument is looked for in the texts already held, and a match drops the new text.
// Such a duplicate is not a refusal, so max_exceeded stays 0.
TEST_F(MessageStore, SubstringKeepsOneCopy) {
  MessageType m;
  m.msg_init();
  m.msg_store("Cell 3 is dry", std::string_view("Cell 3"));
  m.msg_store("Cell 3 is dry", std::string_view("Cell 3"));
  EXPECT_EQ(m.msg_count(), 1);
  EXPECT_EQ(m.max_exceeded, 0);
}

TEST_F(MessageStore, SubstringWithTrailingBlankMatchesEndOfText) {
  MessageType m;
  m.msg_init();
  m.msg_store("value abc");
  m.msg_store("other", std::string_view("abc "));  // held texts are blank padded
  EXPECT_EQ(m.msg_count(), 1);
  m.msg_store("other", std::string_view("abcd"));
  EXPECT_EQ(m.msg_count(), 2);
}

// Each step is the last one times 1.1, cut to a whole number: 121 gives 133.1, so 133. inc_message
// already holds the next step when a growth is seen: at size 100 it is 110, which leads to 210,
// then 121 leads to 331.
TEST_F(MessageStore, ListGrowsByTenPercentLargerSteps) {
  MessageType m;
  m.msg_init();
  std::vector<int> sizes, incs;
  for (int k = 1; k <= 1000; ++k) {
    m.msg_store("text " + std::to_string(k));
    if (sizes.empty() || sizes.back() != m.list_size()) {
      sizes.push_back(m.list_size());
      incs.push_back(m.inc_message);
    }
  }
  EXPECT_EQ(sizes, (std::vector<int>{100, 210, 331, 464, 610, 770, 946, 1139}));
  EXPECT_EQ(incs, (std::vector<int>{110, 121, 133, 146, 160, 176, 193, 212}));
  EXPECT_EQ(m.msg_count(), 1000);
  EXPECT_EQ(m.text(1000), "text 1000");
  m.msg_store("one too many");  // the list has room, the maximum refuses it
  EXPECT_EQ(m.msg_count(), 1000);
  EXPECT_EQ(m.max_exceeded, 1);
}

// The list is allocated before the maximum is checked, so even a refused text leaves room for 100.
TEST_F(MessageStore, RefusedTextStillAllocatesAndReleaseKeepsCounters) {
  MessageType m;
  m.msg_init();
  m.msg_set_max(0);
  m.msg_store("refused");
  EXPECT_TRUE(m.allocated());
  EXPECT_EQ(m.list_size(), 100);
  EXPECT_EQ(m.max_exceeded, 1);
  m.msg_set_max(5);
  m.msg_store("kept");
  EXPECT_EQ(m.msg_count(), 1);
  m.msg_deallocate();
  EXPECT_EQ(m.msg_count(), 0);  // not allocated any more
  EXPECT_EQ(m.nmessage, 1);     // the counters keep their values
}

TEST_F(MessageStore, LongTextIsCutAt5000) {
  MessageType m;
  m.msg_init();
  m.msg_store(std::string(6000, 'z'));
  EXPECT_EQ(m.text(1).size(), 5000u);
}

// width is the number of columns the number is right-aligned in, after one leading blank and
// before the period.
struct WrapCase {
  std::string text;
  int number, width;
  std::vector<std::string> lines;
};

class MessageWrap : public CleanRun, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(MessageWrap, WrapsAt78Columns) {
  ScreenCapture cap;
  msg_write_numbered(GetParam().text, GetParam().number, GetParam().width);
  EXPECT_EQ(cap.lines(), GetParam().lines);
}

std::string rep(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// The first text brings its own blanks, so no separator is added after the period. The second has
// 81 characters and no blank to break at: the number stands alone, and the text is cut after 73
// characters, which with the indent of 5 fill 78 columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageWrap,
    ::testing::Values(WrapCase{"  x", 1, 2, {"  1.  x"}},
                      WrapCase{
                          rep('a', 73) + rep('b', 8), 1, 2, {"  1.", "     " + rep('a', 73), "     " + rep('b', 8)}},
                      // 4 + 1 + 73 = 78 columns: one line; one more character breaks at the last blank.
                      WrapCase{"word " + rep('c', 68), 1, 2, {"  1. word " + rep('c', 68)}},
                      WrapCase{"word " + rep('c', 69), 1, 2, {"  1. word", "     " + rep('c', 69)}},
                      WrapCase{"ten", 10, 3, {"  10. ten"}}));

}  // namespace
}  // namespace qv
