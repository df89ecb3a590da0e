/*
 * Checks the reading of input lines and the parsing of words from them: two readers that skip
 * comments, a raw line reader, the word parser with its text, integer and real modes, and helpers
 * for names, paths and auxiliary variables. Positions in a line are 1-based, and the parser counts
 * on a spare blank as the last character, which the comment-skipping readers supply. Failed reads
 * end in a StopRun exception, after messages have gone to the message stores and, where a listing
 * unit is given, to the listing. Tests therefore compare both the status and the texts left
 * behind.
 */
#include "utilities/input_output.hpp"

#include <cstdlib>
#include <cstring>
#include <string>

#include "test_support.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

// The unit number is part of expected texts such as "File unit 1001", so changing it means
// changing those too.
constexpr int IN = 1001;
constexpr int LST = 1500;

class InputOutputTest : public test::CleanRun {
 protected:
  void SetUp() override {
    CleanRun::SetUp();
    // The stores are reached through a global accessor, and the tests compare their whole content
    // or entry 1, so they must start empty.
    sim_messages().sim_errors.msg_init();
    sim_messages().sim_unit_errors.msg_init();
    sim_messages().sim_warnings.msg_init();
  }
  // Writes the input file and opens it on IN; opens a listing on LST.
  void open_input(const std::string& text, const std::string& name = "input.txt") {
    dir.write(name, text);
    // Status OLD needs an existing file, which is why the text is written first. The listing is
    // opened with REPLACE and thus starts empty.
    ASSERT_EQ(unit_open(IN, name, "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
    ASSERT_EQ(unit_open(LST, "listing.lst", "FORMATTED", "SEQUENTIAL", "REPLACE", "WRITE"), 0);
  }
  std::vector<std::string> listing() {
    // The listing is still open here; without the flush, lines still held in a buffer could be
    // missing from the file read back.
    unit_flush(LST);
    return test::split_lines(dir.read("listing.lst"));
  }
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    // Message numbers run from 1 to msg_count(), both included.
    for (int k = 1; k <= sim_messages().sim_errors.msg_count(); ++k) out.push_back(sim_messages().sim_errors.text(k));
    return out;
  }
  test::TempDir dir;
  test::ScreenCapture screen;
};

// Reads every data line of the input with the given reader.
template <class Reader>
std::vector<std::string> read_all(Reader rd, int iout) {
  std::vector<std::string> out;
  std::string line;
  int ierr = 0;
  for (;;) {
    rd(IN, iout, line, ierr);
    // Tested before the line is stored, because at the end of the file the readers hand back a
    // blank line that is not data.
    if (ierr != 0) break;
    // Trimming removes the spare blank of u9rdcom and the padding of u8rdcom, so one helper serves
    // both.
    out.push_back(rtrim(line));
  }
  return out;
}

// The lines with leading commas are where the two readers differ. The last line has no line end,
// to show that it is still delivered as data.
const char* kMixed =
    "# hash comment\n"
    "\n"
    "   ! bang comment\n"
    "// slashes\n"
    "\t\t\n"
    "  data one\n"
    ",# comma then hash\n"
    ",,,\n"
    "\t  \tdata\ttwo, x\n"
    "/ single slash is data\n"
    "last line without newline";

TEST_F(InputOutputTest, U9rdcomSkipsCommentsBlanksTabsAndCommas) {
  open_input(kMixed);
  const auto lines = read_all(u9rdcom, LST);
  // Leading blanks, tabs and commas are stripped before a line is judged. So ",# comma then hash"
  // becomes a comment and ",,," becomes empty, while the tab and comma inside "data\ttwo, x" stay.
  // A comment needs two slashes; one is data.
  const std::vector<std::string> want = {"data one", "data\ttwo, x", "/ single slash is data",
                                         "last line without newline"};
  EXPECT_EQ(lines, want);
  // Comments are echoed once each, with one leading blank; blank and separator-only lines are not.
  const std::vector<std::string> echo = {" # hash comment", " ! bang comment", " // slashes", " # comma then hash"};
  EXPECT_EQ(listing(), echo);
}

TEST_F(InputOutputTest, U8rdcomKeepsCommaLinesAsData) {
  open_input(kMixed);
  const auto lines = read_all(u8rdcom, LST);
  // Only blanks and tabs are stripped from the left here, so a line that starts with a comma is
  // data even when a hash follows.
  const std::vector<std::string> want = {"data one",     ",# comma then hash",     ",,,",
                                         "data\ttwo, x", "/ single slash is data", "last line without newline"};
  EXPECT_EQ(lines, want);
  // A line of tabs becomes blank after left adjustment and counts as a comment.
  const std::vector<std::string> echo = {" # hash comment", " ! bang comment", " // slashes", " "};
  EXPECT_EQ(listing(), echo);
}

TEST_F(InputOutputTest, ReadersKeepTheSpareBlankAndReportEndOfFileAgain) {
  open_input("abc\n");
  std::string line;
  // Starts at 9 so that the 0 checked below must have been set by the reader.
  int ierr = 9;
  u9rdcom(IN, 0, line, ierr);
  EXPECT_EQ(ierr, 0);
  // The one blank after the text is the spare last character that the word parser needs.
  EXPECT_EQ(line, "abc ");
  for (int k = 0; k < 2; ++k) {
    u9rdcom(IN, 0, line, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(line, " ");
  }
  std::string fixed;
  u8rdcom(IN, 0, fixed, ierr);
  EXPECT_EQ(ierr, -1);
  // An empty string passed in comes back with 300 characters, the least length u8rdcom gives a
  // line.
  EXPECT_EQ(fixed, std::string(300, ' '));
  // A caller's longer fixed line keeps its length.
  unit_backspace(IN);
  // The filling of z shows that the whole line is overwritten: 5000 blanks come back, with no old
  // character left.
  fixed.assign(5000, 'z');
  u8rdcom(IN, 0, fixed, ierr);
  EXPECT_EQ(fixed, std::string(5000, ' '));
}

TEST_F(InputOutputTest, FixedLinesArePaddedToTheirLength) {
  open_input("\t  abc, d\n");
  std::string line(5000, 'z');
  int ierr = 0;
  u8rdcom(IN, 0, line, ierr);
  EXPECT_EQ(ierr, 0);
  // Six characters of text and 4994 blanks keep the caller's length of 5000; the leading tab and
  // blanks are gone.
  EXPECT_EQ(line, "abc, d" + std::string(4994, ' '));
}

TEST_F(InputOutputTest, LongLinesAreNeverCut) {
  const std::string big(6000, 'x');
  // 6000 characters exceed both the 300 and the 5000 used above, so a fixed buffer of those sizes
  // would show as lost text. The carriage return must not reach the line either.
  open_input("  " + big + " 7\r\n");
  std::string line;
  int ierr = 0;
  u9rdcom(IN, 0, line, ierr);
  EXPECT_EQ(line, big + " 7 ");
  // Steps back over the record just read, so that the other reader gets the same line.
  unit_backspace(IN);
  u8rdcom(IN, 0, line, ierr);
  EXPECT_EQ(rtrim(line), big + " 7");
  EXPECT_EQ(line.back(), ' ');
}

TEST_F(InputOutputTest, ReadLineWholeRecordWithoutBlank) {
  open_input("  a b  \nz");
  std::string line;
  int ierr = 0;
  read_line(IN, line, ierr);
  // Unlike the other two readers, read_line strips nothing, adds no spare blank and treats every
  // record as data.
  EXPECT_EQ(line, "  a b  ");
  read_line(IN, line, ierr);
  EXPECT_EQ(line, "z");
  read_line(IN, line, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST_F(InputOutputTest, ReadLineErrorsStopTheRun) {
  std::string line;
  int ierr = 0;
  try {
    // Unit 1777 was not opened; the message is stored before the run stops with status 2.
    read_line(1777, line, ierr);
    FAIL();
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 2);
  }
  EXPECT_EQ(errors(), std::vector<std::string>{"Error in read_line: File 1777 is not open."});
}

struct WordCase {
  std::string line;
  std::vector<std::string> words;
};

class WordSplitTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordSplitTest, SplitsLikeTheWordParser) {
  const auto& c = GetParam();
  // Starts at -1 so that even a count of 0 for an empty line has to be written by the call.
  int n = -1;
  std::vector<std::string> w;
  io_split_words(c.line, n, w);
  EXPECT_EQ(w, c.words);
  EXPECT_EQ(n, static_cast<int>(c.words.size()));
}

// Blanks, tabs and commas separate words, and a run of them counts once. A quote opens a quoted
// word only at the start of a word, so he"llo" keeps its quotes. A missing closing quote takes the
// rest of the line without trailing blanks, and an empty pair of quotes yields no word.
INSTANTIATE_TEST_SUITE_P(Words, WordSplitTest,
                         ::testing::Values(WordCase{"a b\tc,d ", {"a", "b", "c", "d"}}, WordCase{"1,2 ", {"1", "2"}},
                                           WordCase{"x 'sub dir/g, h.txt' y ", {"x", "sub dir/g, h.txt", "y"}},
                                           WordCase{"x 'no closing quote  ", {"x", "no closing quote"}},
                                           WordCase{"a '' b ", {"a", "b"}}, WordCase{"  ,, ", {}}, WordCase{"", {}},
                                           WordCase{"he\"llo\" there ", {"he\"llo\"", "there"}},
                                           // The last character is the spare blank, never part of a word.
                                           WordCase{"abc def", {"abc", "de"}}));

TEST(InputOutputWords, PositionsAndModes) {
  std::string line = "  begin Options 'a b' ";
  int pos = 1, ws = 0, we = 0, iv = 0;
  double rv = 0;
  // "begin" fills columns 3 to 7, and pos moves past the blank in column 8 to 9. WORD_UPPER
  // changes the word inside the line itself, so the caller's string is modified.
  io_read_word(line, pos, ws, we, WORD_UPPER, iv, rv, 0, 0);
  EXPECT_EQ(ws, 3);
  EXPECT_EQ(we, 7);
  EXPECT_EQ(pos, 9);
  EXPECT_EQ(line.substr(0, 8), "  BEGIN ");
  io_read_word(line, pos, ws, we, WORD_TEXT, iv, rv, 0, 0);
  // ws and we are 1-based and inclusive, so the substring starts at ws - 1 and has we - ws + 1
  // characters.
  EXPECT_EQ(line.substr(ws - 1, we - ws + 1), "Options");
  io_read_word(line, pos, ws, we, WORD_TEXT, iv, rv, 0, 0);
  EXPECT_EQ(line.substr(ws - 1, we - ws + 1), "a b");
  // For a quoted word ws and we leave out the quotes: the text lies in 18 to 20, the closing quote
  // in 21, and pos goes on to 22.
  EXPECT_EQ(pos, 22);
  // No word left: the empty result designates the last (blank) character.
  io_read_word(line, pos, ws, we, WORD_INTEGER, iv, rv, 0, 0);
  EXPECT_EQ(ws, static_cast<int>(line.size()));
  EXPECT_EQ(we, ws);
  // A missing word reads as the integer 0 without an error, so callers can't tell it from a
  // written 0 by the value alone.
  EXPECT_EQ(iv, 0);
  // A position outside the line leaves it unchanged.
  pos = 0;
  io_read_word(line, pos, ws, we, WORD_TEXT, iv, rv, 0, 0);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(ws, static_cast<int>(line.size()));
}

// One word and what both numeric modes make of it; ival and rval count only where the matching
// flag is true.
struct NumberCase {
  std::string word;
  bool int_ok;
  int ival;
  bool real_ok;
  double rval;
};

class NumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, StrictConversion) {
  const auto& c = GetParam();
  for (int mode : {WORD_INTEGER, WORD_REAL}) {
    std::string line = c.word + " ";
    int pos = 1, ws = 0, we = 0, iv = -5;
    double rv = -5;
    // With -1 as the listing unit a failed conversion does not stop the run. It is marked by an E
    // written over the spare blank at the end of the line.
    io_read_word(line, pos, ws, we, mode, iv, rv, -1, 0);
    const bool ok = line.back() != 'E';
    if (mode == WORD_INTEGER) {
      EXPECT_EQ(ok, c.int_ok) << c.word;
      // The value starts at -5, so the expected 0 shows that a failed conversion resets it.
      EXPECT_EQ(iv, c.int_ok ? c.ival : 0) << c.word;
    } else {
      EXPECT_EQ(ok, c.real_ok) << c.word;
      EXPECT_DOUBLE_EQ(rv, c.real_ok ? c.rval : 0.0) << c.word;
    }
  }
}

// Integers take a sign and digits only and must fit 32 bits: 2147483647 passes, 2147483648 is read
// as a real but not as an integer. Reals take E or D exponents, yet 1.0+5 without a letter is
// refused, as are inf, nan, hexadecimal and overflowing values. A word of 30 characters still
// converts as a real; 31 characters are too many.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberTest,
    ::testing::Values(NumberCase{"42", true, 42, true, 42.0}, NumberCase{"-7", true, -7, true, -7.0},
                      NumberCase{"+3", true, 3, true, 3.0}, NumberCase{"1.5", false, 0, true, 1.5},
                      NumberCase{"1e-5", false, 0, true, 1e-5}, NumberCase{"1.0d0", false, 0, true, 1.0},
                      NumberCase{"2.5E+3", false, 0, true, 2500.0}, NumberCase{"1.D-2", false, 0, true, 0.01},
                      NumberCase{".5", false, 0, true, 0.5}, NumberCase{"-5.", false, 0, true, -5.0},
                      NumberCase{"'  12 '", true, 12, true, 12.0},
                      NumberCase{"2147483647", true, 2147483647, true, 2147483647.0},
                      NumberCase{"2147483648", false, 0, true, 2147483648.0}, NumberCase{"inf", false, 0, false, 0},
                      NumberCase{"nan", false, 0, false, 0}, NumberCase{"0x10", false, 0, false, 0},
                      NumberCase{"1e", false, 0, false, 0}, NumberCase{".", false, 0, false, 0},
                      NumberCase{"-", false, 0, false, 0}, NumberCase{"1.0+5", false, 0, false, 0},
                      NumberCase{"12abc", false, 0, false, 0}, NumberCase{"1e999", false, 0, false, 0},
                      NumberCase{"'1 2'", false, 0, false, 0}, NumberCase{"1.5.2", false, 0, false, 0},
                      NumberCase{std::string(30, '1'), false, 0, true, 111111111111111111111111111111.0},
                      NumberCase{std::string(31, '1'), false, 0, false, 0}));

TEST_F(InputOutputTest, RealReadAsIntegerStopsWithConversionMessages) {
  open_input("x\n");
  std::string line = "  1.5 2 ";
  int pos = 1, ws = 0, we = 0, iv = 0;
  double rv = 0;
  try {
    // With a listing unit given, the error is reported in three places: in capitals in the listing
    // after an empty line, in mixed case in the error store, and as the file name in the unit
    // errors.
    io_read_word(line, pos, ws, we, WORD_INTEGER, iv, rv, LST, IN);
    FAIL() << "the run must stop";
  } catch (const StopRun& s) {
    EXPECT_EQ(s.status(), 2);
  }
  const std::vector<std::string> lst = {
      "", " FILE UNIT 1001 : ERROR CONVERTING \"1.5\" TO AN INTEGER IN LINE:", "   1.5 2"};
  EXPECT_EQ(listing(), lst);
  const std::vector<std::string> want = {"File unit 1001: Error converting \"1.5\" to an integer in following line:",
                                         "  1.5 2"};
  EXPECT_EQ(errors(), want);
  EXPECT_EQ(sim_messages().sim_unit_errors.text(1), "ERROR OCCURRED WHILE READING FILE 'input.txt'");
}

TEST_F(InputOutputTest, KeyboardRealConversionMessage) {
  open_input("x\n");
  std::string line = "abc ";
  int pos = 1, ws = 0, we = 0, iv = 0;
  double rv = 0;
  // Input unit 0 changes the wording from a file unit to the keyboard.
  EXPECT_THROW(io_read_word(line, pos, ws, we, WORD_REAL, iv, rv, LST, 0), StopRun);
  EXPECT_EQ(listing().at(1), " KEYBOARD INPUT : ERROR CONVERTING \"abc\" TO A REAL NUMBER IN LINE:");
  EXPECT_EQ(errors().at(0), "Keyboard input: Error converting \"abc\" to a real number in following line:");
}

TEST(InputOutputText, SameWordUpperLowerBasename) {
  EXPECT_TRUE(io_same_word("options", "OPTIONS   "));
  EXPECT_FALSE(io_same_word("option", "OPTIONS"));
  // The words differ in character 201, which is past the part that is compared, so they count as
  // the same.
  EXPECT_TRUE(io_same_word(std::string(200, 'a') + "x", std::string(200, 'A') + "y"));
  std::string s = "aZ-9_q";
  io_make_upper(s);
  EXPECT_EQ(s, "AZ-9_Q");
  io_make_lower(s);
  EXPECT_EQ(s, "az-9_q");
  // Both kinds of slash separate folders. Trailing separators and blanks are dropped first, so
  // "a/b/" gives b and a path of slashes alone gives an empty name.
  const std::vector<std::pair<std::string, std::string>> paths = {{"dir/sub/model.dis  ", "model.dis"},
                                                                  {"dir\\sub\\f.txt", "f.txt"},
                                                                  {"a/b/", "b"},
                                                                  {"plain", "plain"},
                                                                  {"///", ""},
                                                                  {"c:\\x/y\\z", "z"}};
  for (const auto& [p, want] : paths) {
    // Old content must be replaced even when the result is empty.
    std::string name = "junk";
    io_file_basename(p, name);
    EXPECT_EQ(name, want) << p;
  }
}

TEST(InputOutputText, IntOrName) {
  std::string line = "12 well-a 3.5 " + std::string(45, 'b') + " ";
  int pos = 1, ws = 0, we = 0, v = 0;
  std::string name = "x";
  // An integer sets the number and empties the name. Anything else, 3.5 included, sets the number
  // to -9 and gives the name in upper case, cut to 40 characters. A missing word also gives -9,
  // with an empty name.
  io_read_int_or_name(line, pos, ws, we, v, name);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(name, "");
  io_read_int_or_name(line, pos, ws, we, v, name);
  EXPECT_EQ(v, -9);
  EXPECT_EQ(name, "WELL-A");
  io_read_int_or_name(line, pos, ws, we, v, name);
  EXPECT_EQ(v, -9);
  EXPECT_EQ(name, "3.5");
  io_read_int_or_name(line, pos, ws, we, v, name);
  EXPECT_EQ(name, std::string(40, 'B'));
  io_read_int_or_name(line, pos, ws, we, v, name);
  EXPECT_EQ(v, -9);
  EXPECT_EQ(name, "");
  // The line itself is not changed (mode 0).
  EXPECT_EQ(line.substr(3, 6), "well-a");
}

TEST_F(InputOutputTest, AuxNamesAreCountedEchoedAndCut) {
  open_input("x\n");
  std::string line = "AUXILIARY conc, temp " + std::string(20, 'q') + " ";
  // AUXILIARY fills columns 1 to 9, so position 10 makes the parser start behind the keyword.
  int pos = 10, ws = 0, we = 0, naux = 0;
  std::vector<std::string> aux;
  io_read_aux_names(naux, IN, LST, pos, ws, we, aux, line, "  WEL-1 ");
  EXPECT_EQ(naux, 3);
  // Names are turned to upper case and cut to 16 characters; the 20 letters q become 16 and cause
  // the one warning.
  const std::vector<std::string> want = {"CONC", "TEMP", std::string(16, 'Q')};
  EXPECT_EQ(aux, want);
  const std::vector<std::string> lst = {"    AUXILIARY WEL-1 VARIABLE: CONC", "    AUXILIARY WEL-1 VARIABLE: TEMP",
                                        "    AUXILIARY WEL-1 VARIABLE: " + std::string(16, 'Q')};
  EXPECT_EQ(listing(), lst);
  ASSERT_EQ(sim_count_warnings(), 1);
  EXPECT_NE(sim_messages().sim_warnings.text(1).find("'input.txt'"), std::string::npos);
  // A second AUXILIARY line stops the run.
  pos = 10;
  // naux is still 3 from the first call, and a count above zero on entry is what marks the line as
  // a repeat.
  EXPECT_THROW(io_read_aux_names(naux, IN, LST, pos, ws, we, aux, line, "WEL-1"), StopRun);
  EXPECT_EQ(errors().at(0),
            "Auxiliary variables already specified. Auxiliary variables must be specified on one line in the "
            "options block.");
}

TEST_F(InputOutputTest, WordFromTwoUnits) {
  open_input("");
  dir.write("second.txt", "# c\n  second Line\n");
  ASSERT_EQ(unit_open(1002, "second.txt", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  std::string line;
  int pos = 0, ws = 0, we = 0;
  // IN is open but empty, so the line can only come from unit 1002. Its comment is skipped, and
  // just the first word is turned to upper case.
  io_read_word_two_units(1002, IN, 0, line, pos, ws, we);
  EXPECT_EQ(line.substr(ws - 1, we - ws + 1), "SECOND");
  EXPECT_EQ(rtrim(line), "SECOND Line");
}

TEST_F(InputOutputTest, NonRegularInputFileIsRefused) {
  std::filesystem::create_directories(dir.path() / "adir");
  // A folder and a device both exist under their names, so the refusal rests on the kind of file
  // and not on a missing one.
  EXPECT_NE(unit_open(1003, "adir", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
  EXPECT_NE(unit_open(1004, "/dev/null", "FORMATTED", "SEQUENTIAL", "OLD", "READ"), 0);
}

// Real numbers convert to the correctly rounded double of their text, whatever the notation:
// the same value strtod gives for it (with E for D), subnormals and the largest values
// included; texts outside the grammar or beyond the range of a double are refused.
TEST(InputOutputNumbers, RealsConvertToTheCorrectlyRoundedValue) {
  const char* accepted[] = {"0.1",
                            "+2.5",
                            "-.5e-3",
                            "5.",
                            "1.0D3",
                            "7d-2",
                            "3E+08",
                            "123456789012345678901234567890",
                            "0.30000000000000004",
                            "2.2250738585072011e-308",
                            "4.9406564584124654e-324",
                            "1e-320",
                            "1.7976931348623157e308",
                            "-0",
                            "  42  "};
  for (const char* t : accepted) {
    std::string text = t;
    // strtod does not know the D exponent, so the copy used for the expected value gets an e; the
    // function under test receives the original text.
    for (char& c : text)
      if (c == 'D' || c == 'd') c = 'e';
    double v = -1.0;
    EXPECT_TRUE(io_convert_real(t, v)) << t;
    const double want = std::strtod(text.c_str(), nullptr);
    // Comparing the bytes asks for the very same double and tells -0 from 0, which == would treat
    // as equal.
    EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0) << t;
  }
  for (const char* t : {"1e400", "-1e309", ".", "1e", "e5", "1.5.2", "0x10", "inf", "nan", "1,5", "", "   "}) {
    double v = -1.0;
    EXPECT_FALSE(io_convert_real(t, v)) << t;
  }
  // No word is no integer either (the word parser reads a missing word as 0 on its own).
  for (const char* t : {"", "   "}) {
    int n = -1;
    EXPECT_FALSE(io_convert_integer(t, n)) << "'" << t << "'";
  }
}

}  // namespace
}  // namespace qv
