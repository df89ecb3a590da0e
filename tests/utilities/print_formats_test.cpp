/*
 * Checks, character by character, the text the print-format functions lay out, and the messages
 * with which a bad PRINT_FORMAT specification stops the run. A specification goes through
 * io_read_print_format into a PrintLayout, which the row and array writers turn into lines; other
 * tests build the layout from a print code or a builder. Returned strings are compared directly,
 * while output written to unit LST is read back through listing(). Many expected general-format
 * fields come from fmt_g itself, so those cases test placement rather than digits.
 */
#include "utilities/print_formats.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fixture.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/stop_run.hpp"
#include "utilities/unit_table.hpp"

namespace qv {
namespace {

class PrintFormatsTest : public test::InputFixture {
 protected:
  void SetUp() override {
    test::InputFixture::SetUp();
    in_ = open_input("oc.txt", "PRINT_FORMAT\n");
  }
  // Reads a specification that must stop the run; returns the exit status.
  int read_failing(const std::string& spec, char letter) {
    // The layout, the counts and the by-value letter are scratch: a failing read is judged by its
    // exit status and its messages.
    PrintLayout layout;
    int columns = 0, width = 0;
    return stop_status([&] { io_read_print_format(spec, layout, letter, columns, width, in_); });
  }
  int in_ = 0;  // the input file named in error reports
};

// s must not be longer than w: the difference is unsigned, so 17 characters with w = 16 would ask
// for a huge string.
std::string pad(const std::string& s, std::size_t w) {
  return s + std::string(w - s.size(), ' ');
}

// n fields of the default layout, each a blank and G(11, 4) of v.
std::string general_fields(double v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " " + fmt_g(v, 11, 4);
  return s;
}

TEST_F(PrintFormatsTest, ReadsSpecifications) {
  struct Case {
    const char* spec;
    char letter_in;
    char letter_out;
    PrintNotation notation;
    int n, w, d;
  };
  // With 'I' as the incoming letter, COLUMNS and WIDTH are enough; the other letters here come
  // with DIGITS as well. Without a format word the letter comes back unchanged, and of two words
  // the last counts, so FIXED GENERAL gives 'G'. Commas, tabs, quotes and letter case make no
  // difference.
  const Case cases[] = {
      {"COLUMNS 10 WIDTH 11 DIGITS 4 GENERAL", 'G', 'G', PrintNotation::general, 10, 11, 4},
      {"columns 5 width 8 digits 2 fixed", 'G', 'F', PrintNotation::fixed, 5, 8, 2},
      {"COLUMNS 6 WIDTH 5", 'I', 'I', PrintNotation::integer, 6, 5, 0},
      {"COLUMNS 6 WIDTH 5 DIGITS 2", 'E', 'E', PrintNotation::exponent, 6, 5, 2},
      {"COLUMNS 10 WIDTH 11 DIGITS 4 FIXED GENERAL", 'G', 'G', PrintNotation::general, 10, 11, 4},
      {"COLUMNS,12,WIDTH,13\tDIGITS 6 'scientific'", 'G', 'S', PrintNotation::scientific, 12, 13, 6},
      {"  COLUMNS 3 WIDTH 15 DIGITS 7 EXPONENTIAL  ", 'F', 'E', PrintNotation::exponent, 3, 15, 7},
  };
  for (const auto& c : cases) {
    PrintLayout layout;
    char letter = c.letter_in;
    int columns = 0, width = 0;
    io_read_print_format(c.spec, layout, letter, columns, width, in_);
    EXPECT_EQ(letter, c.letter_out) << c.spec;
    EXPECT_EQ(columns, c.n) << c.spec;
    EXPECT_EQ(width, c.w) << c.spec;
    EXPECT_TRUE(layout.defined) << c.spec;
    EXPECT_EQ(layout.notation, c.notation) << c.spec;
    EXPECT_EQ(layout.columns, c.n) << c.spec;
    EXPECT_EQ(layout.width, c.w) << c.spec;
    if (c.notation != PrintNotation::integer) {
      EXPECT_EQ(layout.digits, c.d) << c.spec;
    }
    EXPECT_TRUE(layout.row_numbers) << c.spec;
  }
  EXPECT_EQ(sim_count_errors(), 0);
}

TEST_F(PrintFormatsTest, SpecificationErrorsStopWithTheSystemsMessages) {
  const std::string syntax_bad = "Error setting PRINT_FORMAT. Syntax is incorrect in line:";
  const std::string syntax = "Syntax is: COLUMNS <columns> WIDTH <width> DIGITS <digits> <format>";
  struct Case {
    const char* spec;
    char letter;
    std::vector<std::string> want;
  };
  // The syntax reminder is expected for a blank line and for faults in the COLUMNS and WIDTH part.
  // Numbers that are read but out of range, and a bad DIGITS part, give just the message and the
  // line. An unknown format word is echoed in capitals.
  const std::vector<Case> cases = {
      {"   ", 'G', {"Could not build PRINT_FORMAT from line", syntax}},
      {"COLUMNS 6 WIDTH", 'G', {syntax_bad, "COLUMNS 6 WIDTH", syntax}},
      {"COLUMNS x WIDTH 5 DIGITS 2", 'G', {syntax_bad, "COLUMNS x WIDTH 5 DIGITS 2", syntax}},
      {"COLUMNS 6 WIDE 5 DIGITS 2", 'G', {syntax_bad, "COLUMNS 6 WIDE 5 DIGITS 2", syntax}},
      {"COLUMNS 6 WIDTH 5.0", 'I', {syntax_bad, "COLUMNS 6 WIDTH 5.0", syntax}},
      {"COLUMNS 6 WIDTH 5 FIXED", 'I', {syntax_bad, "COLUMNS 6 WIDTH 5 FIXED"}},
      {"COLUMNS 6 WIDTH 5 DIGITS", 'G', {syntax_bad, "COLUMNS 6 WIDTH 5 DIGITS"}},
      {"COLUMNS 6 WIDTH 5 PLACES 2", 'G', {syntax_bad, "COLUMNS 6 WIDTH 5 PLACES 2"}},
      {"COLUMNS 6 WIDTH 5 DIGITS two", 'G', {syntax_bad, "COLUMNS 6 WIDTH 5 DIGITS two"}},
      {"COLUMNS 10 WIDTH 11 DIGITS 4 round",
       'G',
       {"Error in format specification. Unrecognized option: ROUND",
        "Valid values are EXPONENTIAL, FIXED, GENERAL, or SCIENTIFIC."}},
      {"COLUMNS 6 WIDTH 5 ROUND",
       'I',
       {"Error in format specification. Unrecognized option: ROUND",
        "Valid values are EXPONENTIAL, FIXED, GENERAL, or SCIENTIFIC."}},
      // A row cannot be laid out without a value per line or a field.
      {"COLUMNS 0 WIDTH 11 DIGITS 4", 'G', {syntax_bad, "COLUMNS 0 WIDTH 11 DIGITS 4"}},
      {"COLUMNS 10 WIDTH -1", 'I', {syntax_bad, "COLUMNS 10 WIDTH -1"}},
      {"COLUMNS 10 WIDTH 11 DIGITS -2", 'G', {syntax_bad, "COLUMNS 10 WIDTH 11 DIGITS -2"}},
  };
  for (const auto& c : cases) {
    // Messages of the previous case would otherwise remain and spoil the exact comparisons. The
    // file is opened after the reset, so that in_ belongs to the fresh state.
    run_state_reset();
    in_ = open_input("oc.txt", "PRINT_FORMAT\n");
    EXPECT_EQ(read_failing(c.spec, c.letter), 2) << c.spec;
    EXPECT_EQ(errors(), c.want) << c.spec;
    EXPECT_EQ(unit_errors(), std::vector<std::string>{read_error_of("oc.txt")}) << c.spec;
  }
}

TEST_F(PrintFormatsTest, GeneralRowOfTwentyFiveValuesTakesThreeLines) {
  PrintLayout layout;
  char letter = 'G';
  int columns = 0, width = 0;
  io_read_print_format("COLUMNS 10 WIDTH 11 DIGITS 4 GENERAL", layout, letter, columns, width, in_);
  std::vector<double> v(25);
  for (int i = 0; i < 25; ++i) v[i] = (i + 1) * 1.5;
  const auto lines = io_layout_row_lines(layout, 7, v);
  ASSERT_EQ(lines.size(), 3u);
  // The row number takes four characters and two blanks follow, so the first field has no
  // separator of its own. A continuation line has five blanks, and the separator before its first
  // field makes the sixth. Either way the field begins in column 7.
  std::string first = "   7  " + fmt_g(v[0], 11, 4);
  for (int i = 1; i < 10; ++i) first += " " + fmt_g(v[i], 11, 4);
  std::string second = "     ", third = "     ";
  for (int i = 10; i < 20; ++i) second += " " + fmt_g(v[i], 11, 4);
  for (int i = 20; i < 25; ++i) third += " " + fmt_g(v[i], 11, 4);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], second);
  EXPECT_EQ(lines[2], third);
  // Six characters before the field and its own 11 make 17. The four blanks after 1.500 are part
  // of the field: G format keeps them free for an exponent.
  EXPECT_EQ(lines[0].substr(0, 17), "   7    1.500    ");
}

TEST_F(PrintFormatsTest, RowLayouts) {
  struct Case {
    const char* what;
    PrintLayout layout;
    int row;
    std::vector<double> values;
    std::vector<std::string> want;
  };
  // A number that does not fit becomes asterisks: at width 1 both 10 and -1 print as *, and row
  // 1000 prints as ***. In the scientific case 12345 lies exactly between 1.234E+04 and 1.235E+04
  // and must round up; two columns send its third value to a second line. Seven values with code
  // 21 fill one line exactly, and an empty row still prints its number.
  const std::vector<Case> cases = {
      {"integer with row numbers", int_print_code_layout(5), 2, {1, -2, 30}, {"   2      1    -2    30"}},
      {"integer code 1: one column per value", int_print_code_layout(1), 1, {3, 10, -1, 7}, {"   1  3 * * 7"}},
      {"integer code 12 prints as code 0", int_print_code_layout(12), 1, {5}, {"   1            5"}},
      {"fixed code 7", real_print_code_layout(7), 4, {12.3, 0.4}, {"   4    12.    0."}},
      {"general without row numbers, three lines",
       real_print_code_layout(0, false),
       1,
       std::vector<double>(23, 1.0),
       {"      " + fmt_g(1.0, 11, 4) + general_fields(1.0, 9), "     " + general_fields(1.0, 10),
        "     " + general_fields(1.0, 3)}},
      {"fixed without row numbers", real_print_code_layout(9, false), 1, {1.0}, {"       1.00"}},
      {"row ending at the end of a line: no empty continuation",
       real_print_code_layout(21),
       1,
       std::vector<double>(7, 0.0),
       {"   1    0.0       0.0       0.0       0.0       0.0       0.0       0.0    "}},
      {"row number above 999", real_print_code_layout(3), 1000, {1.0}, {" ***      1.0"}},
      {"scientific",
       [] {
         PrintLayout l;
         io_build_real_format(2, 10, 3, 'S', l);
         return l;
       }(),
       1,
       {12345.0, -0.5, 2.0},
       {"   1   1.235E+04 -5.000E-01", "       2.000E+00"}},
      {"no values", real_print_code_layout(0), 3, {}, {"   3  "}},
  };
  for (const auto& c : cases) EXPECT_EQ(io_layout_row_lines(c.layout, c.row, c.values), c.want) << c.what;
  // The first field of every line begins in column 7.
  for (auto layout : {int_print_code_layout(6), real_print_code_layout(2), real_print_code_layout(13)}) {
    // Two columns for three values force a continuation line, so both kinds of line are checked.
    // The loop variable is a copy and may be changed.
    layout.columns = 2;
    const std::vector<double> v = {1, 2, 3};
    for (const auto& l : io_layout_row_lines(layout, 1, v)) EXPECT_EQ(l.substr(5, 1), " ") << l;
    layout.row_numbers = false;
    for (const auto& l : io_layout_row_lines(layout, 1, v)) EXPECT_EQ(l.substr(0, 6), "      ") << l;
  }
  EXPECT_TRUE(io_layout_row_lines(real_print_code_layout(-1), 1, std::vector<double>{1.0}).empty());
  const std::vector<int> ints = {7, 123456};
  EXPECT_EQ(io_layout_row_lines(int_print_code_layout(5), 1, ints), (std::vector<std::string>{"   1      7 *****"}));
}

TEST_F(PrintFormatsTest, ColumnHeading) {
  // The arguments are the first and last column number, the indent, the labels per line, the label
  // width and the unit. A heading is a blank line, the label lines and a line of dots as long as
  // the longest label line: the third call gives 4 + 2 x 3 = 10 dots.
  io_write_column_heading(1, 12, 0, 12, 12, LST);
  io_write_column_heading(12345, 12345, 0, 10, 5, LST);
  io_write_column_heading(1, 5, 4, 2, 3, LST);
  io_write_column_heading(1, 200, 0, 100, 11, LST);  // 1100 characters: dots only
  const auto l = listing();
  ASSERT_EQ(l.size(), 3u + 3u + 5u + 2u);
  EXPECT_EQ(l[0], " ");
  ASSERT_EQ(l[1].size(), 145u);
  EXPECT_EQ(l[1].substr(119, 2), "10");  // the label 10 ends at buffer position 120
  // The leading blank shifts the labels by one, so label k ends at index 12k: 1 at index 12, and
  // 12 at 144, the last character.
  EXPECT_EQ(l[1].substr(11, 2), " 1");
  EXPECT_EQ(l[1].substr(142, 3), " 12");
  EXPECT_EQ(l[2], " " + std::string(144, '.'));
  EXPECT_EQ(l[4], "  X345");
  EXPECT_EQ(l[5], " " + std::string(5, '.'));
  EXPECT_EQ(l[7], "       1  2");
  EXPECT_EQ(l[8], "       3  4");
  EXPECT_EQ(l[9], "       5");
  EXPECT_EQ(l[10], " " + std::string(10, '.'));
  EXPECT_EQ(l[11], " ");
  // 100 labels of width 11 exceed the longest line, so the labels are dropped and the dots stop at
  // 1000.
  EXPECT_EQ(l[12], " " + std::string(1000, '.'));
  io_write_column_heading(1, 5, 0, 5, 3, 0);  // unit 0: nothing
  EXPECT_EQ(listing().size(), 13u);
}

TEST_F(PrintFormatsTest, LayerArray) {
  PrintLayout layout;
  io_build_fixed_format(2, 6, 2, layout);
  const std::vector<double> v = {1, 2, 3, 4, 5, 6};  // 3 columns, 2 rows
  // The layer argument picks the title: 1 gives the layer form, -1 the cross-section form and 0 no
  // title, only column numbers and rows. The fourth call names unit 0 and must add nothing.
  io_write_layer_array(3, 2, 4, 12, 1, LST, v, "HEAD  ", layout, 2, 6, 'F');
  io_write_layer_array(3, 1, 4, 12, -1, LST, v, "CONC", layout, 2, 6, 'G');
  io_write_layer_array(3, 1, 4, 12, 0, LST, v, "X", layout, 2, 6, 'G');
  io_write_layer_array(3, 1, 4, 12, 1, 0, v, "X", layout, 2, 6, 'G');
  // A column takes 7 characters, the width 6 and a separator. The first heading is also indented
  // by three, hence 3 + 2 x 7 = 17 dots against 14 in the others. Three columns at two to a line
  // make labels and rows wrap, and row 2 takes the values 4 to 6 that follow row 1 in v.
  const std::vector<std::string> want = {
      "1",
      "  HEAD IN LAYER   1 AT END OF TIME STEP   4 IN STRESS PERIOD   12",
      "  " + std::string(75, '-'),
      " ",
      "          1      2",
      "          3",
      " " + std::string(17, '.'),
      "   1    1.00   2.00",
      "        3.00",
      "   2    4.00   5.00",
      "        6.00",
      "1",
      " CONC FOR CROSS SECTION AT END OF TIME STEP  4 IN STRESS PERIOD   12",
      " " + std::string(79, '-'),
      " ",
      "       1      2",
      "       3",
      " " + std::string(14, '.'),
      "   1    1.00   2.00",
      "        3.00",
      " ",
      "       1      2",
      "       3",
      " " + std::string(14, '.'),
      "   1    1.00   2.00",
      "        3.00",
  };
  EXPECT_EQ(listing(), want);
}

TEST_F(PrintFormatsTest, LayerArrayWithTooFewValuesStops) {
  PrintLayout layout;
  io_build_fixed_format(2, 6, 2, layout);
  const std::vector<double> v = {1, 2, 3};
  // 3 columns by 2 rows need six values and v holds three, so the size must be checked before the
  // rows are printed.
  EXPECT_EQ(stop_status([&] { io_write_layer_array(3, 2, 1, 1, 1, LST, v, "HEAD", layout, 2, 6, 'F'); }), 2);
  EXPECT_EQ(errors(), std::vector<std::string>{"Program error printing array HEAD: fewer values than NCOL x NROW."});
}

TEST_F(PrintFormatsTest, FormatValueCells) {
  struct Case {
    const char* what;
    int width, kind;
    const char* text;
    int ivalue;
    double rvalue;
    int alignment;
    const char* want;
  };
  // A real without a layout keeps a place for the sign, so 2.5 begins with a blank where -2.5 has
  // its minus, and centring acts as left. For an integer the odd blank goes right: 42 in width 5
  // has three spare places, one before and two after. An integer that is too long turns into
  // asterisks, but text is cut to its first characters, even when aligned right.
  const Case cases[] = {
      {"real -2.5 left", 15, CELL_REAL, "", 0, -2.5, ALIGN_LEFT, "-2.5000000     "},
      {"real 2.5 left", 15, CELL_REAL, "", 0, 2.5, ALIGN_LEFT, " 2.5000000     "},
      {"real 2.5 centre as left", 15, CELL_REAL, "", 0, 2.5, ALIGN_CENTER, " 2.5000000     "},
      {"real 1.0 centre", 15, CELL_REAL, "", 0, 1.0, ALIGN_CENTER, " 1.0000000     "},
      {"real 1.0 right", 15, CELL_REAL, "", 0, 1.0, ALIGN_RIGHT, "      1.0000000"},
      {"real exponent form left", 15, CELL_REAL, "", 0, 123456789.0, ALIGN_LEFT, " 1.23456789E+08"},
      {"real negative exponent form", 15, CELL_REAL, "", 0, -123456789.0, ALIGN_LEFT, "-1.23456789E+08"},
      {"real zero left", 10, CELL_REAL, "", 0, 0.0, ALIGN_LEFT, " 0.00     "},
      {"integer 42 centre", 6, CELL_INTEGER, "", 42, 0, ALIGN_CENTER, "  42  "},
      {"integer 42 right", 6, CELL_INTEGER, "", 42, 0, ALIGN_RIGHT, "    42"},
      {"integer 42 left", 6, CELL_INTEGER, "", 42, 0, ALIGN_LEFT, "42    "},
      {"integer odd surplus goes right", 5, CELL_INTEGER, "", 42, 0, ALIGN_CENTER, " 42  "},
      {"integer overflow", 3, CELL_INTEGER, "", 4200, 0, ALIGN_RIGHT, "***"},
      {"upper text centre", 5, CELL_UCTEXT, "abc", 0, 0, ALIGN_CENTER, " ABC "},
      {"text keeps case, left-adjusted", 6, CELL_TEXT, "  abc", 0, 0, ALIGN_LEFT, "abc   "},
      {"text cut to the width", 4, CELL_TEXT, "abcdef", 0, 0, ALIGN_RIGHT, "abcd"},
      {"text right", 6, CELL_TEXT, "ab", 0, 0, ALIGN_RIGHT, "    ab"},
      {"unknown alignment is right", 6, CELL_TEXT, "ab", 0, 0, 7, "    ab"},
  };
  for (const auto& c : cases) {
    std::string line;
    int pos = 1;
    io_format_value(line, pos, c.width, c.kind, c.text, c.ivalue, c.rvalue, nullptr, c.alignment);
    EXPECT_EQ(line, c.want) << c.what;
    // Positions count from 1, and pos is left just after the cell, ready for the next one.
    EXPECT_EQ(pos, c.width + 1) << c.what;
  }
}

TEST_F(PrintFormatsTest, FormatValueIntoALineWithSeparatorsAndLayout) {
  std::string line(12, 'x');
  int pos = 3;
  // The cell covers positions 3 to 6 and the comma position 7, so pos becomes 3 + 4 + 1 = 8.
  // Position 8 is blanked too, yet the next cell starts on it.
  io_format_value(line, pos, 4, CELL_INTEGER, "", 7, 0, nullptr, ALIGN_RIGHT, ",");
  EXPECT_EQ(line, "xx   7, xxxx");
  EXPECT_EQ(pos, 8);
  PrintLayout fixed;
  io_build_fixed_format(1, 6, 1, fixed);
  // With one decimal the tie 2.25 rounds up to 2.3. Its three characters leave five blanks in a
  // cell of 8, two before and three after, and the cell ends at position 15.
  io_format_value(line, pos, 8, CELL_REAL, "", 0, 2.25, &fixed, ALIGN_CENTER);
  EXPECT_EQ(line, "xx   7,  2.3   ");  // grown to hold the cell; a layout's real is centred
  EXPECT_EQ(pos, 16);
}

TEST_F(PrintFormatsTest, ArrayByPrintCode) {
  const std::vector<double> v = {12.3, 0.5};
  // Code 7 shows no decimals, so 12.3 prints as 12. and the tie 0.5 as 1. rather than 0. The name
  // is filled to 16 characters in the title, which leaves the gap before IN.
  io_write_array_by_print_code(v, "STARTING HEAD", 1, 2, 2, 1, 3, 7, LST);
  io_write_array_by_print_code(v, "X", 1, 2, 2, 1, 0, 99, LST);  // treated as code 12 (= 0)
  const std::vector<std::string> want = {
      "1",
      "  STARTING HEAD    IN LAYER   3 AT END OF TIME STEP   1 IN STRESS PERIOD    2",
      "  " + std::string(75, '-'),
      " ",
      "         1     2",
      " " + std::string(15, '.'),
      "   1    12.    1.",
      " ",
      "            1           2",
      " " + std::string(24, '.'),
      "   1  " + fmt_g(12.3, 11, 4) + " " + fmt_g(0.5, 11, 4),
  };
  EXPECT_EQ(listing(), want);
}

TEST_F(PrintFormatsTest, Separator) {
  const std::vector<std::string> names = {"A", "LONGER NAME"};
  io_write_separator(LST, "FLOWS", names, 2);
  const auto l = listing();
  ASSERT_EQ(l.size(), 2u);
  // After the leading blank come the text, nine blanks and 16 characters per name; the dashes
  // cover the same 5 + 9 + 2 x 16 = 46 characters.
  EXPECT_EQ(l[0], " FLOWS" + std::string(9, ' ') + pad("A", 16) + pad("LONGER NAME", 16));
  EXPECT_EQ(l[1], " " + std::string(5 + 9 + 32, '-'));
}

}  // namespace
}  // namespace qv
