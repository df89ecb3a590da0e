/*
 * Checks the smoothing functions in three ways: exact values at and around the points where a
 * formula changes branch, derivatives against centred differences, and continuity across the
 * branch points. Functions with two results are wrapped to return a Pair, so that they fit the
 * same tables as those returning one number. The tests are loops over tables whose entries carry a
 * name, which is printed when a comparison fails. No state is shared between tests, so a new case
 * only needs a new table row.
 */
#include "utilities/smoothing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "utilities/constants.hpp"

namespace qv {
namespace {

using test::near;
using Fn = std::function<double(double)>;

// Holds results that the smoothing functions deliver through reference arguments. The order here
// is value, then derivative, and the braces in the expected results follow it.
struct Pair {
  double value, deriv;
};

// The two-result forms as functions of their first argument.
Pair cubic(double r) {
  Pair p{};
  // The second argument is 1, so r is itself the ratio that the cubic is evaluated at. This form
  // delivers the derivative before the value.
  smooth_sat_cubic(r, 1.0, p.deriv, p.value);
  return p;
}
Pair cubic_b(double r) {
  Pair p{};
  smooth_sat_cubic_b(r, 1.0, p.deriv, p.value);
  return p;
}
Pair cubic_raw(double a, double b) {
  Pair p{};
  // The function takes a and b by reference and may raise them to a minimum. They are this
  // wrapper's own copies, so callers can pass constants and keep their values; linear and
  // quadratic below work the same way.
  smooth_sat_cubic_raw(a, b, p.deriv, p.value);
  return p;
}
Pair linear(double a, double b) {
  Pair p{};
  smooth_sat_linear(a, b, p.deriv, p.value);
  return p;
}
Pair quadratic(double a, double b) {
  Pair p{};
  smooth_sat_quadratic(a, b, p.deriv, p.value);
  return p;
}
Pair ramp_tol(double x) {
  Pair p{};
  // Here the value comes before the derivative, the reverse of the forms above.
  smooth_quad_ramp_tol(x, p.value, p.deriv);
  return p;
}

struct PairCase {
  std::string name;
  Pair got, want;
};

TEST(Smoothing, TwoResultFormsAtTheirBranchPoints) {
  // The slope of the linear form when both arguments are 0: they are raised to DPREC, so the ratio
  // is 1 and its derivative 1 / DPREC.
  const double g = 1.0 / DPREC;
  // The cubic is 3r^2 - 2r^3: at r = 0.25 that is 0.1875 - 0.03125 = 0.15625, with slope 1.5 -
  // 0.375 = 1.125. A denominator of 0 or less is replaced by DPREC, so 1 / 0 ends in the cap. At a
  // = b the linear and quadratic forms keep their slope, 1 and 2, and lose it only above. The
  // tolerance ramp is 2s - s^2 with s = x / 1e-5; 5e-15 below the end its slope would still be
  // 1e-4, but it already counts as the end.
  const std::vector<PairCase> cases = {
      {"cubic r<0", cubic(-0.5), {0, 0}},
      {"cubic r=0", cubic(0.0), {0, 0}},
      {"cubic r=0.25", cubic(0.25), {0.15625, 1.125}},
      {"cubic r=0.5", cubic(0.5), {0.5, 1.5}},
      {"cubic r=1", cubic(1.0), {1, 0}},
      {"cubic r=2", cubic(2.0), {1, 0}},
      {"cubic den 0",
       [] {
         Pair p{};
         smooth_sat_cubic(1.0, 0.0, p.deriv, p.value);
         return p;
       }(),
       {1, 0}},
      {"cubic den<0",
       [] {
         Pair p{};
         smooth_sat_cubic(1e-20, -1.0, p.deriv, p.value);
         return p;
       }(),
       {3 * std::pow(1e-20 / DPREC, 2) - 2 * std::pow(1e-20 / DPREC, 3),
        6 * (1e-20 / DPREC) - 6 * std::pow(1e-20 / DPREC, 2)}},
      {"cubic_b r<0", cubic_b(-1.0), {0, 0}},
      {"cubic_b r=0.5", cubic_b(0.5), {0.375, 1.25}},
      {"cubic_b r=1", cubic_b(1.0), {1, 0}},
      {"cubic_raw mid", cubic_raw(0.5, 1.0), {0.5, 1.5}},
      {"cubic_raw a=b", cubic_raw(1.0, 1.0), {1, 0}},
      {"cubic_raw just below b", cubic_raw(1.0 - 1.2e-16, 1.0), {1, 0}},
      {"cubic_raw a>b", cubic_raw(3.0, 1.0), {1, 0}},
      {"cubic_raw a<=0",
       cubic_raw(-3.0, 2.0),
       {3 * DPREC * DPREC / 4 - 2 * DPREC * DPREC * DPREC / 8, 6 * DPREC / 4 - 6 * DPREC * DPREC / 8}},
      {"linear capped", linear(2.0, 1.0), {1, 0}},
      {"linear mid", linear(0.25, 1.0), {0.25, 1}},
      {"linear a=b", linear(1.0, 1.0), {1, 1}},
      {"linear both 0", linear(0.0, 0.0), {1, g}},
      {"quadratic mid", quadratic(0.5, 1.0), {0.25, 1}},
      {"quadratic a=b", quadratic(1.0, 1.0), {1, 2}},
      {"quadratic capped", quadratic(2.0, 1.0), {1, 0}},
      {"ramp_tol x<0", ramp_tol(-1.0), {0, 0}},
      {"ramp_tol x=0", ramp_tol(0.0), {0, 0}},
      {"ramp_tol mid", ramp_tol(5e-6), {0.75, 1e5}},
      {"ramp_tol 1e-13 below", ramp_tol(1e-5 - 1e-13), {1 - 1e-16, 2e-3}},
      {"ramp_tol 5e-15 below", ramp_tol(1e-5 - 5e-15), {1, 0}},
      {"ramp_tol at tau", ramp_tol(1e-5), {1, 0}},
      {"ramp_tol above", ramp_tol(2e-5), {1, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(near(c.want.value, c.got.value, 1e-14, 1e-12)) << c.name << " value";
    // Derivatives get a wider last tolerance than values, 1e-6 against 1e-12; some of them are as
    // large as 1 / DPREC.
    EXPECT_TRUE(near(c.want.deriv, c.got.deriv, 1e-14, 1e-6)) << c.name << " deriv";
  }
}

TEST(Smoothing, RatioFormsRaiseTheirArgumentsInPlace) {
  using Form = void (*)(double&, double&, double&, double&);
  // The three forms share one signature, so a function pointer can run the same checks on each.
  // Arguments of 0 and below must come back as exactly DPREC, while ordinary ones stay untouched.
  // A caller that reuses its variables after the call sees the raised numbers.
  for (Form f : {Form{smooth_sat_cubic_raw}, Form{smooth_sat_linear}, Form{smooth_sat_quadratic}}) {
    double a = 0.0, b = -5.0, d = -1, v = -1;
    f(a, b, d, v);
    EXPECT_EQ(a, DPREC);
    EXPECT_EQ(b, DPREC);
    double a2 = 0.3, b2 = 0.6;
    f(a2, b2, d, v);
    EXPECT_EQ(a2, 0.3);
    EXPECT_EQ(b2, 0.6);
  }
}

// got is computed while the table is being built, so the loop that follows only compares.
struct ValueCase {
  std::string name;
  double got, want;
};

TEST(Smoothing, ValuesAtAndAroundBranchPoints) {
  // Slopes of the straight middle part of smooth_sat_quad, 1 / (1 - eps), for the default eps of
  // 1e-6 and for 0.1.
  const double g6 = 1.0 / (1.0 - 1e-6);
  const double g1 = 1.0 / (1.0 - 0.1);
  // For sat_quad the position is first divided by the thickness: with top 2, bottom 0 and eps 0.1,
  // x = 0.2 gives s = 0.1 and g1 * s^2 / (2 * 0.1) = g1 * 0.05. Its derivative is divided by the
  // thickness again. The last two cubic_ramp arguments are the cubic and quadratic coefficients:
  // -1 and 2 at 0.5 give -0.125 + 0.5 = 0.375. For max_quad, slope and step the width is the full
  // one, so 0.5 puts the branches at 0.25 on either side. Ramps without a range become a jump that
  // is already 1 at the level itself.
  const std::vector<ValueCase> cases = {
      {"linear_ramp below", smooth_linear_ramp(2, 1, 0.5), 0},
      {"linear_ramp at bot", smooth_linear_ramp(2, 1, 1), 0},
      {"linear_ramp mid", smooth_linear_ramp(2, 1, 1.5), 0.5},
      {"linear_ramp at top", smooth_linear_ramp(2, 1, 2), 1},
      {"linear_ramp above", smooth_linear_ramp(2, 1, 3), 1},
      {"linear_ramp no range", smooth_linear_ramp(1, 1, 1), 1},
      {"quad_linear below", smooth_quad_linear_ramp(1, 0, -0.1, 0.25), 0},
      {"quad_linear at bot", smooth_quad_linear_ramp(1, 0, 0, 0.25), 0},
      {"quad_linear corner", smooth_quad_linear_ramp(1, 0, 0.125, 0.25), 0.09375},
      {"quad_linear at a", smooth_quad_linear_ramp(1, 0, 0.25, 0.25), 0.25},
      {"quad_linear linear", smooth_quad_linear_ramp(1, 0, 0.5, 0.25), 0.5},
      {"quad_linear at R-a", smooth_quad_linear_ramp(1, 0, 0.75, 0.25), 0.75},
      {"quad_linear top corner", smooth_quad_linear_ramp(1, 0, 0.875, 0.25), 0.90625},
      {"quad_linear at top", smooth_quad_linear_ramp(1, 0, 1, 0.25), 1},
      {"quad_linear default fraction", smooth_quad_linear_ramp(1, 0, 0.5), 0.5},
      // The corners are in units of the ramp's own length only when that length is 1.
      {"quad_linear range 2", smooth_quad_linear_ramp(2, 0, 0.25, 0.25), 0.1875},
      {"sat_quad mid", smooth_sat_quad(1, 0, 0.5), 0.5},
      {"sat_quad below", smooth_sat_quad(1, 0, -1), 0},
      {"sat_quad above", smooth_sat_quad(1, 0, 2), 1},
      {"sat_quad at eps", smooth_sat_quad(1, 0, 1e-6), g6 * 5e-7},
      {"sat_quad inside eps", smooth_sat_quad(1, 0, 5e-7), g6 * 0.25e-12 / 2e-6},
      {"sat_quad satmin", smooth_sat_quad(1, 0, -1, 1e-6, 0.2), g6 * 0.2 + (1 - g6) / 2},
      {"sat_quad eps 0.1 at eps", smooth_sat_quad(2, 0, 0.2, 0.1), g1 * 0.05},
      {"sat_quad eps 0.1 at 1-eps", smooth_sat_quad(2, 0, 1.8, 0.1), 1 - g1 * 0.05},
      {"sat_quad eps 0.1 top corner", smooth_sat_quad(2, 0, 1.9, 0.1), 1 - g1 * 0.0025 / 0.2},
      {"sat_quad eps 0.1 at top", smooth_sat_quad(2, 0, 2, 0.1), 1},
      {"sat_quad no thickness below", smooth_sat_quad(1, 1, 0.5), 0},
      {"sat_quad no thickness at", smooth_sat_quad(1, 1, 1), 1},
      {"sat_quad inverted", smooth_sat_quad(0, 1, 0.5), 0},
      {"sat_quad_deriv lower corner", smooth_sat_quad_deriv(2, 0, 0.1, 0.1), g1 * 0.5 / 2},
      {"sat_quad_deriv middle", smooth_sat_quad_deriv(2, 0, 1, 0.1), g1 / 2},
      {"sat_quad_deriv upper corner", smooth_sat_quad_deriv(2, 0, 1.9, 0.1), g1 * 0.5 / 2},
      {"sat_quad_deriv at top", smooth_sat_quad_deriv(2, 0, 2, 0.1), 0},
      {"sat_quad_deriv below", smooth_sat_quad_deriv(2, 0, -1, 0.1), 0},
      {"sat_quad_deriv no thickness", smooth_sat_quad_deriv(1, 1, 1), 0},
      {"sat_quad_deriv inverted", smooth_sat_quad_deriv(0, 1, 0.5), 0},
      {"retention h=0", smooth_retention_power(1, 1, 0, 1, 2, 0.1), 0},
      {"retention h<0", smooth_retention_power(1, 3, 0, 1, 2, 0.1), 0},
      {"retention h=1", smooth_retention_power(3, 1, 0, 1, 2, 0.1), 0.1 + 0.9 / std::sqrt(2.0)},
      {"cubic_ramp below", smooth_cubic_ramp(1, 0, -0.1), 0},
      {"cubic_ramp at bot", smooth_cubic_ramp(1, 0, 0), 0},
      {"cubic_ramp mid", smooth_cubic_ramp(1, 0, 0.5), 0.5},
      {"cubic_ramp mid R=2", smooth_cubic_ramp(2, 0, 1), 0.5},
      {"cubic_ramp at top", smooth_cubic_ramp(1, 0, 1), 1},
      {"cubic_ramp drain", smooth_cubic_ramp(1, 0, 0.5, -1, 2), 0.375},
      {"cubic_ramp no range", smooth_cubic_ramp(1, 1, 1), 1},
      {"cubic_ramp no range above", smooth_cubic_ramp(1, 1, 2), 1},
      {"cubic_ramp no range below", smooth_cubic_ramp(1, 1, 0.5), 0},
      {"cubic_ramp_deriv mid R=2", smooth_cubic_ramp_deriv(2, 0, 1), 1.5 / 2},
      {"cubic_ramp_deriv drain", smooth_cubic_ramp_deriv(1, 0, 0.5, -1, 2), 1.25},
      {"cubic_ramp_deriv at top", smooth_cubic_ramp_deriv(1, 0, 1), 0},
      {"cubic_ramp_deriv at bot", smooth_cubic_ramp_deriv(1, 0, 0), 0},
      {"cubic_ramp_deriv below", smooth_cubic_ramp_deriv(1, 0, -1), 0},
      {"cubic_ramp_deriv no range", smooth_cubic_ramp_deriv(1, 1, 1), 0},
      {"cubic_ramp_deriv no range below", smooth_cubic_ramp_deriv(1, 1, 0.5), 0},
      {"hyper far below", smooth_hyper_minmax(0, 1, 3, 2, 0.5), 1},
      {"hyper far above", smooth_hyper_minmax(2, 1, 3, 2, 0.5), 3.5},
      {"hyper at q", smooth_hyper_minmax(1, 1, 3, 2, 0.5, 0.1),
       3 + (0.5 - 2) * std::sqrt(std::pow(0.1 / 0.41421356237309515, 2) - 0.01) / 2},
      {"hyper_deriv below", smooth_hyper_minmax_deriv(0, 1, 2, 0.5), 2},
      {"hyper_deriv above", smooth_hyper_minmax_deriv(2, 1, 2, 0.5), 0.5},
      {"hyper_deriv at q", smooth_hyper_minmax_deriv(1, 1, 2, 0.5), 1.25},
      {"max_quad below", smooth_max_quad(-1, 0, 0.5), 0},
      {"max_quad at -a", smooth_max_quad(-0.25, 0, 0.5), 0},
      {"max_quad at q", smooth_max_quad(0, 0, 0.5), 0.0625},
      {"max_quad default at q", smooth_max_quad(2, 2), 2 + 1e-6 / 8},
      {"max_quad inside", smooth_max_quad(0.125, 0, 0.5), 0.140625},
      {"max_quad at a", smooth_max_quad(0.25, 0, 0.5), 0.25},
      {"max_quad above", smooth_max_quad(3, 0, 0.5), 3},
      {"max_quad_deriv below", smooth_max_quad_deriv(-1, 0, 0.5), 0},
      {"max_quad_deriv at -a", smooth_max_quad_deriv(-0.25, 0, 0.5), 0},
      {"max_quad_deriv at q", smooth_max_quad_deriv(0, 0, 0.5), 0.5},
      {"max_quad_deriv inside", smooth_max_quad_deriv(0.125, 0, 0.5), 0.75},
      {"max_quad_deriv at a", smooth_max_quad_deriv(0.25, 0, 0.5), 1},
      {"slope below", smooth_slope_change(-1, 0, 1, 2, -1, 0.5), -1},
      {"slope at -a", smooth_slope_change(-0.25, 0, 1, 2, -1, 0.5), 0.5},
      {"slope at x0", smooth_slope_change(0, 0, 1, 2, -1, 0.5), 0.8125},
      {"slope at a", smooth_slope_change(0.25, 0, 1, 2, -1, 0.5), 0.75},
      {"slope above", smooth_slope_change(1, 0, 1, 2, -1, 0.5), 0},
      {"step below", smooth_step(-1, 0, 2, 4, 0.5), 2},
      {"step at -h", smooth_step(-0.25, 0, 2, 4, 0.5), 2},
      {"step at x0", smooth_step(0, 0, 2, 4, 0.5), 3},
      {"step default at x0", smooth_step(5, 5, 2, 4), 3},
      {"step inside", smooth_step(0.125, 0, 2, 4, 0.5), 3.5},
      {"step at h", smooth_step(0.25, 0, 2, 4, 0.5), 4},
  };
  for (const auto& c : cases) EXPECT_TRUE(near(c.want, c.got, 1e-14, 1e-12)) << c.name;
}

// Derivatives against centred differences, at points inside every branch.
struct FdCase {
  std::string name;
  Fn f, df;
  // Points should lie farther than h from a branch point where the slope jumps. Otherwise the
  // difference would mix two branches and match neither derivative.
  std::vector<double> xs;
  // Half the distance between the two evaluations. It has to be small against the narrowest branch
  // tested, but not so small that rounding swamps the difference.
  double h;
};

TEST(Smoothing, DerivativesMatchCentredDifferences) {
  // The steps follow the width of the curved parts. The tolerance ramp is only 1e-5 long and uses
  // 1e-11. The default sat_quad, with thickness 2 and eps 1e-6, has corners 2e-6 wide; 1 + 1e-6 is
  // the middle of the lower one, and a step of 1e-9 stays inside it. Where a slope jumps, as the
  // linear form's does at a = 2, the points 1.9 and 3.0 keep clear of it.
  const std::vector<FdCase> cases = {
      {"sat_cubic",
       [](double r) { return cubic(r).value; },
       [](double r) { return cubic(r).deriv; },
       {-0.5, 0.1, 0.5, 0.9, 1.5},
       1e-6},
      {"sat_cubic_b",
       [](double r) { return cubic_b(r).value; },
       [](double r) { return cubic_b(r).deriv; },
       {-0.5, 0.1, 0.5, 0.9, 1.5},
       1e-6},
      {"sat_cubic_raw",
       [](double a) { return cubic_raw(a, 2.0).value; },
       [](double a) { return cubic_raw(a, 2.0).deriv; },
       {0.1, 1.0, 1.9, 3.0},
       1e-6},
      {"sat_linear",
       [](double a) { return linear(a, 2.0).value; },
       [](double a) { return linear(a, 2.0).deriv; },
       {0.1, 1.0, 1.9, 3.0},
       1e-6},
      {"sat_quadratic",
       [](double a) { return quadratic(a, 2.0).value; },
       [](double a) { return quadratic(a, 2.0).deriv; },
       {0.1, 1.0, 1.9, 3.0},
       1e-6},
      {"quad_ramp_tol",
       [](double x) { return ramp_tol(x).value; },
       [](double x) { return ramp_tol(x).deriv; },
       {-1e-6, 1e-6, 5e-6, 9e-6, 2e-5},
       1e-11},
      {"sat_quad eps 0.1",
       [](double x) { return smooth_sat_quad(3, 1, x, 0.1); },
       [](double x) { return smooth_sat_quad_deriv(3, 1, x, 0.1); },
       {0.5, 1.1, 1.5, 2.0, 2.5, 2.9, 3.5},
       1e-6},
      {"sat_quad default",
       [](double x) { return smooth_sat_quad(3, 1, x); },
       [](double x) { return smooth_sat_quad_deriv(3, 1, x); },
       {1 + 1e-6, 2.0, 3 - 1e-6},
       1e-9},
      {"cubic_ramp",
       [](double x) { return smooth_cubic_ramp(4, 2, x); },
       [](double x) { return smooth_cubic_ramp_deriv(4, 2, x); },
       {1.0, 2.2, 3.0, 3.8, 5.0},
       1e-6},
      {"cubic_ramp drain",
       [](double x) { return smooth_cubic_ramp(4, 2, x, -1, 2); },
       [](double x) { return smooth_cubic_ramp_deriv(4, 2, x, -1, 2); },
       {2.2, 3.0, 3.8},
       1e-6},
      {"hyper_minmax",
       [](double x) { return smooth_hyper_minmax(x, 1, 3, 2, 0.5, 0.1); },
       [](double x) { return smooth_hyper_minmax_deriv(x, 1, 2, 0.5, 0.1); },
       {-1.0, 0.9, 1.0, 1.05, 3.0},
       1e-6},
      {"hyper_minmax default",
       [](double x) { return smooth_hyper_minmax(x, 0, 0, -1, 4); },
       [](double x) { return smooth_hyper_minmax_deriv(x, 0, -1, 4); },
       {-1e-8, 0.0, 2e-8},
       1e-11},
      {"max_quad",
       [](double x) { return smooth_max_quad(x, 1, 0.5); },
       [](double x) { return smooth_max_quad_deriv(x, 1, 0.5); },
       {0.0, 0.8, 1.0, 1.2, 2.0},
       1e-6},
  };
  for (const auto& c : cases) {
    for (double x : c.xs) {
      // The error of a centred difference shrinks with the square of h and vanishes for straight
      // and quadratic parts, so what remains there is rounding.
      const double fd = (c.f(x + c.h) - c.f(x - c.h)) / (2 * c.h);
      EXPECT_TRUE(near(fd, c.df(x), 1e-6, 1e-5)) << c.name << " at " << x;
    }
  }
}

// The smoothed functions are continuous across their branch points.
TEST(Smoothing, ContinuousAcrossBranchPoints) {
  struct Case {
    std::string name;
    Fn f;
    std::vector<double> at;
  };
  // The two evaluations are 2e-12 apart, so a continuous function may differ only by its slope
  // times that distance. The steepest one, the tolerance ramp, starts with a slope of 2e5 and
  // rises by about 2e-7 just above 0, still under the 1e-6 allowed.
  const double d = 1e-12;
  // The points follow from the arguments: sat_quad between 1 and 3 with eps 0.1 bends at 1 + 0.2
  // and 3 - 0.2, and a width of 0.5 around 1 gives 0.75 and 1.25. Derivatives are listed just for
  // sat_quad, cubic_ramp and max_quad; a form whose slope jumps at a branch, such as linear_ramp,
  // can appear only with its value.
  const std::vector<Case> cases = {
      {"sat_quad", [](double x) { return smooth_sat_quad(3, 1, x, 0.1); }, {1.0, 1.2, 2.8, 3.0}},
      {"sat_quad_deriv", [](double x) { return smooth_sat_quad_deriv(3, 1, x, 0.1); }, {1.0, 1.2, 2.8, 3.0}},
      {"cubic_ramp", [](double x) { return smooth_cubic_ramp(4, 2, x); }, {2.0, 4.0}},
      {"cubic_ramp_deriv", [](double x) { return smooth_cubic_ramp_deriv(4, 2, x); }, {2.0, 4.0}},
      {"max_quad", [](double x) { return smooth_max_quad(x, 1, 0.5); }, {0.75, 1.25}},
      {"max_quad_deriv", [](double x) { return smooth_max_quad_deriv(x, 1, 0.5); }, {0.75, 1.25}},
      {"slope_change", [](double x) { return smooth_slope_change(x, 1, 2, 3, -2, 0.5); }, {0.75, 1.25}},
      {"step", [](double x) { return smooth_step(x, 1, 2, 3, 0.5); }, {0.75, 1.25}},
      {"quad_linear_ramp", [](double x) { return smooth_quad_linear_ramp(1, 0, x, 0.25); }, {0.0, 0.25, 0.75, 1.0}},
      {"linear_ramp", [](double x) { return smooth_linear_ramp(3, 1, x); }, {1.0, 3.0}},
      {"sat_cubic", [](double r) { return cubic(r).value; }, {0.0, 1.0}},
      {"sat_cubic_b", [](double r) { return cubic_b(r).value; }, {0.0, 1.0}},
      {"quad_ramp_tol", [](double x) { return ramp_tol(x).value; }, {0.0, 1e-5}},
  };
  for (const auto& c : cases) {
    for (double x : c.at) {
      // The function is evaluated on either side and not at the branch point itself, whose own
      // value the tables above check.
      const double below = c.f(x - d), above = c.f(x + d);
      EXPECT_TRUE(near(below, above, 1e-6, 0)) << c.name << " at " << x;
    }
  }
}

}  // namespace
}  // namespace qv
