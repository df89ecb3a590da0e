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
  std::vector<std::string> want = {"", "ERROR REPORT:", "", "  1. first", "  2. second", "",
                                   " 1 additional error(s) detected but not printed."};
  EXPECT_EQ(cap.lines(), want);
}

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
  std::vector<std::string> want = {"", "ERROR REPORT:", "", "  1. first", "  2. second", "",
                                   " 1 additional error(s) detected but not printed."};
  EXPECT_EQ(test::split_lines(dir.read("out.txt")), want);
  EXPECT_EQ(cap.lines(), want);
}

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

TEST_F(MessageStore, SubstringKeepsOneCopy) {
  MessageType m;
  m.msg_init();
  m.msg_store("Cell 3 is dry", std::string_view("Cell 3"));
  m.msg_store("Cell 3 is dry", std::string_view("Cell 3"));
  EXPECT_EQ(m.msg_count(), 1);
  EXPECT_EQ(m.max_exceeded, 0);
}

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

std::string rep(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageWrap,
    ::testing::Values(
        WrapCase{"  x", 1, 2, {"  1.  x"}},
        WrapCase{rep('a', 73) + rep('b', 8), 1, 2, {"  1.", "     " + rep('a', 73), "     " + rep('b', 8)}},
        // 4 + 1 + 73 = 78 columns: one line; one more character breaks at the last blank.
        WrapCase{"word " + rep('c', 68), 1, 2, {"  1. word " + rep('c', 68)}},
        WrapCase{"word " + rep('c', 69), 1, 2, {"  1. word", "     " + rep('c', 69)}},
        WrapCase{"ten", 10, 3, {"  10. ten"}}));

}  // namespace
}  // namespace qv
