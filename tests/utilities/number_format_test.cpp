/*
 * Checks the routines that write numbers into fixed-width fields in the manner of Fortran edit
 * descriptors, and fmt_g0, which writes the shortest text that reads back as the same double.
 * Tables of worked cases pin down the layout rules: right alignment, asterisks when the text does
 * not fit, ties rounded away from zero, and no sign on a result that rounds to zero. Random values
 * are then compared with the C library's conversions, and sweeps over widths and digit counts
 * check the limits. The random generators have fixed seeds, so a failure can be repeated.
 */
#include "utilities/number_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

// One row of a table: what labels the row in a failure report, got is computed while the table is
// built, and want is the exact field, blanks included.
struct Case {
  const char* what;
  std::string got;
  const char* want;
};

void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The sign takes a column, so -99 fits a width of 3 and -100 does not. The smallest long long
// needs all 20 columns, a sign and 19 digits; negating it to get its digits would overflow. A
// width of zero or less gives an empty string, not asterisks.
TEST(NumberFormat, Integer) {
  check({
      {"I(1) 10", fmt_i(10, 1), "*"},
      {"I(5) 42", fmt_i(42, 5), "   42"},
      {"I(5) -42", fmt_i(-42, 5), "  -42"},
      {"I(3) 999", fmt_i(999, 3), "999"},
      {"I(3) -99", fmt_i(-99, 3), "-99"},
      {"I(3) -100", fmt_i(-100, 3), "***"},
      {"I(3) 1000", fmt_i(1000, 3), "***"},
      {"I(1) 0", fmt_i(0, 1), "0"},
      {"I(0) 5", fmt_i(5, 0), ""},
      {"I(-2) 5", fmt_i(5, -2), ""},
      {"I(20) min", fmt_i(std::numeric_limits<long long>::min(), 20), "-9223372036854775808"},
  });
}

// The zero before the point is optional: it is dropped when the field is one column short, and
// asterisks come only if the text still does not fit. Ties are judged on the stored binary value,
// not on the decimal literal: 0.125 is an exact tie and goes up to 0.13, while 0.145 is stored
// slightly below and gives 0.14. Rounding comes before the width check: 99999.5 becomes 100000.
// and needs 7 columns, not 6.
TEST(NumberFormat, Fixed) {
  check({
      {"F(5,2) 0.5", fmt_f(0.5, 5, 2), " 0.50"},
      {"F(4,2) 0.5", fmt_f(0.5, 4, 2), "0.50"},
      {"F(3,2) 0.5 no room for the zero", fmt_f(0.5, 3, 2), ".50"},
      {"F(5,2) -0.5", fmt_f(-0.5, 5, 2), "-0.50"},
      {"F(4,2) -0.5 no room for the zero", fmt_f(-0.5, 4, 2), "-.50"},
      {"F(3,2) -0.5 overflow", fmt_f(-0.5, 3, 2), "***"},
      {"F(6,2) 123.456", fmt_f(123.456, 6, 2), "123.46"},
      {"F(5,2) 123.456 overflow", fmt_f(123.456, 5, 2), "*****"},
      {"F(8,3) 9.9996 carry", fmt_f(9.9996, 8, 3), "  10.000"},
      {"F(17,4) 123456", fmt_f(123456.0, 17, 4), "      123456.0000"},
      {"F(17,4) 0.1", fmt_f(0.1, 17, 4), "           0.1000"},
      {"F(6,2) -0.001 rounds to zero, no sign", fmt_f(-0.001, 6, 2), "  0.00"},
      {"F(6,2) -0.0", fmt_f(-0.0, 6, 2), "  0.00"},
      {"F(6,2) 0", fmt_f(0.0, 6, 2), "  0.00"},
      {"F(5,0) 2.5 exact tie away from zero", fmt_f(2.5, 5, 0), "   3."},
      {"F(5,0) -2.5", fmt_f(-2.5, 5, 0), "  -3."},
      {"F(5,2) 0.125 exact tie", fmt_f(0.125, 5, 2), " 0.13"},
      {"F(5,2) 0.135 is above the tie in binary", fmt_f(0.135, 5, 2), " 0.14"},
      {"F(5,2) 0.145 is below the tie in binary", fmt_f(0.145, 5, 2), " 0.14"},
      {"F(4,0) 0.3", fmt_f(0.3, 4, 0), "  0."},
      {"F(2,0) 0.3", fmt_f(0.3, 2, 0), "0."},
      {"F(1,0) 0.3", fmt_f(0.3, 1, 0), "*"},
      {"F(5,1) 0.04", fmt_f(0.04, 5, 1), "  0.0"},
      {"F(5,1) 0.06", fmt_f(0.06, 5, 1), "  0.1"},
      {"F(5,1) 0.004", fmt_f(0.004, 5, 1), "  0.0"},
      {"F(5,1) 0.05 (just above the tie in binary)", fmt_f(0.05, 5, 1), "  0.1"},
      {"F(10,3) 1e-300", fmt_f(1e-300, 10, 3), "     0.000"},
      {"F(6,0) 99999.5", fmt_f(99999.5, 6, 0), "******"},
      {"F(7,0) 99999.5", fmt_f(99999.5, 7, 0), "100000."},
      {"F(10,3) drain elevation", fmt_f(-12.3456, 10, 3), "   -12.346"},
      {"F(0,2)", fmt_f(1.0, 0, 2), ""},
      {"F(5,-1) counts as 0 digits", fmt_f(7.4, 5, -1), "   7."},
  });
  // 1e300 has 301 digits before the point; with the point and two decimals that makes 304
  // characters, so 16 blanks fill the width of 320.
  const std::string big = fmt_f(1e300, 320, 2);
  EXPECT_EQ(big.size(), 320u);
  EXPECT_EQ(big.substr(big.size() - 3), ".00");
  EXPECT_EQ(big.substr(0, 19), std::string(16, ' ') + "100");
}

// One digit stands before the point. Without an exponent width, a three-digit exponent pushes out
// the E, so the field needs no extra column. The exponent is settled after rounding: 9.99996e99 at
// four decimals carries to 1.0000 with exponent 100 and takes the short form. With an exponent
// width the E stays, the exponent is padded with zeros, and one that is too wide gives asterisks.
TEST(NumberFormat, Exponent) {
  check({
      {"E(11,4) 1e-100", fmt_e(1e-100, 11, 4), " 1.0000-100"},
      {"E(11,4) 1e100", fmt_e(1e100, 11, 4), " 1.0000+100"},
      {"E(11,4) 9.99995e99 rounds into three digits", fmt_e(9.99996e99, 11, 4), " 1.0000+100"},
      {"E(11,4) 0", fmt_e(0.0, 11, 4), " 0.0000E+00"},
      {"E(11,4) -0", fmt_e(-0.0, 11, 4), " 0.0000E+00"},
      {"E(11,4) -1.5", fmt_e(-1.5, 11, 4), "-1.5000E+00"},
      {"E(10,4) -1.5 overflow", fmt_e(-1.5, 10, 4), "**********"},
      {"E(11,4) 12345.6", fmt_e(12345.6, 11, 4), " 1.2346E+04"},
      {"E(11,4) 9.99995 carry", fmt_e(9.99996, 11, 4), " 1.0000E+01"},
      {"E(11,4) 0.05", fmt_e(0.05, 11, 4), " 5.0000E-02"},
      {"E(11,4) -1e-100", fmt_e(-1e-100, 11, 4), "-1.0000-100"},
      {"E(15,6) 1e-300", fmt_e(1e-300, 15, 6), "   1.000000-300"},
      {"E(6,0) 3e5", fmt_e(3e5, 6, 0), "3.E+05"},
      {"E(17,4,3) 1.23456e123", fmt_e(1.23456e123, 17, 4, 3), "      1.2346E+123"},
      {"E(17,4,3) 123456", fmt_e(123456.0, 17, 4, 3), "      1.2346E+005"},
      {"E(17,4,3) 1e-150", fmt_e(1e-150, 17, 4, 3), "      1.0000E-150"},
      {"E(17,4,3) 0", fmt_e(0.0, 17, 4, 3), "      0.0000E+000"},
      {"E(11,4,2) 1e100 exponent too wide", fmt_e(1e100, 11, 4, 2), "***********"},
      {"E(12,4,2) 1e99", fmt_e(1e99, 12, 4, 2), "  1.0000E+99"},
      {"E(24,15,2) 1e8", fmt_e(1e8, 24, 15, 2), "   1.000000000000000E+08"},
  });
}

// The digit count means significant digits in the fixed form, which is used when the value rounded
// to that many digits lies from 0.1 up to, but not including, 10^d. Blanks then stand where the
// exponent would be, four by default and the exponent width plus two otherwise. For 123.456 in
// G(11,4), one decimal is left after three integer digits: 123.5 is right-aligned in 7 columns and
// 4 blanks follow. 9999.94 rounds to 10^4 at four digits, so it takes the exponent form, whose
// five digits show 9.9999E+03.
TEST(NumberFormat, General) {
  check({
      {"G(11,4) 0", fmt_g(0.0, 11, 4), "  0.000    "},
      {"G(11,4) 0.5", fmt_g(0.5, 11, 4), " 0.5000    "},
      {"G(11,4) 123.456", fmt_g(123.456, 11, 4), "  123.5    "},
      {"G(11,4) 12345.6", fmt_g(12345.6, 11, 4), " 1.2346E+04"},
      {"G(11,4) 0.00001", fmt_g(0.00001, 11, 4), " 1.0000E-05"},
      {"G(11,4) -0.5", fmt_g(-0.5, 11, 4), "-0.5000    "},
      {"G(11,4) -123.456", fmt_g(-123.456, 11, 4), " -123.5    "},
      {"G(11,4) -12345.6", fmt_g(-12345.6, 11, 4), "-1.2346E+04"},
      {"G(11,4) -0.00001", fmt_g(-0.00001, 11, 4), "-1.0000E-05"},
      {"G(11,4) 9999.95 rounds to 10^4: exponent form", fmt_g(9999.95, 11, 4), " 1.0000E+04"},
      {"G(11,4) 9999.94 rounds to 10^4 as well", fmt_g(9999.94, 11, 4), " 9.9999E+03"},
      {"G(11,4) 9999.4 stays fixed", fmt_g(9999.4, 11, 4), "  9999.    "},
      {"G(11,4) 99.996 rounds to 100.0", fmt_g(99.996, 11, 4), "  100.0    "},
      {"G(11,4) 0.099996 rounds to 0.1: fixed", fmt_g(0.099996, 11, 4), " 0.1000    "},
      {"G(11,4) 0.09999 exponent", fmt_g(0.09999, 11, 4), " 9.9990E-02"},
      {"G(11,4) 1234.5 tie", fmt_g(1234.5, 11, 4), "  1235.    "},
      {"G(11,4) 1e100", fmt_g(1e100, 11, 4), " 1.0000+100"},
      {"G(11,4) 1e-100", fmt_g(1e-100, 11, 4), " 1.0000-100"},
      {"G(11,4) 1e6", fmt_g(1e6, 11, 4), " 1.0000E+06"},
      {"G(11,4) 1e30 no-flow marker", fmt_g(1e30, 11, 4), " 1.0000E+30"},
      {"G(15,6) 1", fmt_g(1.0, 15, 6), "    1.00000    "},
      {"G(15,6) 999999.4", fmt_g(999999.4, 15, 6), "    999999.    "},
      {"G(15,6) smallest normal", fmt_g(std::numeric_limits<double>::min(), 15, 6), "   2.225074-308"},
      {"G(15,6) largest", fmt_g(std::numeric_limits<double>::max(), 15, 6), "   1.797693+308"},
      {"G(15,6) smallest subnormal", fmt_g(std::numeric_limits<double>::denorm_min(), 15, 6), "   4.940656-324"},
      {"G(15,6) -largest", fmt_g(-std::numeric_limits<double>::max(), 15, 6), "  -1.797693+308"},
      {"G(8,1) table column of width 8", fmt_g(1.0, 8, 1), "  1.    "},
      {"G(6,4) 0.5: fixed form too wide", fmt_g(0.5, 6, 4), "******"},
      {"G(10,4) -12345.6 overflow", fmt_g(-12345.6, 10, 4), "**********"},
      {"G(7,0) no digits: exponent form", fmt_g(5.0, 7, 0), " 5.E+00"},
      {"G(24,15) 1000", fmt_g(1000.0, 24, 15), "    1000.00000000000    "},
      {"G(24,15) 1e15", fmt_g(1e15, 24, 15), "   1.000000000000000E+15"},
      {"G(25,15,3) 1000", fmt_g(1000.0, 25, 15, 3), "    1000.00000000000     "},
      {"G(25,15,3) 1e-7", fmt_g(1e-7, 25, 15, 3), "   1.000000000000000E-007"},
      {"G(25,15,3) 0", fmt_g(0.0, 25, 15, 3), "    0.00000000000000     "},
  });
  EXPECT_EQ(fmt_g(0.0, 11, 4).size(), 11u);
  // 1.0 in a table column of width 15: G(15, 8).
  EXPECT_EQ(fmt_g(1.0, 15, 8), "  1.0000000    ");
}

// Here the mantissa lies from 0.1 up to 1, so the exponent is one higher than fmt_e gives: 1e-5
// becomes 0.10000E-04. The exponent form has one significant digit fewer than that of fmt_e for
// the same digit count. The zero before the point is dropped if that makes the text fit, as for
// -1e-5 in 11 columns.
TEST(NumberFormat, FractionMantissa) {
  check({
      {"G(12,5) 123.456", fmt_g_frac(123.456, 12, 5), "  123.46    "},
      {"G(12,5) 0.5", fmt_g_frac(0.5, 12, 5), " 0.50000    "},
      {"G(12,5) 12345.0", fmt_g_frac(12345.0, 12, 5), "  12345.    "},
      {"G(12,5) 1e-5", fmt_g_frac(1.0e-5, 12, 5), " 0.10000E-04"},
      {"G(12,5) 3e30", fmt_g_frac(3.0e30, 12, 5), " 0.30000E+31"},
      {"G(12,5) 123456", fmt_g_frac(123456.0, 12, 5), " 0.12346E+06"},
      {"G(20,13) 86400", fmt_g_frac(86400.0, 20, 13), "  86400.00000000    "},
      {"G(15,7) 0", fmt_g_frac(0.0, 15, 7), "   0.000000    "},
      {"G(15,7) 1e7", fmt_g_frac(1e7, 15, 7), "  0.1000000E+08"},
      {"E(11,5) -1e-5 drops the zero", fmt_e_frac(-1e-5, 11, 5), "-.10000E-04"},
      {"E(12,5) -1e-5", fmt_e_frac(-1e-5, 12, 5), "-0.10000E-04"},
      {"E(12,5) 0", fmt_e_frac(0.0, 12, 5), " 0.00000E+00"},
      {"E(12,5) 0.99999999", fmt_e_frac(0.99999999, 12, 5), " 0.10000E+01"},
      {"E(12,5) 1e100", fmt_e_frac(1e100, 12, 5), " 0.10000+101"},
      {"E(10,5) overflow", fmt_e_frac(-1e-5, 10, 5), "**********"},
  });
}

// Names are right-aligned like numbers. The long form Infinity is used where it fits, Inf in a
// narrower field, and asterisks when even that has no room.
TEST(NumberFormat, NonFinite) {
  check({
      {"G NaN", fmt_g(kNaN, 11, 4), "        NaN"},
      {"F inf", fmt_f(kInf, 10, 2), "  Infinity"},
      {"E -inf narrow", fmt_e(-kInf, 5, 2), " -Inf"},
      {"F inf too narrow", fmt_f(kInf, 2, 1), "**"},
      {"G -inf", fmt_g(-kInf, 11, 4), "  -Infinity"},
      {"G0 NaN", fmt_g0(kNaN), "NaN"},
      {"G0 -inf", fmt_g0(-kInf), "-Infinity"},
  });
}

TEST(NumberFormat, ShortestRoundTrip) {
  check({
      {"0.1", fmt_g0(0.1), "0.1"},
      {"1e-5", fmt_g0(1e-5), "1E-05"},
      {"123456", fmt_g0(123456.0), "123456"},
      {"-2.5", fmt_g0(-2.5), "-2.5"},
      {"1e300", fmt_g0(1e300), "1E+300"},
      {"0", fmt_g0(0.0), "0"},
  });
  // Random bit patterns reach the whole exponent range, subnormals included, which a uniform
  // distribution over values would hardly do. Patterns for NaN and infinity are drawn again, since
  // NaN would fail the equality below even if it were read back properly.
  std::mt19937_64 gen(7);
  for (int i = 0; i < 2000; ++i) {
    double v;
    do {
      const auto bits = gen();
      std::memcpy(&v, &bits, sizeof v);
    } while (!std::isfinite(v));
    const std::string s = fmt_g0(v);
    EXPECT_EQ(s.find(' '), std::string::npos);
    EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
  }
}

// Requires s to be no longer than w: the subtraction is unsigned and would wrap to a huge count.
// The texts built below have at most 20 characters, well within 40.
std::string pad(const std::string& s, std::size_t w) {
  return std::string(w - s.size(), ' ') + s;
}

// Off exact decimal ties, rounding half away from zero and the C library's correctly rounded
// conversion agree digit for digit.
TEST(NumberFormat, AgreesWithCorrectRoundingOffTies) {
  std::mt19937_64 gen(42);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  // Exponents stay at two digits even after a carry, since 9.99...E+98 can become 1E+99 at most.
  // With three digits fmt_e drops the E and the C library does not, so the texts would differ.
  std::uniform_int_distribution<int> exp10(-98, 98);
  std::uniform_int_distribution<int> small10(-8, 5);
  std::uniform_int_distribution<int> digits(0, 12);
  char buf[160];
  for (int i = 0; i < 5000; ++i) {
    const double v = (i % 2 ? -1.0 : 1.0) * mant(gen) * std::pow(10.0, exp10(gen));
    const int d = digits(gen);
    std::snprintf(buf, sizeof buf, "%.*E", d, v);
    std::string want = buf;
    // With no decimals the C library leaves out the point, while fmt_e and fmt_f keep it.
    if (d == 0) want.insert(want.find('E'), ".");
    EXPECT_EQ(fmt_e(v, 40, d), pad(want, 40)) << v << " d=" << d;
    // Below 10^6 a double has at least 33 fractional bits, so an exact tie at 13 decimals or
    // fewer is practically impossible.
    const double u = mant(gen) * std::pow(10.0, small10(gen)) * (i % 2 ? 1.0 : -1.0);
    {
      std::snprintf(buf, sizeof buf, "%.*f", d, u);
      want = buf;
      if (d == 0) want += ".";
      // The C library keeps the sign of a negative value that rounds to zero, and fmt_f does not.
      // If the text holds nothing but sign, zeros and point, the sign is removed: -0.004 with one
      // decimal gives -0.0, which becomes 0.0.
      if (want.find_first_not_of("-0.") == std::string::npos && want[0] == '-') want.erase(0, 1);
      EXPECT_EQ(fmt_f(u, 40, d), pad(want, 40)) << u << " d=" << d;
    }
  }
}

// Digits far beyond the field give asterisks without building the digits first.
TEST(NumberFormat, HugeDigitCounts) {
  // With the largest int, even adding one column for the point would overflow, so the digit count
  // cannot simply be summed with the other parts in int.
  const int big = std::numeric_limits<int>::max();
  EXPECT_EQ(fmt_f(1.0, 5, big), "*****");
  EXPECT_EQ(fmt_e(1.0, 5, big), "*****");
  EXPECT_EQ(fmt_e(1.0, 5, 2, big), "*****");
  EXPECT_EQ(fmt_g(1.0, 5, big), "*****");
  EXPECT_EQ(fmt_g(1.0, 5, big, big), "*****");
  EXPECT_EQ(fmt_e_frac(1.0, 5, big), "*****");
  EXPECT_EQ(fmt_g_frac(1.0, 5, big), "*****");
}

// Every field has exactly its width, whatever the value.
TEST(NumberFormat, FieldWidthIsExact) {
  // The values reach different branches: signed zeros, a subnormal, 1e308 with its 309 integer
  // digits, a mantissa that carries into a three-digit exponent, and the non-finite names. Widths
  // start at 0, where the result must be empty, and a digit count of -1 is included.
  const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1e-310, 1e308, -9.99999e99, 123456789.0, kNaN, kInf};
  for (double v : values)
    for (int w = 0; w <= 26; ++w)
      for (int d = -1; d <= 8; ++d) {
        const auto n = static_cast<std::size_t>(w);
        EXPECT_EQ(fmt_f(v, w, d).size(), n);
        EXPECT_EQ(fmt_e(v, w, d).size(), n);
        EXPECT_EQ(fmt_e(v, w, d, 3).size(), n);
        EXPECT_EQ(fmt_g(v, w, d).size(), n);
        EXPECT_EQ(fmt_g(v, w, d, 3).size(), n);
        EXPECT_EQ(fmt_e_frac(v, w, d).size(), n);
        EXPECT_EQ(fmt_g_frac(v, w, d).size(), n) << v << " " << w << " " << d;
      }
}

}  // namespace
}  // namespace qv
