/*
 * Evaluates piecewise curves that replace steps and kinks, choosing a branch by where the argument
 * lies and applying a closed formula there. No state is kept between calls. Several curves come as
 * a value function and a separate derivative function; the two must keep the same branch limits
 * and helper formulas, or a Newton solver would get slopes that do not belong to its values.
 * Branches for zero width or thickness come before the divisions they protect.
 */
#include "utilities/smoothing.hpp"

#include <algorithm>
#include <cmath>

#include "utilities/constants.hpp"

namespace qv {

namespace {

// r = max(num / max(den, DPREC), 0): 0 and 0 for r <= 0, 1 and 0 for r >= 1, curve(r) between.
template <class Curve>
void ratio_curve(double num, double den, double& deriv, double& value, Curve curve) {
  // Raising den avoids a division by zero, and the outer max sends negative ratios to 0. The
  // derivative is by r, so a slope by num still needs dividing by den.
  const double r = std::max(num / std::max(den, DPREC), 0.0);
  if (r <= 0.0) {
    value = 0.0;
    deriv = 0.0;
  } else if (r < 1.0) {
    curve(r, deriv, value);
  } else {
    value = 1.0;
    deriv = 0.0;
  }
}

void raise(double& a, double& b) {
  a = std::max(a, DPREC);
  b = std::max(b, DPREC);
}

// The linear fraction of smooth_sat_quad, raised to satmin.
double sat_fraction(double top, double bot, double x, double satmin) {
  double f;
  if (x < bot) {
    f = 0.0;
  } else if (x > top) {
    f = 1.0;
  } else {
    f = (x - bot) / (top - bot);
  }
  return std::max(satmin, f);
}

}  // namespace

void smooth_sat_cubic(double num, double den, double& deriv, double& value) {
  ratio_curve(num, den, deriv, value, [](double r, double& d, double& v) {
    // The slope is 0 at both ends, so the curve joins the flat parts without a kink. At r = 0.5
    // the value is 0.5 and the derivative 1.5.
    v = 3.0 * r * r - 2.0 * r * r * r;
    d = 6.0 * r - 6.0 * r * r;
  });
}

void smooth_sat_cubic_b(double num, double den, double& deriv, double& value) {
  ratio_curve(num, den, deriv, value, [](double r, double& d, double& v) {
    // Starts with slope 0 but reaches 1 with slope 1, so the derivative drops to 0 there. At r =
    // 0.5 the value is 0.375 and the derivative 1.25.
    v = 2.0 * r * r - r * r * r;
    d = 4.0 * r - 3.0 * r * r;
  });
}

void smooth_sat_cubic_raw(double& a, double& b, double& deriv, double& value) {
  raise(a, b);
  // An a within DPREC below b already counts as having reached it.
  if (a - b > -DPREC) {
    value = 1.0;
    deriv = 0.0;
  } else {
    value = 3.0 * a * a / (b * b) - 2.0 * a * a * a / (b * b * b);
    // This derivative is by a and so contains 1/b, unlike the one from smooth_sat_cubic. For a = 1
    // and b = 2 the value is 0.5 and the derivative 0.75.
    deriv = 6.0 * a / (b * b) - 6.0 * a * a / (b * b * b);
  }
}

void smooth_sat_linear(double& a, double& b, double& deriv, double& value) {
  raise(a, b);
  value = 1.0 - (b - a) / b;
  // The comparison is strict: at a == b the value is exactly 1 and the slope is still 1/b.
  if (value > 1.0) {
    value = 1.0;
    deriv = 0.0;
  } else {
    deriv = 1.0 / b;
  }
}

void smooth_sat_quadratic(double& a, double& b, double& deriv, double& value) {
  raise(a, b);
  value = a * a / (b * b);
  deriv = 2.0 * a / (b * b);
  // Overwrites both results once a passes b: a = 3 and b = 2 give 2.25, returned as 1 with slope
  // 0.
  if (value > 1.0) {
    value = 1.0;
    deriv = 0.0;
  }
}

void smooth_quad_ramp_tol(double x, double& value, double& deriv) {
  constexpr double tol = 1.0e-5;
  if (x - tol > 0.0) {
    value = 1.0;
    deriv = 0.0;
  } else if (x <= 0.0) {
    value = 0.0;
    deriv = 0.0;
  } else if (x - tol > -1.0e-14) {
    value = 1.0;
    deriv = 0.0;
  } else {
    // The slope falls from 2/tol at 0 to 0 at tol. Halfway, at x = 5e-6, the value is 0.75 and the
    // slope 1e5.
    value = 2.0 * x / tol - x * x / (tol * tol);
    deriv = 2.0 / tol - 2.0 * x / (tol * tol);
  }
}

double smooth_linear_ramp(double top, double bot, double x) {
  if (x < bot) return 0.0;
  if (x > top) return 1.0;
  const double range = top - bot;
  if (range <= 0.0) return 1.0;  // x == bot == top: no 0/0
  return (x - bot) / range;
}

double smooth_quad_linear_ramp(double top, double bot, double x, double fraction) {
  const double range = top - bot;
  const double a = fraction * range;
  const double d = x - bot;
  if (d < 0.0) return 0.0;
  if (d < a) return 2.0 * d * d / a - d * d * d / (a * a);
  if (d < range - a) return d / range;
  if (d < range) {
    const double u = range - d;
    return 1.0 - 2.0 * u * u / a + u * u * u / (a * a);
  }
  return 1.0;
}

double smooth_sat_quad(double top, double bot, double x, double eps, double satmin) {
  if (top - bot <= 0.0) return x < bot ? 0.0 : 1.0;
  const double s = sat_fraction(top, bot, x, satmin);
  // g is the slope of the middle line, slightly above 1 to make up for the flatter corners. The
  // pieces meet: with eps = 0.1, g is about 1.111 and both formulas give about 0.0556 at s = 0.1.
  const double g = 1.0 / (1.0 - eps);
  if (s < eps) return g * s * s / (2.0 * eps);
  if (s < 1.0 - eps) return g * s + (1.0 - g) / 2.0;
  if (s < 1.0) return 1.0 - g * (1.0 - s) * (1.0 - s) / (2.0 * eps);
  return 1.0;
}

double smooth_sat_quad_deriv(double top, double bot, double x, double eps, double satmin) {
  const double range = top - bot;
  if (range <= 0.0) return 0.0;  // a cell without thickness: a step, no finite slope
  const double s = sat_fraction(top, bot, x, satmin);
  const double g = 1.0 / (1.0 - eps);
  double v;
  if (s < eps) {
    v = g * s / eps;
  } else if (s < 1.0 - eps) {
    v = g;
  } else if (s < 1.0) {
    v = g * (1.0 - s) / eps;
  } else {
    v = 0.0;
  }
  // v is the slope by the fraction s; dividing by range turns it into the slope by x.
  return v / range;
}

double smooth_retention_power(double a, double b, double c, double alpha, double n, double resid) {
  const double h = (a - b) / 2.0 - c;
  if (h <= 0.0) return 0.0;
  return resid + (1.0 - resid) / std::pow(1.0 + std::pow(alpha * h, n), 1.0 - 1.0 / n);
}

double smooth_cubic_ramp(double top, double bot, double x, double c1, double c2) {
  const double range = top - bot;
  const double d = x - bot;
  // A ramp of no width (a scaling or reduction length of 0) is a step at bot, as the quotient
  // would give, without dividing by 0.
  if (range == 0.0) return d >= 0.0 ? 1.0 : 0.0;
  // Testing the quotient and not d lets the ramp also run downwards when top < bot, since both
  // signs then cancel.
  const double t = d / range;
  if (t < 0.0) return 0.0;
  // This is c1 t^3 + c2 t^2. The ramp meets 1 at t = 1 only if c1 + c2 = 1, as with the defaults
  // -2 and 3, which give 0.5 at t = 0.5.
  if (t < 1.0) return (c1 * d / (range * range * range) + c2 / (range * range)) * d * d;
  return 1.0;
}

double smooth_cubic_ramp_deriv(double top, double bot, double x, double c1, double c2) {
  const double range = top - bot;
  const double d = x - bot;
  if (range == 0.0) return 0.0;  // a step
  const double t = d / range;
  if (!(t >= 0.0 && t < 1.0)) return 0.0;  // also x == bot == top (t is 0/0)
  // The slope is by x, so it scales with 1/range: with the defaults, range = 2 and d = 1 give
  // 0.75.
  return (3.0 * c1 * d / (range * range * range) + 2.0 * c2 / (range * range)) * d;
}

namespace {
double hyper_spread(double x, double q, double eps) {
  // c is about 2.414 eps, so c * c exceeds eps * eps and the root stays real. For nonzero eps it
  // is also positive at x == q, where the derivative divides by it.
  const double c = eps / 0.41421356237309515;
  return std::sqrt((x - q) * (x - q) - eps * eps + c * c);
}
}  // namespace

double smooth_hyper_minmax(double x, double q, double y0, double s1, double s2, double eps) {
  const double big_s = hyper_spread(x, q, eps);
  // Far from q the spread approaches |x - q|, so mn and mx approach the true minimum and maximum.
  // Their sum is x + q, so equal slopes give a straight line.
  const double mn = (x + q - big_s) / 2.0;
  const double mx = (x + q + big_s) / 2.0;
  return y0 + s1 * (mn - q) + s2 * (mx - q);
}

double smooth_hyper_minmax_deriv(double x, double q, double s1, double s2, double eps) {
  const double big_s = hyper_spread(x, q, eps);
  // Uses the same spread as the value function. At x == q the slope is the mean of s1 and s2, and
  // it tends to one of them on either side.
  return (s1 + s2 - ((x - q) / big_s) * (s1 - s2)) / 2.0;
}

double smooth_max_quad(double x, double q, double width) {
  const double a = width / 2.0;
  const double e = x - q;
  if (e < -a) return q;
  // Meets q at e = -a and x at e = a, with matching slopes 0 and 1. At x == q the result lies
  // width / 8 above q. A width of 0 never gets here, leaving the plain maximum.
  if (e < a) return q + a / 4.0 + e / 2.0 + e * e / (4.0 * a);
  return x;
}

double smooth_max_quad_deriv(double x, double q, double width) {
  const double e = x - q;
  if (e < -width / 2.0) return 0.0;
  if (e < width / 2.0) return e / width + 0.5;
  return 1.0;
}

double smooth_slope_change(double x, double x0, double y0, double s1, double s2, double width) {
  const double a = width / 2.0;
  const double e = x - x0;
  if (e < -a) return y0 + s1 * e;
  if (e < a) {
    const double r = e / a;
    // The slope changes linearly from s1 at r = -1 to s2 at r = 1. Inside the corner the curve
    // misses (x0, y0): at x0 it gives y0 + a (s2 - s1) / 4.
    return y0 + (a / 2.0) * ((s2 - s1) / 2.0 * (r * r + 1.0) + r * (s1 + s2));
  }
  return y0 + s2 * e;
}

double smooth_step(double x, double x0, double y1, double y2, double width) {
  const double h = width / 2.0;
  const double e = x - x0;
  if (e < -h) return y1;
  // Gives the mean of y1 and y2 at x0, so 2 and 6 give 4. With width 0 this branch is skipped and
  // x0 itself yields y2.
  if (e < h) return (y1 + y2 + (y2 - y1) * e / h) / 2.0;
  return y2;
}

}  // namespace qv
