/*
 * Drives BlockParserType over small input files: opening blocks by name or in turn, walking their
 * data lines, reading words and numbers, and following OPEN/CLOSE into an external file and back.
 * A test calls start, opens a block, then alternates between fetching a line and reading words
 * from it until the END line closes the block. The parser keeps the current line, the position in
 * it and the unit being read between calls, so the order of calls matters. Input errors are
 * checked as a stop with status 2 plus the stored messages and the file they name. The later tests
 * run table-driven cases over the shorter calls for openings, keyword lines, option tables and
 * file options.
 */
#include "utilities/block_parser.hpp"

#include <algorithm>

#include "utilities/input_fixture.hpp"
#include "utilities/number_format.hpp"

namespace qv {
namespace {

class BlockParserTest : public test::InputFixture {
 protected:
  // Opens the main file and starts a parser on it.
  void start(const std::string& text, const std::string& name = "model.txt") {
    // The parser is given a unit number, so the file has to be open before it is initialized.
    inunit = open_input(name, text);
    p.parser_initialize(inunit, LST);
  }
  // Drops the status; tests that need it call the parser directly. The two flags keep the parser's
  // order, openclose before required.
  bool get_block(const std::string& name, bool openclose = false, bool required = true) {
    bool found = false;
    int ierr = 9;
    p.parser_get_block(name, found, ierr, openclose, required);
    return found;
  }
  // Turns the parser's end-of-block flag round so that it can serve as a loop condition. False
  // means the END line has been read and the next block can be searched for.
  bool next() {
    bool eob = false;
    p.parser_get_next_line(eob);
    return !eob;
  }
  // The first word of each data line up to the END line.
  std::vector<std::string> first_words() {
    // Words keep their case here, unlike those from parser_next_keyword.
    std::vector<std::string> out;
    while (next()) {
      std::string w;
      p.parser_get_string(w);
      out.push_back(w);
    }
    return out;
  }
  BlockParserType p;
  int inunit = 0;
};

TEST_F(BlockParserTest, OptionsBlockGivesUpperWordAndIntegerThenEnd) {
  // Lines starting with #, ! or // are echoed to the listing with one blank in front, whatever
  // their indentation. The empty line and the one with just a tab are skipped without an echo.
  start("# model options\n\n  ! more\n// and more\n\t\nbegin options\n# inside\n  Foo 3\nend options\n");
  EXPECT_TRUE(get_block("OPTIONS"));
  EXPECT_EQ(p.foundname, "OPTIONS");
  EXPECT_EQ(p.activeunit, inunit);
  ASSERT_TRUE(next());
  std::string w;
  p.parser_get_string_caps(w);
  EXPECT_EQ(w, "FOO");
  // The last word read in upper case is kept; parser_store_invalid_keyword needs it for its
  // message.
  EXPECT_EQ(p.lastword, "FOO");
  EXPECT_EQ(p.parser_get_integer(), 3);
  p.parser_get_string(w);
  EXPECT_EQ(w, "");  // no word left: blank, no error
  EXPECT_FALSE(next());
  // Counts data lines: neither the comment inside the block nor the END line adds to it.
  EXPECT_EQ(p.parser_get_lines_read(), 1);
  EXPECT_EQ(sim_count_errors(), 0);
  const std::vector<std::string> echo = {" # model options", " ! more", " // and more", " # inside"};
  EXPECT_EQ(listing(), echo);
}

TEST_F(BlockParserTest, SeparatorsAndQuotesInDataLines) {
  // Blanks, tabs and commas all separate words, and several in a row count as one separation.
  // 3.5d0 has a Fortran double precision exponent and reads as 3.5.
  start("BEGIN PERIOD 4\n ,\t 1,2\t3.5d0 'two words', last\nEND PERIOD\n");
  EXPECT_TRUE(get_block("PERIOD"));
  EXPECT_EQ(p.parser_get_integer(), 4);  // the words of the BEGIN line come first
  ASSERT_TRUE(next());
  EXPECT_EQ(p.parser_get_integer(), 1);
  EXPECT_EQ(p.parser_get_integer(), 2);
  EXPECT_DOUBLE_EQ(p.parser_get_double(), 3.5);
  std::string w, rest;
  p.parser_get_remaining_line(rest);
  EXPECT_EQ(rest, "'two words', last ");  // the separator after a word is passed too
  p.parser_get_string(w);
  EXPECT_EQ(w, "two words");
  p.parser_get_remaining_line(rest);
  // After a quoted word the character passed is the closing quote, so the comma behind it is still
  // in the rest. The next read skips it.
  EXPECT_EQ(rest, ", last ");
  p.parser_get_string(w);
  p.parser_get_remaining_line(rest);
  // With every word read, the rest is the blank that ends the line, not an empty string.
  EXPECT_EQ(rest, " ");
  std::string cur;
  p.parser_get_current_line(cur);
  // The current line is given whole, however far it has been read, but without the separators that
  // stood before its first word.
  EXPECT_EQ(cur, "1,2\t3.5d0 'two words', last ");
  EXPECT_FALSE(next());
}

TEST_F(BlockParserTest, EndKeyIsTheFirstTenCharactersUpperCased) {
  // ENDOFTHEWORLD is cut to ENDOFTHEWO for the test against END, so it stays data just as "ending"
  // does; the word handed out is not cut.
  start("BEGIN GRID\n  ending 1\n  ENDOFTHEWORLD\n  'x' y\n  '' 5\n# c\nend grid\nBEGIN NEXT\nEND NEXT\n");
  EXPECT_TRUE(get_block("GRID"));
  // An empty quoted first word is data, not the end of the file.
  EXPECT_EQ(first_words(), (std::vector<std::string>{"ending", "ENDOFTHEWORLD", "x", ""}));
  // The four data lines; "# c" and "end grid" are not counted.
  EXPECT_EQ(p.parser_get_lines_read(), 4);
  EXPECT_TRUE(get_block("NEXT"));
}

TEST_F(BlockParserTest, OpenCloseBlockReadsTheExternalFileThenTheMainEnd) {
  dir.write("sub dir/g.txt", "# external comment\n1 10.0\n 2 20.0\n");
  start("BEGIN PERIOD 1\n  OPEN/CLOSE 'sub dir/g.txt'\nEND PERIOD\nBEGIN PERIOD 2\n 7 7.0\nEND PERIOD\n");
  EXPECT_TRUE(get_block("PERIOD", true));
  // While the external file is being read the parser reports that unit, which is also where the
  // text of a line error comes from.
  const int ext = p.parser_get_unit();
  EXPECT_NE(ext, inunit);
  EXPECT_EQ(p.activeunit, ext);
  EXPECT_EQ(unit_file_name(ext), "sub dir/g.txt");
  // The words behind the block name are still there, although the OPEN/CLOSE line was read after
  // them.
  EXPECT_EQ(p.parser_get_integer(), 1);
  EXPECT_EQ(first_words(), (std::vector<std::string>{"1", "2"}));
  // At the end of the external file the parser closes it, goes back to the main file and finds END
  // PERIOD there. The caller just sees one block with two data lines.
  EXPECT_EQ(p.parser_get_unit(), inunit);
  EXPECT_EQ(p.activeunit, inunit);
  EXPECT_FALSE(unit_is_open(ext));
  EXPECT_EQ(p.parser_get_lines_read(), 2);
  // The next block of the main file follows.
  EXPECT_TRUE(get_block("PERIOD", true));
  EXPECT_EQ(p.parser_get_integer(), 2);
  EXPECT_EQ(first_words(), std::vector<std::string>{"7"});
  const auto lst = listing();
  // Comments of the external file are echoed like those of the main file.
  EXPECT_NE(std::find(lst.begin(), lst.end(), " # external comment"), lst.end());
}

// An END line in the external file closes both the file and the block. The main file then needs no
// END of its own, and the next search starts right behind the OPEN/CLOSE line.
TEST_F(BlockParserTest, EndLineInsideTheExternalFileEndsTheBlock) {
  dir.write("g.txt", "5\nEND PERIOD\nnever read\n");
  start("BEGIN PERIOD 1\nOPEN/CLOSE g.txt\nBEGIN PERIOD 2\n6\nEND PERIOD\n");
  EXPECT_TRUE(get_block("PERIOD", true));
  const int ext = p.parser_get_unit();
  EXPECT_EQ(first_words(), std::vector<std::string>{"5"});
  EXPECT_FALSE(unit_is_open(ext));
  EXPECT_TRUE(get_block("PERIOD", true));
  EXPECT_EQ(first_words(), std::vector<std::string>{"6"});
}

TEST_F(BlockParserTest, ErrorInsideTheExternalFileNamesIt) {
  dir.write("sub dir/g.txt", "1 x\n");
  start("BEGIN PERIOD 1\n  OPEN/CLOSE 'sub dir/g.txt'\nEND PERIOD\n");
  EXPECT_TRUE(get_block("PERIOD", true));
  const int ext = p.parser_get_unit();
  ASSERT_TRUE(next());
  EXPECT_EQ(p.parser_get_integer(), 1);
  EXPECT_EQ(stop_status([&] { p.parser_get_integer(); }), 2);
  // A conversion error is stored as two messages, the description and the line itself.
  const std::vector<std::string> want = {
      "File unit " + std::to_string(ext) + ": Error converting \"x\" to an integer in following line:", "1 x"};
  EXPECT_EQ(errors(), want);
  // The file named is the one that holds the bad word, not the main file that opened it.
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("sub dir/g.txt")});
  const auto lst = listing();
  ASSERT_GE(lst.size(), 2u);
  EXPECT_EQ(lst[lst.size() - 2],
            " FILE UNIT " + std::to_string(ext) + " : ERROR CONVERTING \"x\" TO AN INTEGER IN LINE:");
  EXPECT_EQ(lst.back(), " 1 x");
}

TEST_F(BlockParserTest, RealReadAsIntegerStopsWithStatusTwo) {
  // A real is not cut to an integer: 1.5 is an error, not 1.
  start("BEGIN DIMENSIONS\n  NLAY 1.5\nEND DIMENSIONS\n");
  EXPECT_TRUE(get_block("DIMENSIONS"));
  ASSERT_TRUE(next());
  std::string w;
  p.parser_get_string_caps(w);
  EXPECT_EQ(stop_status([&] { p.parser_get_integer(); }), 2);
  // The unit number is written out as 1000, so model.txt has to stay the first file this test
  // opens.
  const std::vector<std::string> want = {"File unit 1000: Error converting \"1.5\" to an integer in following line:",
                                         "NLAY 1.5"};
  EXPECT_EQ(errors(), want);
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.txt")});
  const std::vector<std::string> lst = {
      "", " FILE UNIT 1000 : ERROR CONVERTING \"1.5\" TO AN INTEGER IN LINE:", " NLAY 1.5"};
  EXPECT_EQ(listing(), lst);
}

struct StopCase {
  // Becomes the name of the test in GoogleTest, so it must be unique within the suite and made of
  // letters and digits.
  std::string name;
  std::string text;
  std::string block;
  std::string error;
  std::string ext = "";  // text of the external file e.txt, when the case has one
};

class ParserStops : public BlockParserTest, public ::testing::WithParamInterface<StopCase> {};

// Each case reads the block to its end; the run must stop with the error naming the main file.
TEST_P(ParserStops, WithTheMessageAndTheFile) {
  const auto& c = GetParam();
  if (!c.ext.empty()) dir.write("e.txt", c.ext);
  start(c.text);
  bool found = false;
  int ierr = 0;
  std::string fname;
  p.parser_get_block(c.block, found, ierr, true, true, &fname);
  ASSERT_TRUE(found);
  // The loop has no body because fetching lines is enough to meet the fault. Were the faulty line
  // taken for the block's end, the loop would finish and the status would be -1.
  EXPECT_EQ(stop_status([&] {
              while (next()) {
              }
            }),
            2);
  EXPECT_EQ(errors(), std::vector<std::string>{c.error});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.txt")});
}

// In the "*" case the END line is compared with the name that was found, SOLUTIONGROUP, since "*"
// itself cannot stand on an END line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserStops,
    ::testing::Values(
        StopCase{"WrongEndName", "BEGIN PERIOD 1\n1\nEND PERIODS\n", "PERIOD",
                 "ERROR. \"END\" DETECTED WITHOUT \"PERIOD\". \"END PERIOD\" MUST BE USED TO END PERIOD."},
        StopCase{"BeginInsideBlock", "BEGIN OPTIONS\nBEGIN DIMENSIONS\n", "OPTIONS",
                 "ERROR. \"BEGIN\" DETECTED BEFORE \"END OPTIONS\". \"END OPTIONS\" MUST BE USED TO END OPTIONS."},
        StopCase{"UnexpectedEndOfFile", "BEGIN OPTIONS\n  PRINT_INPUT\n# c\n", "OPTIONS",
                 "Unexpected end of file reached."},
        StopCase{"AnyBlockEndComparesFoundName", "begin solutiongroup 1\n ims6 a.ims\nEND SOLUTION\n", "*",
                 "ERROR. \"END\" DETECTED WITHOUT \"SOLUTIONGROUP\". \"END SOLUTIONGROUP\" MUST BE USED TO END "
                 "SOLUTIONGROUP."},
        // A wrong END in the external file is reported for the main file, which holds the block.
        StopCase{"WrongEndInExternalFile", "BEGIN PERIOD\nOPEN/CLOSE e.txt\nEND PERIOD\n", "PERIOD",
                 "ERROR. \"END\" DETECTED WITHOUT \"PERIOD\". \"END PERIOD\" MUST BE USED TO END PERIOD.",
                 "1\nEND PERIODS\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(BlockParserTest, AnyBlockSearchFindsBlocksInTurn) {
  start("BEGIN Options\nEND OPTIONS\nbegin models\n gwf6 a.nam a\nend models\n");
  std::string name;
  bool found = false;
  int ierr = 9;
  p.parser_get_block("*", found, ierr, false, true, &name);
  EXPECT_TRUE(found);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(name, "OPTIONS");
  // blockname keeps what was asked for and foundname what was met; messages may use either, so
  // both are checked.
  EXPECT_EQ(p.blockname, "*");
  EXPECT_EQ(p.foundname, "OPTIONS");
  EXPECT_FALSE(next());
  p.parser_get_block("*", found, ierr, false, true, &name);
  EXPECT_EQ(name, "MODELS");
  EXPECT_EQ(first_words(), std::vector<std::string>{"gwf6"});
  p.parser_get_block("*", found, ierr, false, true, &name);
  EXPECT_FALSE(found);
  // A search for any block gives status 1 at the end of the file, while a search for a named block
  // gives -1, as in the next test.
  EXPECT_EQ(ierr, 1);
}

TEST_F(BlockParserTest, MissingBlockIsReportedByStatusOnly) {
  start("BEGIN OPTIONS\nEND OPTIONS\n");
  bool found = true;
  int ierr = 9;
  p.parser_get_block("OPTIONS", found, ierr);
  // Reads the END OPTIONS line, so the next search starts behind the block.
  EXPECT_FALSE(next());
  p.parser_get_block("PERIOD", found, ierr, true, false);
  EXPECT_FALSE(found);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(sim_count_errors(), 0);
}

TEST_F(BlockParserTest, InvalidKeywordNamesBlockAsAskedAndTheFile) {
  start("BEGIN OPTIONS\n  bogus 1\nEND OPTIONS\n");
  std::string name;
  bool found = false;
  int ierr = 0;
  p.parser_get_block("*", found, ierr, false, true, &name);
  ASSERT_TRUE(next());
  std::string w;
  p.parser_get_string_caps(w);
  EXPECT_EQ(stop_status([&] { p.parser_store_invalid_keyword(); }), 2);
  // The message takes the keyword from the last word read in upper case and the block name from
  // the request, which is why it says '*' and not OPTIONS.
  EXPECT_EQ(errors(), std::vector<std::string>{"Invalid keyword 'BOGUS' detected in block '*'."});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.txt")});
}

TEST_F(BlockParserTest, MissingValuesReportTheirType) {
  // The blanks around the 4 do not appear in the messages below; the line is quoted trimmed.
  start("BEGIN PERIOD\n  4  \nEND PERIOD\n");
  EXPECT_TRUE(get_block("PERIOD"));
  ASSERT_TRUE(next());
  EXPECT_EQ(p.parser_get_integer(), 4);
  EXPECT_EQ(stop_status([&] { p.parser_get_integer(); }), 2);
  // stop_status lets the test go on after a stop, so the messages of both reads pile up and are
  // compared together.
  EXPECT_EQ(stop_status([&] { p.parser_get_double(); }), 2);
  const std::vector<std::string> want = {
      "Error in block PERIOD. Could not read variable of type INTEGER from the following line: '4'.",
      "Error in block PERIOD. Could not read variable of type DOUBLE PRECISION from the following line: '4'."};
  EXPECT_EQ(errors(), want);
}

TEST_F(BlockParserTest, CellIds) {
  start("BEGIN PERIOD\n 3 2 1 5.0\n well-a 1.0\n 7\nEND PERIOD\n");
  EXPECT_TRUE(get_block("PERIOD"));
  ASSERT_TRUE(next());
  std::string id;
  // Reads three integers and joins them with single blanks. The position ends up behind the third,
  // so the value 5.0 comes next.
  p.parser_get_cellid(3, id);
  EXPECT_EQ(id, "3 2 1");
  EXPECT_DOUBLE_EQ(p.parser_get_double(), 5.0);
  ASSERT_TRUE(next());
  // The last argument allows a name in place of the numbers. The name comes back in upper case and
  // the position stays in front of it, so that the caller can read the word again in its own case.
  p.parser_get_cellid(3, id, true);
  EXPECT_EQ(id, "WELL-A");
  std::string w;
  p.parser_get_string(w);  // the name is read again
  EXPECT_EQ(w, "well-a");
  ASSERT_TRUE(next());
  // With names allowed, a numeric first word is still read as a cell number.
  p.parser_get_cellid(1, id, true);
  EXPECT_EQ(id, "7");
  // With no dimensions there is nothing to read, and the result is blank.
  p.parser_get_cellid(0, id);
  EXPECT_EQ(id, "");
  // With names allowed, an exhausted line gives a blank id without an error. Without that flag, as
  // in the call further down, the missing integer stops the run.
  p.parser_get_cellid(1, id, true);  // nothing left on the line
  EXPECT_EQ(id, "");
  EXPECT_EQ(stop_status([&] { p.parser_get_cellid(2, id); }), 2);
  EXPECT_EQ(errors().at(0),
            "Error in block PERIOD. Could not read variable of type INTEGER from the following line: '7'.");
}

TEST_F(BlockParserTest, TerminateBlockRequiresTheEndLine) {
  start("BEGIN OPTIONS\nEND OPTIONS\nBEGIN DIMENSIONS\n  NLAY 3\nEND DIMENSIONS\n");
  EXPECT_TRUE(get_block("OPTIONS"));
  // The call reads the next line itself and accepts it only when it is the END line, so it must
  // not follow a next() that has already reached the end.
  EXPECT_EQ(stop_status([&] { p.parser_terminate_block(); }), -1);
  EXPECT_TRUE(get_block("DIMENSIONS"));
  EXPECT_EQ(stop_status([&] { p.parser_terminate_block(); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"LOOKING FOR 'END DIMENSIONS'.  FOUND: 'NLAY 3'."});
}

// Both units are closed and set to 0 and the line is emptied, even though the block was never read
// to its end.
TEST_F(BlockParserTest, ClearClosesTheFiles) {
  dir.write("e.txt", "1\n");
  start("BEGIN PERIOD\nOPEN/CLOSE e.txt\nEND PERIOD\n");
  EXPECT_TRUE(get_block("PERIOD", true));
  const int ext = p.parser_get_unit();
  p.parser_clear();
  EXPECT_FALSE(unit_is_open(ext));
  EXPECT_FALSE(unit_is_open(inunit));
  EXPECT_EQ(p.inunit, 0);
  EXPECT_EQ(p.extunit, 0);
  EXPECT_EQ(p.line, "");
}

// ---- block openings and keyword lines --------------------------------------------------------

enum class Opening { optional, optional_without_openclose, optional_required, require };

struct OpenCase {
  std::string name;
  std::string text;
  Opening how;
  bool found;                         // the opening's result (required openings: reached the block)
  std::vector<std::string> keywords;  // the keyword lines of the opened block
  std::vector<std::string> errors;    // when the run stops (status 2)
  // Left empty when no block follows.
  std::string next_block = "";        // the block a following search for any block finds
  std::string ext = "";               // text of the external file e.txt, when the case has one
};

class BlockOpenings : public BlockParserTest, public ::testing::WithParamInterface<OpenCase> {};

// The block asked for is "OPTIONS"; a required block not there is reported with "No OPTIONS.".
TEST_P(BlockOpenings, FindOrReportTheBlock) {
  const OpenCase& c = GetParam();
  if (!c.ext.empty()) dir.write("e.txt", c.ext);
  start(c.text);
  bool found = false;
  std::vector<std::string> keywords;
  // Opening and keyword walk are wrapped together, since either of them could stop the run.
  const int status = stop_status([&] {
    switch (c.how) {
      case Opening::optional:
        found = p.parser_open_block("OPTIONS");
        break;
      // Reading OPEN/CLOSE lines is on unless turned off; with false such a line is handed out as
      // data.
      case Opening::optional_without_openclose:
        found = p.parser_open_block("OPTIONS", false);
        break;
      // The third argument makes another block in its place an error. The end of the file still
      // just gives false.
      case Opening::optional_required:
        found = p.parser_open_block("OPTIONS", true, true);
        break;
      case Opening::require:
        // Returns nothing, so reaching the next statement means that the block is open.
        p.parser_require_block("OPTIONS", "No OPTIONS.");
        found = true;
        break;
    }
    // The found flag is tested first: with no block open, no line may be read, or the BEGIN line
    // of the other block would be lost to the search below.
    std::string keyword;
    while (found && p.parser_next_keyword(keyword)) keywords.push_back(keyword);
  });
  EXPECT_EQ(errors(), c.errors);
  if (!c.errors.empty()) {
    EXPECT_EQ(status, 2);
    EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("model.txt")});
    // After a stop the parser is not used again; the checks below hold for a run that went on.
    return;
  }
  EXPECT_EQ(status, -1);
  EXPECT_EQ(found, c.found);
  EXPECT_EQ(keywords, c.keywords);
  bool any = false;
  int ierr = 0;
  std::string name;
  // Searches for any block to see where the case left the file: a BEGIN line that was met but not
  // wanted has to be found again.
  p.parser_get_block("*", any, ierr, false, true, &name);
  EXPECT_EQ(name, c.next_block);
}

// The two required openings differ at the end of the file: parser_open_block returns false,
// parser_require_block stops with the message it was given. When another block stands there, both
// stop with the parser's own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockOpenings,
    ::testing::Values(
        OpenCase{"Found",
                 "BEGIN options\n  save_flows\n  Print_Input 1\nend OPTIONS\nBEGIN PERIOD 1\nEND PERIOD\n",
                 Opening::optional,
                 true,
                 {"SAVE_FLOWS", "PRINT_INPUT"},
                 {},
                 "PERIOD"},
        OpenCase{"OtherBlockStaysForTheNextSearch",
                 "BEGIN DIMENSIONS\nEND DIMENSIONS\n",
                 Opening::optional,
                 false,
                 {},
                 {},
                 "DIMENSIONS"},
        OpenCase{"EndOfFileIsNoError", "# a comment only\n", Opening::optional, false, {}, {}},
        OpenCase{"OpenCloseTakesTheLinesFromTheFile",
                 "BEGIN OPTIONS\n  OPEN/CLOSE e.txt\nEND OPTIONS\n",
                 Opening::optional,
                 true,
                 {"A", "B"},
                 {},
                 "",
                 "a 1\nb\n"},
        OpenCase{"WithoutOpenCloseTheLineIsData",
                 "BEGIN OPTIONS\n  OPEN/CLOSE e.txt\nEND OPTIONS\n",
                 Opening::optional_without_openclose,
                 true,
                 {"OPEN/CLOSE"},
                 {},
                 "",
                 "a 1\nb\n"},
        OpenCase{"RequiredOtherBlockStopsWithTheParsersMessage",
                 "BEGIN PERIOD 1\nEND PERIOD\n",
                 Opening::optional_required,
                 false,
                 {},
                 {"Error: Required block \"OPTIONS\" not found. Found block \"PERIOD\" instead."}},
        OpenCase{"RequiredAtEndOfFileIsNotFound", "\n", Opening::optional_required, false, {}, {}},
        OpenCase{"RequireFound", "BEGIN OPTIONS\n  NLAY 3\nEND OPTIONS\n", Opening::require, true, {"NLAY"}, {}},
        OpenCase{
            "RequireAtEndOfFileStopsWithTheGivenMessage", "# nothing\n", Opening::require, false, {}, {"No OPTIONS."}},
        OpenCase{"RequireOtherBlockStopsWithTheParsersMessage",
                 "BEGIN GRIDDATA\nEND GRIDDATA\n",
                 Opening::require,
                 false,
                 {},
                 {"Error: Required block \"OPTIONS\" not found. Found block \"GRIDDATA\" instead."}}),
    [](const auto& info) { return info.param.name; });

struct KeywordCase {
  std::string name;
  // Has to end with a line break, since the END line is put right behind it.
  std::string body;  // the lines between "BEGIN OPTIONS" and "END OPTIONS"
  std::vector<std::string> keywords;
};

class KeywordLines : public BlockParserTest, public ::testing::WithParamInterface<KeywordCase> {};

TEST_P(KeywordLines, FirstWordUpperCasedUntilTheEnd) {
  const KeywordCase& c = GetParam();
  start("BEGIN OPTIONS\n" + c.body + "end Options\nBEGIN NEXT\nEND NEXT\n");
  ASSERT_TRUE(p.parser_open_block("OPTIONS"));
  std::vector<std::string> keywords;
  // A marker that shows whether the variable was written; with no keyword lines it has to survive
  // the loop.
  std::string keyword = "unchanged";
  while (p.parser_next_keyword(keyword)) keywords.push_back(keyword);
  EXPECT_EQ(keywords, c.keywords);
  EXPECT_EQ(keyword, keywords.empty() ? "unchanged" : keywords.back());  // the END line leaves it
  // Every keyword line counts once, the one with an empty quoted word included.
  EXPECT_EQ(p.parser_get_lines_read(), static_cast<int>(c.keywords.size()));
  // The loop has already read the END line, so the next block can be opened at once.
  EXPECT_TRUE(p.parser_open_block("NEXT"));
  EXPECT_EQ(sim_count_errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordLines,
    ::testing::Values(KeywordCase{"Empty", "", {}}, KeywordCase{"CommentsAndBlankLines", "# c\n\n  ! d\n", {}},
                      KeywordCase{"MixedCase", "  save_Flows\n\tPRINT_input  x y\n", {"SAVE_FLOWS", "PRINT_INPUT"}},
                      KeywordCase{"QuotedFirstWord", "'two words' 3\n", {"TWO WORDS"}},
                      // An empty quoted word is a data line, not the block's end.
                      KeywordCase{"EmptyFirstWord", "'' 5\nlast\n", {"", "LAST"}},
                      KeywordCase{"SeparatorsBeforeTheWord", " ,\t aux, b\n", {"AUX"}}),
    [](const auto& info) { return info.param.name; });

// A keyword walk through the two tables: flags and counts found are set and echoed, any other
// keyword is left to the walk with the rest of its line unread.
struct TableCase {
  std::string name;
  std::string body;  // the lines between "BEGIN OPTIONS" and "END OPTIONS"
  // Expected values after the walk, in the order in which the test checks them.
  int iflag, ichoice;
  bool on;
  int count, wide;
  std::vector<std::string> listing;
  std::vector<std::string> unmatched;  // keyword|next word, for those in neither table
};

class KeywordTables : public BlockParserTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(KeywordTables, SetAndEchoWhatTheyNameAndLeaveTheRest) {
  const TableCase& c = GetParam();
  start("BEGIN OPTIONS\n" + c.body + "END OPTIONS\n");
  // The counts start at -1, which no case sets, so an untouched count can be told from one that
  // was read. The flag on starts true so that OFF has an effect.
  int iflag = 0, ichoice = 0, count = -1, wide = -1;
  bool on = true;
  // Each entry has the keyword, the variable, the value to store and the line to echo; an empty
  // line writes nothing. QUIET and LOUD share one variable, as do OFF and ON, so the later keyword
  // in the input wins.
  const FlagOption flags[] = {{"PRINT_INPUT", &iflag, 1, "    INPUT WILL BE PRINTED."},
                              {"QUIET", &ichoice, 2, {}},
                              {"LOUD", &ichoice, 3, "    LOUD."},
                              {"OFF", &on, 0, "    OFF."},
                              {"ON", &on, 1, {}}};
  // The last number is the field width of the echoed count: with 7, the value 345 gets four blanks
  // in front. Without it the number is written with no padding.
  const CountOption counts[] = {{"NCOUNT", &count, "    NCOUNT = "}, {"NWIDE", &wide, "    NWIDE = ", 7}};
  ASSERT_TRUE(p.parser_open_block("OPTIONS"));
  std::vector<std::string> unmatched;
  std::string keyword;
  while (p.parser_next_keyword(keyword)) {
    // A table that does not know the keyword returns false and reads nothing, so the next table,
    // and at last the walk itself, still finds the rest of the line.
    if (BlockParserType::parser_flag_keyword(keyword, flags, LST)) continue;
    if (p.parser_count_keyword(keyword, counts, LST)) continue;
    unmatched.push_back(keyword + "|" + p.parser_get_string());
  }
  EXPECT_EQ(iflag, c.iflag);
  EXPECT_EQ(ichoice, c.ichoice);
  EXPECT_EQ(on, c.on);
  EXPECT_EQ(count, c.count);
  EXPECT_EQ(wide, c.wide);
  EXPECT_EQ(listing(), c.listing);
  EXPECT_EQ(unmatched, c.unmatched);
  EXPECT_EQ(sim_count_errors(), 0);
}

// The order of the echo lines follows the input, not the table. A word left over after a flag,
// such as the y in "ON y", is ignored without an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordTables,
    ::testing::Values(
        TableCase{"NothingGiven", "", 0, 0, true, -1, -1, {}, {}},
        TableCase{"FlagsSetTheirValueAndWriteTheirLine",
                  "print_input\nLOUD\nOFF\n",
                  1,
                  3,
                  false,
                  -1,
                  -1,
                  {"    INPUT WILL BE PRINTED.", "    LOUD.", "    OFF."},
                  {}},
        TableCase{"EmptyLineWritesNothing", "QUIET\n", 0, 2, true, -1, -1, {}, {}},
        TableCase{
            "LastSettingOfOneFlagHolds", "LOUD\nOFF\nQUIET\nON\n", 0, 2, true, -1, -1, {"    LOUD.", "    OFF."}, {}},
        TableCase{"CountsReadTheirIntegerAndEchoIt",
                  "NCOUNT 12\nnwide 345\n",
                  0,
                  0,
                  true,
                  12,
                  345,
                  {"    NCOUNT = 12", "    NWIDE =     345"},
                  {}},
        TableCase{"NegativeCounts",
                  "NCOUNT -3\nNWIDE -1234\n",
                  0,
                  0,
                  true,
                  -3,
                  -1234,
                  {"    NCOUNT = -3", "    NWIDE =   -1234"},
                  {}},
        // A keyword must be named whole; the rest of its line stays for the walk.
        TableCase{"OtherKeywordsAreLeftToTheWalk",
                  "PRINT\nNCOUNTS 4\nPRINT_INPUT_ALL x\nON y\n",
                  0,
                  0,
                  true,
                  -1,
                  -1,
                  {},
                  {"PRINT|", "NCOUNTS|4", "PRINT_INPUT_ALL|x"}}),
    [](const auto& info) { return info.param.name; });

// A file option: the word after the keyword must be the tag; only then is the name read.
struct FileAfterCase {
  std::string name;
  std::string line;  // the data line, whose first word is the option's keyword
  bool found;
  // A blank name with found true is possible when the line ends after the tag, so the caller has
  // to test the name too.
  std::string fname;  // "unchanged" when no name is read
  std::string next;   // the word read after the call
};

class FileAfter : public BlockParserTest, public ::testing::WithParamInterface<FileAfterCase> {};

TEST_P(FileAfter, NameReadOnlyAfterTheTag) {
  const FileAfterCase& c = GetParam();
  start("BEGIN OPTIONS\n" + c.line + "\nEND OPTIONS\n");
  ASSERT_TRUE(p.parser_open_block("OPTIONS"));
  std::string keyword;
  ASSERT_TRUE(p.parser_next_keyword(keyword));
  std::string fname = "unchanged";
  EXPECT_EQ(p.parser_get_file_after("FILEOUT", fname), c.found);
  EXPECT_EQ(fname, c.fname);
  // Shows how far the call has read. A wrong tag is used up but the word behind it is not, so
  // "BUDGET FILEIN a.txt" still gives a.txt here.
  EXPECT_EQ(p.parser_get_string(), c.next);
  EXPECT_EQ(sim_count_errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAfter,
    ::testing::Values(FileAfterCase{"TagAndName", "BUDGET FILEOUT out.bin rest", true, "out.bin", "rest"},
                      FileAfterCase{"TagInLowerCaseAndQuotedName", "BUDGET fileout 'My File.csv'", true, "My File.csv",
                                    ""},
                      FileAfterCase{"OtherTagReadsNoName", "BUDGET FILEIN a.txt", false, "unchanged", "a.txt"},
                      FileAfterCase{"NoWordAfterTheKeyword", "BUDGET", false, "unchanged", ""},
                      FileAfterCase{"TagWithoutNameGivesBlank", "BUDGET FILEOUT", true, "", ""}),
    [](const auto& info) { return info.param.name; });

// An output-file option: opened after FILEOUT with its two echo lines; without FILEOUT only the
// caller's message is stored and the unit stays as it was.
TEST_F(BlockParserTest, FileoutOptionOpensAndEchoesOrStoresTheMessage) {
  struct Case {
    std::string line;
    bool binary;
    bool opened;
  };
  int k = 0;
  for (const Case& c : {Case{"BUDGET FILEOUT out.bin", true, true}, Case{"BUDGET fileout 'a b.csv'", false, true},
                        Case{"BUDGET FILEIN out.bin", true, false}, Case{"BUDGET", false, false}}) {
    // Each case gets an input file of its own, and the same parser is started again on it.
    start("BEGIN OPTIONS\n" + c.line + "\nEND OPTIONS\n", "options" + std::to_string(++k) + ".txt");
    ASSERT_TRUE(p.parser_open_block("OPTIONS"));
    std::string keyword;
    ASSERT_TRUE(p.parser_next_keyword(keyword));
    // The listing and the errors grow through the whole loop, so each case is measured against the
    // counts taken just before its call.
    const std::size_t before = listing().size();
    const std::size_t errors_before = errors().size();
    // A value that cannot come from opening a file, so the check below proves that the unit was
    // left alone.
    int unit = -7;
    EXPECT_EQ(p.parser_open_fileout(LST, unit, c.binary, "PKG  BUDGET", "NEEDS FILEOUT"), c.opened) << c.line;
    const std::vector<std::string> l = listing();
    if (!c.opened) {
      EXPECT_EQ(unit, -7) << c.line;
      ASSERT_EQ(errors().size(), errors_before + 1) << c.line;
      // The message is stored but the run does not stop here; the caller learns of it from the
      // false result.
      EXPECT_EQ(errors().back(), "NEEDS FILEOUT") << c.line;
      EXPECT_EQ(l.size(), before) << c.line;
      continue;
    }
    const std::string name = c.binary ? "out.bin" : "a b.csv";
    EXPECT_TRUE(unit_is_open(unit)) << c.line;
    EXPECT_EQ(errors().size(), errors_before) << c.line;
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[l.size() - 2], "    PKG  BUDGET  WILL BE SAVED TO FILE: " + name);
    EXPECT_EQ(l.back(), "    OPENED ON UNIT: " + fmt_i(unit, 7));
    // Frees the output file before the next case opens its own.
    unit_close(unit);
  }
}

// Numbered lines: numbers out of 1..nmax (0, negative, too large) store their error and the
// line is passed over; the rest of an accepted line is left to read.
TEST_F(BlockParserTest, NumberedLinesPassOverNumbersOutOfRange) {
  start("BEGIN PACKAGEDATA\n 2 b\n 0 z\n 4 y\n -1 x\n 1 a\n 3 c\nEND PACKAGEDATA\n");
  ASSERT_TRUE(p.parser_open_block("PACKAGEDATA"));
  std::vector<std::pair<int, std::string>> read;
  // The upper limit is 3 and the function builds the message from a rejected number. A rejected
  // line does not end the loop: the call moves on to the next line and returns false at the END
  // line. The numbers need not come in order.
  for (int n = 0; p.parser_next_numbered_line(n, 3, [](int bad) { return "bad " + std::to_string(bad); });)
    read.emplace_back(n, p.parser_get_string());
  EXPECT_EQ(read, (std::vector<std::pair<int, std::string>>{{2, "b"}, {1, "a"}, {3, "c"}}));
  // Read straight from the message store because the run has not stopped; the errors wait there
  // for the caller to act on. Messages count from 1.
  const auto& e = sim_messages().sim_errors;
  ASSERT_EQ(e.msg_count(), 3);
  EXPECT_EQ(e.text(1), "bad 0");
  EXPECT_EQ(e.text(2), "bad 4");
  EXPECT_EQ(e.text(3), "bad -1");
}

TEST_F(BlockParserTest, NextLineHandsOutEachDataLineThenStopsAtTheEnd) {
  dir.write("e.txt", "# in e\n  7 8\n");
  start("BEGIN PERIOD 1\n  OPEN/CLOSE e.txt\nEND PERIOD\nBEGIN PERIOD 2\n 1 2\n# c\n 3 4\nEND PERIOD\n");
  ASSERT_TRUE(p.parser_open_block("PERIOD"));
  std::vector<std::string> lines;
  std::string line;
  while (p.parser_next_line()) {
    p.parser_get_current_line(line);
    lines.push_back(line);
  }
  // The trailing blank belongs to the line as the parser keeps it. The OPEN/CLOSE line itself and
  // the comment in e.txt are not handed out.
  EXPECT_EQ(lines, std::vector<std::string>{"7 8 "});
  ASSERT_TRUE(p.parser_open_block("PERIOD"));
  // The period number must be read before the first parser_next_line, which replaces the BEGIN
  // line.
  EXPECT_EQ(p.parser_get_integer(), 2);
  lines.clear();
  while (p.parser_next_line()) {
    p.parser_get_current_line(line);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"1 2 ", "3 4 "}));
  // The count starts anew with each block: the line of the first period is not in it, or this
  // would be 3.
  EXPECT_EQ(p.parser_get_lines_read(), 2);
}

TEST_F(BlockParserTest, WordsReturnedAsTheyAreOrUpperCased) {
  start("BEGIN MODELS\n  gwf6 'my file.nam' Flow\nEND MODELS\n");
  ASSERT_TRUE(p.parser_open_block("MODELS"));
  ASSERT_TRUE(p.parser_next_line());
  EXPECT_EQ(p.parser_get_string_caps(), "GWF6");
  EXPECT_EQ(p.parser_get_string(), "my file.nam");
  EXPECT_EQ(p.parser_get_string_caps(), "FLOW");
  EXPECT_EQ(p.lastword, "FLOW");
  EXPECT_EQ(p.parser_get_string(), "");  // no word left
}

// The message goes out with the name of the file being read at that moment, here the external one,
// so the call belongs right after the line that caused it.
TEST_F(BlockParserTest, FailStoresTheMessageAndNamesTheFileBeingRead) {
  dir.write("sub/e.txt", "1\n");
  start("BEGIN PERIOD 1\n  OPEN/CLOSE sub/e.txt\nEND PERIOD\n");
  ASSERT_TRUE(p.parser_open_block("PERIOD"));
  ASSERT_TRUE(p.parser_next_line());
  EXPECT_EQ(stop_status([&] { p.parser_fail("Too few values."); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Too few values."});
  EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("sub/e.txt")});
}

}  // namespace
}  // namespace qv
