/*
 * Checks the text that array echo puts into the listing: the heading, the optional row and column
 * numbers, and the values laid out by print code. Expected lines are mostly built with the
 * formatters fmt_g, fmt_f and fmt_i, so the tests fix widths, separators and line breaks rather
 * than the rounding of digits. The print code chooses the field and the number of values per line,
 * through arr_int_print_format or arr_dbl_print_format. The last tests go through the array
 * readers, which decide from the control record whether an echo is written at all.
 */
#include "utilities/array_echo.hpp"

#include <vector>

#include "reader_fixture.hpp"
#include "utilities/array_readers.hpp"
#include "utilities/number_format.hpp"

namespace qv {
namespace {

using test::IN;

// Base of the parameter tests as well, which compare the value lines without repeating the
// heading.
class ArrayEchoTest : public test::ReaderTest {
 protected:
  // The echo lines after the heading's blank line and name line.
  std::vector<std::string> body() {
    auto l = listing();
    EXPECT_GE(l.size(), 2u);
    return std::vector<std::string>(l.begin() + 2, l.end());
  }
};

std::string rep(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Code 0 puts 10 reals on a line, so 23 values take lines of 10, 10 and 3, and with the two
// heading lines the listing has 5. Without row numbers a line still starts with 5 blanks, and one
// blank separates the fields, so first and continued lines have the same indent.
TEST_F(ArrayEchoTest, RealCodeZeroUnnumberedWrapsAtTenValues) {
  std::vector<double> v(23);
  for (int i = 0; i < 23; ++i) v[static_cast<std::size_t>(i)] = i + 1;
  arr_echo_values(LST, std::span<const double>(v), 23, 1, true, "  ARR  ", 1, 0, 0);
  auto l = listing();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "   ARR");  // leading blanks of the name kept, trailing ones dropped
  auto g = [](double x) { return fmt_g(x, 11, 4); };
  std::string first = "      " + g(1);
  for (int i = 2; i <= 10; ++i) first += " " + g(i);
  std::string second = "     ";
  for (int i = 11; i <= 20; ++i) second += " " + g(i);
  EXPECT_EQ(rtrim(l[2]), rtrim(first));
  EXPECT_EQ(rtrim(l[3]), rtrim(second));
  EXPECT_EQ(rtrim(l[4]), rtrim("     " + (" " + g(21)) + (" " + g(22)) + (" " + g(23))));
}

// 36 values form 3 rows of 12 columns. At 10 values per line a row needs two lines, so the listing
// has 2 heading lines, 4 lines of column numbers and 3 * 2 = 6 lines of values.
TEST_F(ArrayEchoTest, StructuredLayerIntegerCodeZeroNumbersRowsAndColumns) {
  std::vector<int> v(36);
  for (int i = 0; i < 36; ++i) v[static_cast<std::size_t>(i)] = 100 + i;
  arr_echo_values(LST, std::span<const int>(v), 12, 3, false, "IDOMAIN", 3, 2, 0);
  auto l = listing();
  ASSERT_EQ(l.size(), 2u + 4u + 6u);
  EXPECT_EQ(l[1], " IDOMAIN FOR LAYER 2");
  // Column numbers: the last digit of label k at column 6 + 12 k, over the value fields.
  std::string h1(124, ' ');
  // A label is right-aligned by taking its length off the end of its field: in h1 label 1 ends
  // after 4 + 12 = 16 characters and label 10 after 124, the full width. The blank put in front of
  // h1 below moves them by one, onto the last digit of the values.
  for (int k = 1; k <= 10; ++k) {
    const std::string lab = std::to_string(k);
    h1.replace(static_cast<std::size_t>(4 + 12 * k - static_cast<int>(lab.size())), lab.size(), lab);
  }
  // The labels wrap with the values: columns 11 and 12 stand over the first two fields again, so
  // this line is 4 + 2 * 12 = 28 wide.
  std::string h2(28, ' ');
  h2.replace(14, 2, "11");
  h2.replace(26, 2, "12");
  EXPECT_EQ(l[2], " ");
  EXPECT_EQ(l[3], " " + h1);
  EXPECT_EQ(l[4], " " + h2);
  EXPECT_EQ(l[5], " " + std::string(124, '.'));
  for (int r = 1; r <= 3; ++r) {
    std::string a = " " + fmt_i(r, 3) + " ", b = "     ";
    for (int c = 1; c <= 12; ++c) (c <= 10 ? a : b) += " " + fmt_i(100 + 12 * (r - 1) + c - 1, 11);
    EXPECT_EQ(l[static_cast<std::size_t>(4 + 2 * r)], a) << r;
    EXPECT_EQ(l[static_cast<std::size_t>(5 + 2 * r)], b) << r;
  }
}

// The values are held as doubles for both kinds; an integer case is converted before the call, so
// its values must be whole numbers.
struct CodeCase {
  bool real;
  int code;
  std::vector<double> values;
  std::vector<std::string> lines;  // after the heading (trailing blanks ignored)
};
class ArrayEchoCodes : public ArrayEchoTest, public ::testing::WithParamInterface<CodeCase> {};
TEST_P(ArrayEchoCodes, Layout) {
  const auto& c = GetParam();
  if (c.real) {
    arr_echo_values(LST, std::span<const double>(c.values), static_cast<int>(c.values.size()), 1, true, "A", 1, 0,
                    c.code);
  } else {
    std::vector<int> iv(c.values.begin(), c.values.end());
    arr_echo_values(LST, std::span<const int>(iv), static_cast<int>(iv.size()), 1, true, "A", 1, 0, c.code);
  }
  auto b = body();
  // Both sides are compared without trailing blanks, because general format can leave some behind
  // a number.
  for (auto& s : b) s = rtrim(s);
  EXPECT_EQ(b, c.lines);
}
// Sixty one-digit values fill one line of code 1 exactly, so 10 and -1 open a second line. Both
// need two characters in a one-character field and come out as asterisks.
std::vector<double> digits62() {
  std::vector<double> v;
  for (int i = 0; i < 60; ++i) v.push_back(i % 10);
  v.push_back(10);
  v.push_back(-1);
  return v;
}
// The expected lines carry 5 blanks for the unused row number and one separator before each value.
// With code 7 the value 12.3 becomes "12." in a field of 5, which makes 5 + 1 + 2 = 8 blanks in
// front of it. Code 12 lies below the highest real code, 21, and still falls back to code 0; 25
// falls back because it lies above it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayEchoCodes,
    ::testing::Values(
        // integer code 1: 60 one-column values per line; 10 and -1 do not fit
        CodeCase{false, 1, digits62(), {"     " + rep(" 0 1 2 3 4 5 6 7 8 9", 6), "      * *"}},
        // integer code 12 prints as 0: I(11), 10 per line
        CodeCase{false, 12, {5, -6}, {"      " + fmt_i(5, 11) + " " + fmt_i(-6, 11)}},
        CodeCase{false, 9, {42}, {"      " + fmt_i(42, 6)}},
        // fixed code 7: F(5, 0)
        CodeCase{true, 7, {12.3, -4}, {"        12.   -4."}},
        CodeCase{true, 4, {1.005, 0.5}, {"      " + fmt_f(1.005, 7, 2) + " " + fmt_f(0.5, 7, 2)}},
        // real codes 12 and 25 print as 0: general, width 11, 4 digits
        CodeCase{true, 12, {0.5}, {rtrim("      " + fmt_g(0.5, 11, 4))}},
        CodeCase{true, 25, {12345.6}, {"      " + fmt_g(12345.6, 11, 4)}},
        CodeCase{true, 19, {1.5, 2.5}, {rtrim("      " + fmt_g(1.5, 12, 5) + " " + fmt_g(2.5, 12, 5))}}));

// Without row numbers the rows of a layer could not be told apart, so asking for 2 rows with
// prowcolnum false ends the run with status 2. The layout must come from arr_dbl_print_format
// first; its column width of 12 is the field of 11 and one separating blank. The message keeps the
// leading blanks of the name and drops the trailing ones.
TEST_F(ArrayEchoTest, UnnumberedLayerOfSeveralRowsIsAProgramError) {
  std::vector<double> v(6, 1.0);
  PrintLayout layout;
  int iprn = 0, perline = 0, colwidth = 0;
  arr_dbl_print_format(iprn, layout, false, perline, colwidth);
  EXPECT_EQ(perline, 10);
  EXPECT_EQ(colwidth, 12);
  EXPECT_EQ(stop_status([&] {
              arr_print_dbl_layers(std::span<const double>(v), "   BOTM  ", LST, 3, 2, 1, layout, perline, colwidth,
                                   false);
            }),
            2);
  EXPECT_EQ(errors(),
            std::vector<std::string>{"Program error printing array    BOTM: ii > 1 when prowcolnum is false."});
}

// The code is passed by reference and corrected in place, so a caller sees 0 after asking for 10
// with integers or 22 with reals. The real code 21 is still accepted, with 7 values per line. A
// negative code leaves the layout undefined, which stands for no printing.
TEST_F(ArrayEchoTest, PrintCodesAboveTheLastBecomeZero) {
  PrintLayout layout;
  int perline = 0, colwidth = 0;
  int iprn = 10;
  arr_int_print_format(iprn, layout, true, perline, colwidth);
  EXPECT_EQ(iprn, 0);
  EXPECT_EQ(perline, 10);
  EXPECT_EQ(colwidth, 12);
  iprn = 22;
  arr_dbl_print_format(iprn, layout, true, perline, colwidth);
  EXPECT_EQ(iprn, 0);
  iprn = 21;
  arr_dbl_print_format(iprn, layout, true, perline, colwidth);
  EXPECT_EQ(iprn, 21);
  EXPECT_EQ(perline, 7);
  EXPECT_EQ(colwidth, 10);
  iprn = -1;
  arr_dbl_print_format(iprn, layout, true, perline, colwidth);
  EXPECT_FALSE(layout.defined);
}

// The readers echo INTERNAL and OPEN/CLOSE values only with IPRN 0 or more; CONSTANT writes its
// message whatever the print code.
TEST_F(ArrayEchoTest, ReadersEchoOnlyWithAPrintCode) {
  // The first two records, one without a code (-1) and one with -2, must leave the listing empty;
  // the two with IPRN 9 must not.
  dir.write("v.txt", "4 5\n");
  open_in("INTERNAL\n1 2\nINTERNAL IPRN -2\n1 2\nOPEN/CLOSE v.txt IPRN 9\nINTERNAL FACTOR 3 IPRN 9\n1 2\n");
  std::vector<int> v(2);
  Array1<int> a(v.data(), 2);
  read_array_int1d(IN, a, "ICELLTYPE", 1, 2, LST, 0);
  read_array_int1d(IN, a, "ICELLTYPE", 1, 2, LST, 0);
  EXPECT_TRUE(listing().empty());
  read_array_int1d(IN, a, "ICELLTYPE", 1, 2, LST, 3);
  read_array_int1d(IN, a, "ICELLTYPE", 1, 2, LST, 0);
  const auto l = listing();
  // The open/close file's open echo, then the values; then the factored INTERNAL values.
  ASSERT_GE(l.size(), 6u);
  // Lines are counted from the end, because the echo of opening v.txt comes first. Layer argument
  // 3 adds FOR LAYER 3 to the heading and 0 adds nothing. The last line shows 3 and 6 for the
  // input 1 2, so the factor 3 is applied before the echo.
  EXPECT_EQ(l[l.size() - 6], "");
  EXPECT_EQ(l[l.size() - 5], " ICELLTYPE FOR LAYER 3");
  EXPECT_EQ(l[l.size() - 4], "      " + fmt_i(4, 6) + " " + fmt_i(5, 6));
  EXPECT_EQ(l[l.size() - 3], "");
  EXPECT_EQ(l[l.size() - 2], " ICELLTYPE");
  EXPECT_EQ(l[l.size() - 1], "      " + fmt_i(3, 6) + " " + fmt_i(6, 6));
}

// With 3 as the argument after the name, a flat array gets column numbers and the row number 1.
// The listing has 2 heading lines, 3 lines of column numbers (one line of labels is enough for 3
// columns) and 1 line of values.
TEST_F(ArrayEchoTest, NumberedFlatArrayIsOneNumberedRow) {
  open_in("INTERNAL IPRN 3\n1.25 2.5 3\n");
  std::vector<double> v(3);
  read_array_dbl1d(IN, Array1<double>(v.data(), 3), "DELR", 3, 3, LST, 0);
  const auto l = listing();
  ASSERT_EQ(l.size(), 2u + 3u + 1u);
  EXPECT_EQ(l[1], " DELR");
  EXPECT_EQ(l[5], "   1 " + (" " + fmt_f(1.25, 7, 1)) + (" " + fmt_f(2.5, 7, 1)) + (" " + fmt_f(3, 7, 1)));
}

}  // namespace
}  // namespace qv
