/*
 * Checks how a table column heading is cut into lines of a fixed width, and how words in a heading
 * are counted. Text and width are set first, then the header lines are allocated, and only then
 * are the lines read by 1-based number.
 */
#include "utilities/table_term.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

// With lines at 0 the heading uses the line count it worked out itself; a larger count adds blank
// lines on top.
std::vector<std::string> heading_of(const std::string& text, int width, int lines = 0) {
  TableTermType t;
  t.tabterm_initialize(text, width);
  const int n = lines > 0 ? lines : t.tabterm_get_header_lines();
  t.tabterm_allocate_header(n);
  std::vector<std::string> out;
  for (int k = 1; k <= n; ++k) out.push_back(t.tabterm_get_header(k));
  return out;
}

TEST(TableTerm, BreaksHeadingsIntoLinesOfTheWidth) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> want;
  };
  // A word longer than the width keeps its first width - 1 characters and gets a period, so
  // DISCHARGE at 5 becomes DISC. while ABCDE still fits whole.
  const std::vector<Case> cases = {
      {"RATE", 10, {"RATE      "}},
      {"FLOW RATE", 10, {"FLOW RATE "}},
      {"CELL FLOW RATE", 10, {"CELL FLOW ", "RATE      "}},
      {"DISCHARGE", 5, {"DISC."}},
      {"ABCDE", 5, {"ABCDE"}},
      {"ABCDEF", 5, {"ABCD."}},
      {"ABCD EFGH IJKL", 5, {"ABCD ", "EFGH ", "IJKL "}},
      {"A,B\tC", 5, {"A B C"}},
      {"'TOTAL RATE' IN", 10, {"TOTAL RATE", "IN        "}},
      // A word that does not fit ends the line even when a later word would fit.
      {"AB CDEFGHIJ K", 10, {"AB        ", "CDEFGHIJ K"}},
      {"   ", 10, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(heading_of(c.text, c.width), c.want) << c.text;
}

TEST(TableTerm, HeaderIsBottomAligned) {
  EXPECT_EQ(heading_of("RATE", 6, 3), (std::vector<std::string>{"      ", "      ", "RATE  "}));
  EXPECT_EQ(heading_of("", 4, 2), (std::vector<std::string>{"    ", "    "}));
  TableTermType t;
  t.tabterm_initialize("X", 3);
  EXPECT_EQ(t.tabterm_get_alignment(), 1);
  EXPECT_EQ(t.tabterm_get_width(), 3);
  EXPECT_EQ(t.tabterm_get_header_lines(), 1);
  t.tabterm_allocate_header(2);
  EXPECT_EQ(t.tabterm_get_header_lines(), 2);
  // Line numbers outside 1 to 2 give blanks of the column width.
  EXPECT_EQ(t.tabterm_get_header(0), "   ");
  EXPECT_EQ(t.tabterm_get_header(3), "   ");
}

TEST(TableTerm, LastCharacterOfTheFieldIsABlank) {
  // The heading is a 300-character field: its 300th character never belongs to a word.
  const std::string text = std::string(296, ' ') + "ABCD";
  // The D lands on character 300 and is dropped, leaving ABC.
  EXPECT_EQ(heading_of(text, 10), (std::vector<std::string>{"ABC       "}));
}

TEST(TableTerm, CountWords) {
  // The quoted pair counts as a single word.
  EXPECT_EQ(io_count_words("ONE TWO,THREE 'FOUR FIVE' "), 4);
  EXPECT_EQ(io_count_words("ONE TWO"), 2);  // the last character is read as a blank
  EXPECT_EQ(io_count_words("  "), 0);
}

}  // namespace
}  // namespace qv
