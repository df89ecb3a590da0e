#include "utilities/number_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

// A nonnegative decimal number: digits d1 d2 d3 ... (no leading zero; empty for zero) with the
// value d1.d2d3... x 10^exp.
struct Decimal {
  std::string digits;
  int exp = 0;
  bool zero() const { return digits.empty(); }
};

// The exact decimal value of |a| (finite). A double's fractional part has at most as many
// decimal digits as binary ones, so a fixed conversion with that many decimals is exact.
Decimal exact_decimal(double a) {
  Decimal r;
  a = std::fabs(a);
  if (a == 0.0) return r;
  int e2 = 0;
  std::frexp(a, &e2);
  const int prec = std::min(1074, std::max(0, 53 - e2));
  std::array<char, 1500> buf;
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, prec);
  const std::string_view s(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
  const std::size_t point = std::min(s.find('.'), s.size());
  const std::size_t first = s.find_first_not_of("0.");
  for (std::size_t i = first; i < s.size(); ++i)
    if (s[i] != '.') r.digits.push_back(s[i]);
  while (r.digits.back() == '0') r.digits.pop_back();
  r.exp = first < point ? static_cast<int>(point - first) - 1 : -static_cast<int>(first - point);
  return r;
}

// x rounded to k significant digits, half away from zero: exactly k digits (trailing zeros
// kept), or zero when k < 0, or when k = 0 and x is below half a unit of its first place.
Decimal round_sig(const Decimal& x, int k) {
  Decimal r;
  if (x.zero() || k < 0) return r;
  r.exp = x.exp;
  const auto n = static_cast<std::size_t>(k);
  r.digits = x.digits.substr(0, n);
  if (x.digits.size() <= n) {
    r.digits.append(n - x.digits.size(), '0');
    return r;
  }
  if (x.digits[n] < '5') {
    if (k == 0) r.digits.clear();
    return r;
  }
  std::size_t i = n;
  while (i > 0 && r.digits[i - 1] == '9') r.digits[--i] = '0';
  if (i > 0) {
    ++r.digits[i - 1];
  } else {  // every kept digit was 9 (or none was kept): one unit of the next place up
    if (k == 0) r.digits = "0";
    r.digits[0] = '1';
    ++r.exp;
  }
  return r;
}

std::string stars(int w) {
  return std::string(static_cast<std::size_t>(std::max(w, 0)), '*');
}

std::string right(const std::string& s, int w) {
  if (w <= 0) return {};
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// NaN and infinities, right-justified; true when v was one of them.
bool non_finite(double v, int w, std::string& out) {
  if (std::isfinite(v)) return false;
  std::string t;
  if (std::isnan(v))
    t = "NaN";
  else if (v > 0)
    t = w >= 8 ? "Infinity" : "Inf";
  else
    t = w >= 9 ? "-Infinity" : "-Inf";
  out = right(t, w);
  return true;
}

// The signed exponent text: default style (e = 0) "E+dd", or "+ddd" for magnitudes 100..999;
// with e digits "E" sign and e digits. Empty when the exponent does not fit.
std::string exponent_text(int x, int e) {
  const int mag = std::abs(x);
  const char sign = x < 0 ? '-' : '+';
  std::string digits = std::to_string(mag);
  if (e <= 0) {
    if (mag <= 99) return std::string("E") + sign + (mag < 10 ? "0" : "") + digits;
    if (mag <= 999) return std::string(1, sign) + digits;
    return {};
  }
  if (static_cast<int>(digits.size()) > e) return {};
  return std::string("E") + sign + std::string(static_cast<std::size_t>(e) - digits.size(), '0') + digits;
}

// F(w, d) of a value already known to be finite.
std::string fixed_form(double v, int w, int d) {
  if (w <= 0) return {};
  d = std::max(d, 0);
  if (d >= w) return stars(w);  // the point and the decimals alone do not fit
  const Decimal x = exact_decimal(v);
  // Keep the digits down to the place 10^-d.
  const Decimal r = round_sig(x, x.exp + 1 + d);
  std::string ip, fp;
  for (int place = r.exp; place >= 0 && !r.zero(); --place) {
    const int idx = r.exp - place;
    ip.push_back(idx < static_cast<int>(r.digits.size()) ? r.digits[static_cast<std::size_t>(idx)] : '0');
  }
  for (int j = 1; j <= d; ++j) {
    const int idx = r.exp + j;
    fp.push_back(!r.zero() && idx >= 0 && idx < static_cast<int>(r.digits.size())
                     ? r.digits[static_cast<std::size_t>(idx)]
                     : '0');
  }
  const bool neg = std::signbit(v) && !r.zero();
  std::string s = neg ? "-" : "";
  const int without_zero = static_cast<int>(s.size() + ip.size()) + 1 + d;
  if (ip.empty() && (d == 0 || without_zero < w)) ip = "0";  // the optional leading zero
  s += ip + "." + fp;
  return right(s, w);
}

// E(w, d) with one digit before the point (lead = true) or "0." before d digits (lead = false).
std::string exponent_form(double v, int w, int d, int e, bool lead) {
  if (w <= 0) return {};
  d = std::max(d, lead ? 0 : 1);
  // The shortest possible text: mantissa without sign or optional zero, and the exponent.
  if (d >= w || e >= w || (lead ? d + 2 : d + 1) + (e <= 0 ? 4 : e + 2) > w) return stars(w);
  const Decimal x = exact_decimal(v);
  std::string mant;
  int x10 = 0;
  if (x.zero()) {
    mant = (lead ? "0." : ".") + std::string(static_cast<std::size_t>(d), '0');
  } else if (lead) {
    const Decimal r = round_sig(x, d + 1);
    mant = r.digits.substr(0, 1) + "." + r.digits.substr(1);
    x10 = r.exp;
  } else {
    const Decimal r = round_sig(x, d);
    mant = "." + r.digits;
    x10 = r.exp + 1;
  }
  const std::string ex = exponent_text(x10, e);
  if (ex.empty()) return stars(w);
  std::string s = std::signbit(v) && !x.zero() ? "-" : "";
  if (!lead && static_cast<int>(s.size() + mant.size() + ex.size()) < w) s += "0";
  return right(s + mant + ex, w);
}

// The general notation: the fixed form when the rounded magnitude lies in [0.1, 10^d) or is
// zero, else the exponent form given.
std::string general_form(double v, int w, int d, int e, bool lead) {
  std::string out;
  if (non_finite(v, w, out)) return out;
  if (w <= 0) return {};
  if (d < 1) return exponent_form(v, w, d, e, lead);
  if (d > w || e >= w) return stars(w);   // neither form fits
  const int tail = (e <= 0 ? 2 : e) + 2;  // blanks standing for the exponent
  const Decimal x = exact_decimal(v);
  int s = -1;  // digits before the point of N; -1: exponent form
  if (x.zero()) {
    s = 1;  // F(w - tail, d - 1)
  } else {
    const Decimal n = round_sig(x, d);
    if (n.exp >= -1 && n.exp <= d - 1) s = n.exp + 1;
  }
  if (s < 0) return exponent_form(v, w, d, e, lead);
  if (w - tail <= 0) return stars(w);
  const std::string f = fixed_form(v, w - tail, d - s);
  if (f.front() == '*') return stars(w);
  return f + std::string(static_cast<std::size_t>(tail), ' ');
}

}  // namespace

std::string fmt_i(long long v, int w) {
  std::array<char, 24> buf;
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return right(std::string(buf.data(), res.ptr), w);
}

std::string fmt_f(double v, int w, int d) {
  std::string out;
  if (non_finite(v, w, out)) return out;
  return fixed_form(v, w, d);
}

std::string fmt_e(double v, int w, int d) {
  std::string out;
  if (non_finite(v, w, out)) return out;
  return exponent_form(v, w, d, 0, true);
}

std::string fmt_e(double v, int w, int d, int e) {
  std::string out;
  if (non_finite(v, w, out)) return out;
  return exponent_form(v, w, d, std::max(e, 1), true);
}

std::string fmt_g(double v, int w, int d) {
  return general_form(v, w, d, 0, true);
}

std::string fmt_g(double v, int w, int d, int e) {
  return general_form(v, w, d, std::max(e, 1), true);
}

std::string fmt_e_frac(double v, int w, int d) {
  std::string out;
  if (non_finite(v, w, out)) return out;
  return exponent_form(v, w, d, 0, false);
}

std::string fmt_g_frac(double v, int w, int d) {
  return general_form(v, w, d, 0, false);
}

std::string fmt_g0(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  std::array<char, 40> buf;
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  std::string s(buf.data(), res.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

}  // namespace qv
