/*
 * Runs the block-header searches and the END-line check on small input files, and checks what each
 * hands back: the found flag, the status, the position in the line and the unit to read on from.
 * After a search, next_line reads on from that unit, which shows where the search left the file.
 * Searches that must fail run inside stop_status, and the stored errors are compared afterwards.
 */
#include "utilities/block_headers.hpp"

#include "utilities/input_fixture.hpp"
#include "utilities/input_output.hpp"

namespace qv {
namespace {

class BlockHeadersTest : public test::InputFixture {
 protected:
  struct Search {
    bool found = false;
    // Starts at 9, a status no test expects, so a search that does not set it cannot pass.
    int ierr = 9, pos = 0, ext = 0;
    std::string line;
  };
  // Each call starts from a fresh Search, so nothing carries over from the search before except
  // the position in the file.
  Search find(int u, const std::string& name, bool required = true, bool openclose = false) {
    Search s;
    io_find_block(u, LST, name, s.ierr, s.found, s.pos, s.line, s.ext, required, openclose);
    return s;
  }
  std::string next_line(int u) {
    std::string line;
    int ierr = 0;
    // Passes 0 where the searches pass LST, so the listing checks see what the searches echoed and
    // not what is read here. Leading blanks are already gone from the line; rtrim takes off the
    // trailing ones.
    u9rdcom(u, 0, line, ierr);
    return rtrim(line);
  }
};

TEST_F(BlockHeadersTest, LowerCaseBeginIsFoundAndPositionFollowsTheName) {
  const int u = open_input("a.txt", "# head\nbegin options  extra\n  x\nend options\n");
  const auto s = find(u, "OPTIONS");
  EXPECT_TRUE(s.found);
  EXPECT_EQ(s.ierr, 0);
  EXPECT_EQ(s.ext, u);
  EXPECT_EQ(rtrim(s.line), "BEGIN OPTIONS  extra");
  // Positions count from 1. The name fills columns 7 to 13, the blank in column 14 is passed too,
  // and reading goes on at 15.
  EXPECT_EQ(s.pos, 15);
  EXPECT_EQ(next_line(u), "x");
}

TEST_F(BlockHeadersTest, RequiredBlockMeetingAnotherBlockStops) {
  const int u = open_input("a.txt", "BEGIN OPTIONS\nEND OPTIONS\nBEGIN DIMENSIONS\nEND DIMENSIONS\n");
  // stop_status gives the status with which the run stopped, here 2, or -1 when it did not stop.
  EXPECT_EQ(stop_status([&] { find(u, "DIMENSIONS"); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Error: Required block \"DIMENSIONS\" not found. Found block "
                                               "\"OPTIONS\" instead."});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("a.txt")});
}

TEST_F(BlockHeadersTest, OptionalBlockLeavesTheOtherBeginForTheNextSearch) {
  const int u = open_input("a.txt", "# one comment\nBEGIN DIMENSIONS\n NLAY 1\nEND DIMENSIONS\n");
  // The search has to read the BEGIN line to see that it names another block, then steps back by
  // that one line. Without the step back the search for DIMENSIONS below would miss its header.
  auto s = find(u, "OPTIONS", false);
  EXPECT_FALSE(s.found);
  EXPECT_EQ(s.ierr, 0);
  s = find(u, "DIMENSIONS");
  EXPECT_TRUE(s.found);
  EXPECT_EQ(next_line(u), "NLAY 1");
  // The comment before the BEGIN line was echoed once only.
  EXPECT_EQ(listing(), std::vector<std::string>{" # one comment"});
}

TEST_F(BlockHeadersTest, EndOfFileGivesNotFoundWithStatusMinusOne) {
  const int u = open_input("a.txt", "# no block\n");
  const auto s = find(u, "OPTIONS");
  EXPECT_FALSE(s.found);
  // Even a required block does not stop the run at the end of the file; the caller has to look at
  // the flag or the status.
  EXPECT_EQ(s.ierr, -1);
}

// END GRID cannot belong to the wanted block and is passed over. An END of the wanted block before
// its BEGIN means the input is out of order and stops the run.
TEST_F(BlockHeadersTest, EndOfOtherBlockIsSkippedEndOfWantedBlockStops) {
  int u = open_input("a.txt", "END GRID\nBEGIN OPTIONS\nEND OPTIONS\n");
  EXPECT_TRUE(find(u, "OPTIONS").found);
  u = open_input("b.txt", "end options\nBEGIN OPTIONS\n");
  EXPECT_EQ(stop_status([&] { find(u, "OPTIONS"); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Error: Looking for BEGIN OPTIONS but found END OPTIONS instead."});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("b.txt")});
}

// The parameter is what follows the file name on an OPEN/CLOSE line.
class OpenCloseLeftForArrayReaders : public BlockHeadersTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(OpenCloseLeftForArrayReaders, LineStaysInTheMainFile) {
  const std::string occ = "OPEN/CLOSE data.bin " + GetParam();
  const int u = open_input("a.txt", "BEGIN GRIDDATA\n# c\n  " + occ + "\nEND GRIDDATA\n");
  const auto s = find(u, "GRIDDATA", true, true);
  EXPECT_TRUE(s.found);
  EXPECT_EQ(s.ext, u);
  // The search reads the OPEN/CLOSE line, sees one of the keywords and steps back, so the next
  // reader gets the same line again from the main file.
  EXPECT_EQ(next_line(u), occ);
  EXPECT_EQ(listing(), std::vector<std::string>{" # c"});
}

// (BINARY) or SFAC counts in either case and at any place after the file name. FACTOR by itself
// does not, as the next test shows.
INSTANTIATE_TEST_SUITE_P(Keywords, OpenCloseLeftForArrayReaders,
                         ::testing::Values("(BINARY)", "FACTOR 1.0 (binary)", "SFAC 2.0", "iprn 3 sfac"));

TEST_F(BlockHeadersTest, OpenCloseFileIsOpenedOnANewUnit) {
  dir.write("ext dir/rows.txt", "1 2\n");
  const int u = open_input("a.txt", "BEGIN PERIOD 1\n# c\n open/close 'ext dir/rows.txt' factor 1.0\nEND PERIOD\n");
  const auto s = find(u, "PERIOD", true, true);
  EXPECT_TRUE(s.found);
  // The new file takes the next unit number after that of the main file.
  EXPECT_EQ(s.ext, u + 1);
  EXPECT_EQ(unit_file_name(s.ext), "ext dir/rows.txt");
  // The caller gets the BEGIN line back, not the OPEN/CLOSE line, so the period number after the
  // block name can still be read.
  EXPECT_EQ(rtrim(s.line), "BEGIN PERIOD 1");
  EXPECT_EQ(next_line(s.ext), "1 2");
  const auto lst = listing();
  ASSERT_GE(lst.size(), 3u);
  EXPECT_EQ(lst[0], " # c");
  EXPECT_EQ(lst[2], " OPENED ext dir/rows.txt");
  EXPECT_EQ(lst[3].substr(0, 22), " FILE TYPE:OPEN/CLOSE ");
}

TEST_F(BlockHeadersTest, MissingOpenCloseFileStops) {
  const int u = open_input("a.txt", "BEGIN PERIOD\nOPEN/CLOSE nothere.txt\nEND PERIOD\n");
  EXPECT_EQ(stop_status([&] { find(u, "PERIOD", true, true); }), 2);
  EXPECT_EQ(errors().at(0), "*** ERROR OPENING FILE \"nothere.txt\" ON UNIT " + std::to_string(u + 1));
}

TEST_F(BlockHeadersTest, OpenCloseWithoutAFileNameStopsNamingTheFile) {
  const int u = open_input("a.txt", "BEGIN PERIOD 1\n  OPEN/CLOSE\nEND PERIOD\n");
  EXPECT_EQ(stop_status([&] { find(u, "PERIOD", true, true); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"OPEN/CLOSE must be followed by a file name: OPEN/CLOSE"});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("a.txt")});
}

TEST_F(BlockHeadersTest, AnyBlockSearchFollowsOpenCloseAndSkipsOtherLines) {
  dir.write("m.txt", "GWF6 m.nam m\n");
  // The first search passes over the stray line and END OTHER to reach MODELS. The second goes on
  // in the main file after the OPEN/CLOSE line, passes END MODELS and meets the bare BEGIN.
  const int u = open_input("a.txt",
                           "stray line\nEND OTHER\nbegin Models\n  OPEN/CLOSE m.txt (BINARY)\nEND MODELS\n"
                           "BEGIN\n");
  bool found = false;
  int pos = 0, ext = 0;
  std::string line, name;
  io_find_block_openclose(u, LST, found, pos, line, name, ext);
  EXPECT_TRUE(found);
  EXPECT_EQ(name, "MODELS");
  EXPECT_NE(ext, u);  // no (BINARY) test in this search
  EXPECT_EQ(next_line(ext), "GWF6 m.nam m");
  // A BEGIN line without a name stops the run.
  EXPECT_EQ(stop_status([&] { io_find_block_openclose(u, LST, found, pos, line, name, ext); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Block name missing in file."});
}

TEST_F(BlockHeadersTest, AnyBlockSearchAtEndOfFile) {
  const int u = open_input("a.txt", "# only a comment\n");
  // The flag and the name start with wrong values, so the checks show that the search resets them
  // when no block is left.
  bool found = true;
  int pos = 0, ext = 0;
  std::string line, name = "old";
  io_find_block_openclose(u, LST, found, pos, line, name, ext);
  EXPECT_FALSE(found);
  EXPECT_EQ(name, "");
  EXPECT_EQ(ext, u);
}

struct EndCase {
  std::string line;
  int ierr;           // -1: the run stops
  std::string error;  // the stored error when it stops
};

class EndLineTest : public BlockHeadersTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndLineTest, ClosesOrReports) {
  const auto& c = GetParam();
  const int u = open_input("a.txt", "x\n");
  std::string line = c.line + " ";
  int pos = 1, ws = 0, we = 0, iv = 0, ierr = 9, ext = u;
  double rv = 0;
  // Does what a block reader does first: takes the first word in upper case and leaves pos behind
  // it, where the check looks for the block name. For "end period 3" ws is 1 and we is 3, both
  // 1-based and inclusive, so the key is "END".
  io_read_word(line, pos, ws, we, WORD_UPPER, iv, rv, 0, 0);
  const std::string key = line.substr(ws - 1, we - ws + 1);
  const int st = stop_status([&] { io_check_end_line(u, LST, key, "PERIOD", pos, line, ierr, ext); });
  if (c.ierr < 0) {
    EXPECT_EQ(st, 2);
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
    EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("a.txt")});
  } else {
    EXPECT_EQ(st, -1);
    EXPECT_EQ(ierr, c.ierr);
  }
}

// Words are compared whole: ENDING is data and PERIODS does not close PERIOD. Anything after the
// right name, such as the 3 in "end period 3", does not matter. Status 1 marks a data line.
INSTANTIATE_TEST_SUITE_P(
    Lines, EndLineTest,
    ::testing::Values(EndCase{"END PERIOD", 0, ""}, EndCase{"end period 3", 0, ""}, EndCase{"1 2 3", 1, ""},
                      EndCase{"ENDING 3", 1, ""},
                      EndCase{"END PERIODS", -1,
                              "ERROR. \"END\" DETECTED WITHOUT \"PERIOD\". \"END PERIOD\" MUST BE USED TO END PERIOD."},
                      EndCase{"END", -1,
                              "ERROR. \"END\" DETECTED WITHOUT \"PERIOD\". \"END PERIOD\" MUST BE USED TO END PERIOD."},
                      EndCase{"BEGIN PERIOD 2", -1,
                              "ERROR. \"BEGIN\" DETECTED BEFORE \"END PERIOD\". \"END PERIOD\" MUST BE USED TO END "
                              "PERIOD."}));

TEST_F(BlockHeadersTest, EndLineClosesTheExternalUnit) {
  const int u = open_input("a.txt", "x\n");
  const int e = open_input("e.txt", "y\n");
  std::string line = "END PERIOD ";
  // Position 4 is right behind END, as if that word had just been read.
  int pos = 4, ierr = 9, ext = e;
  io_check_end_line(u, LST, "END", "PERIOD", pos, line, ierr, ext);
  EXPECT_EQ(ierr, 0);
  // The external unit is closed and the variable is set back to the main unit, so the caller reads
  // on in the main file without a test of its own.
  EXPECT_EQ(ext, u);
  EXPECT_FALSE(unit_is_open(e));
  EXPECT_TRUE(unit_is_open(u));
}

}  // namespace
}  // namespace qv
