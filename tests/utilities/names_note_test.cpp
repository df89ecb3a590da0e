// The note after a name not found: every name while the text stays within a screenful, then a
// count of the names left out; never cut inside a name.
#include "utilities/names_note.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qv {
namespace {

std::vector<std::string> numbered(int n, const std::string& stem) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back(stem + std::to_string(i));
  return v;
}

struct NoteCase {
  const char* label;
  std::vector<std::string> names;
  std::string expected;
};

class NamesNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(NamesNote, ListsWhatFitsAndCountsTheRest) {
  EXPECT_EQ(names_note("HEAD", GetParam().names), GetParam().expected);
}

// "HEAD:" then " N1" and ", Nk": names of a 1000-character stem fill the screenful after one.
const std::string kLong(1000, 'L');

INSTANTIATE_TEST_SUITE_P(
    Cases, NamesNote,
    ::testing::Values(NoteCase{"none", {}, "HEAD: none."}, NoteCase{"two", {" A ", "B"}, "HEAD: A, B."},
                      NoteCase{"one_long", {kLong + "1"}, "HEAD: " + kLong + "1."},
                      NoteCase{"long_then_more", numbered(3, kLong), "HEAD: " + kLong + "1 and 2 more."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(NamesNoteMany, TwentyThousandNamesStayWithinAScreenful) {
  const std::vector<std::string> names = numbered(20000, "LAKE");
  const std::string note = names_note("LAKES", names);
  EXPECT_LE(note.size(), NAMES_NOTE_CHARS + 20);
  EXPECT_EQ(note.rfind("LAKES: LAKE1, LAKE2, ", 0), 0u) << note;
  // The names shown and the count given add up to all of them.
  const auto tail = note.rfind(" and ");
  ASSERT_NE(tail, std::string::npos);
  const int more = std::stoi(note.substr(tail + 5));
  const std::string shown = note.substr(7, tail - 7);
  const int count = 1 + static_cast<int>(std::count(shown.begin(), shown.end(), ','));
  EXPECT_EQ(count + more, 20000);
  EXPECT_EQ(note.substr(note.size() - 6), " more.");
  // The last name shown is whole.
  EXPECT_EQ(shown.substr(shown.rfind(' ') + 1), "LAKE" + std::to_string(count));
}

}  // namespace
}  // namespace qv
