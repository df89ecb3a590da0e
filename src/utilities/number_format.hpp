#pragma once
// The number notations of every listing file: integer I(w), fixed F(w, d), exponent E(w, d) and
// general G(w, d), plus the few variants some listings use (an explicit exponent width, the
// fraction-mantissa exponent form, the shortest round-trip form of comma-separated files).
//
// Each fmt_* call returns exactly w characters (nothing when w <= 0), right-justified; a number
// that does not fit fills the field with asterisks. Rounding is decimal and exact on the binary
// value, half away from zero. A value that rounds to zero is written without a minus sign.
// NaN is written as "NaN", infinities as "Infinity"/"-Infinity" (or "Inf"/"-Inf" when the
// field is narrower), right-justified.
#include <string>

namespace qv {

// I(w): the decimal digits, "-" in front of a negative value.
std::string fmt_i(long long v, int w);

// F(w, d): d digits after the point; a zero before the point of a value below 1 in magnitude
// when the field has room for it. The point is always written ("12." for d = 0).
std::string fmt_f(double v, int w, int d);

// E(w, d): one nonzero digit, the point, d digits, then "E", the exponent sign and two digits;
// an exponent of magnitude 100 to 999 is its sign and three digits without the "E"
// (1.0000-100). Zero is 0.<d zeros>E+00.
std::string fmt_e(double v, int w, int d);

// E(w, d) with an exponent of exactly `e` digits, always after the letter "E"
// (e = 3: 1.2346E+123, 1.2346E+005). An exponent that needs more digits fills the field with
// asterisks.
std::string fmt_e(double v, int w, int d, int e);

// G(w, d): N = |v| rounded to d significant digits. N = 0: F(w - 4, d - 1) and 4 blanks;
// 0.1 <= N < 10^d: F(w - 4, d - s) and 4 blanks, s being the digits of N before the point
// (0 when N < 1); otherwise E(w, d), which shows d + 1 significant digits.
// d < 1 has no significant digit to choose a branch with and writes E(w, max(d, 0)).
std::string fmt_g(double v, int w, int d);

// G(w, d) whose exponent form is E(w, d) with `e` exponent digits; the fixed form is then
// F(w - e - 2, ...) followed by e + 2 blanks.
std::string fmt_g(double v, int w, int d, int e);

// The fraction-mantissa exponent form: "0.", d significant digits, "E", sign and two digits
// (0.12346E+05); exponents of magnitude 100 to 999 drop the "E" as in fmt_e. The zero before
// the point is left out when the field has no room for it. d < 1 counts as 1.
std::string fmt_e_frac(double v, int w, int d);

// G(w, d) whose exponent form is fmt_e_frac(v, w, d): d significant digits in both forms.
std::string fmt_g_frac(double v, int w, int d);

// The shortest text that reads back to the same double, without blanks ("0.1", "1E-05",
// "123456", "1.5E+300"): the reals of comma-separated files.
std::string fmt_g0(double v);

}  // namespace qv
