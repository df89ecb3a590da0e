#pragma once
// Smoothing functions of the Newton formulation: saturations, ramps, minimums and maximums with
// their kinks replaced by smooth curves, so that the flow model and the advanced packages see
// continuous values and slopes. All are pure functions of doubles.
//
// Notation: d = x - bot and R = top - bot for the functions taking a top and a bottom. Arguments
// passed by reference to the ratio forms (smooth_sat_cubic_raw and the linear and quadratic ones) are raised to at
// least DPREC (2**-52) and written back. Functions returning two quantities write them into the two trailing arguments,
// in the order of their declaration.
namespace qv {

// r = max(num / max(den, DPREC), 0): value 3r^2 - 2r^3 between 0 and 1, derivative by r.
void smooth_sat_cubic(double num, double den, double& deriv, double& value);
// The same r: value 2r^2 - r^3 between 0 and 1, derivative by r.
void smooth_sat_cubic_b(double num, double den, double& deriv, double& value);
// Value 3a^2/b^2 - 2a^3/b^3 until a reaches b (then 1), derivative by a.
void smooth_sat_cubic_raw(double& a, double& b, double& deriv, double& value);
// Value a/b, at most 1; derivative 1/b (0 once the value is capped).
void smooth_sat_linear(double& a, double& b, double& deriv, double& value);
// Value a^2/b^2, at most 1; derivative 2a/b^2 (0 once capped).
void smooth_sat_quadratic(double& a, double& b, double& deriv, double& value);
// Quadratic ramp from 0 at x <= 0 to 1 at x >= 1e-5 (or within 1e-14 below it).
void smooth_quad_ramp_tol(double x, double& value, double& deriv);

// 0 below bot, 1 above top, d/R between (1 when top == bot == x).
double smooth_linear_ramp(double top, double bot, double x);
// Linear ramp from bot to top with cubic corners of width fraction * R.
double smooth_quad_linear_ramp(double top, double bot, double x, double fraction = 0.01);
// Saturated fraction of a cell between bot and top, both corners smoothed over eps, at least
// satmin; 0 below bot and 1 from bot up when top <= bot.
double smooth_sat_quad(double top, double bot, double x, double eps = 1.0e-6, double satmin = 0.0);
// Its derivative by x; 0 when top <= bot.
double smooth_sat_quad_deriv(double top, double bot, double x, double eps = 1.0e-6, double satmin = 0.0);
// h = (a - b)/2 - c: 0 for h <= 0, else resid + (1 - resid) / (1 + (alpha h)^n)^(1 - 1/n).
double smooth_retention_power(double a, double b, double c, double alpha, double n, double resid);
// t = d/R: 0 below 0, c1 t^3 + c2 t^2 up to 1, then 1.
double smooth_cubic_ramp(double top, double bot, double x, double c1 = -2.0, double c2 = 3.0);
// Its derivative by x: 0 outside 0 <= t < 1.
double smooth_cubic_ramp_deriv(double top, double bot, double x, double c1 = -2.0, double c2 = 3.0);
// A line of slope s1 below q and s2 above it, through y0 at q, with a hyperbolic corner of size
// eps: y0 + s1 (min(x, q) - q) + s2 (max(x, q) - q), min and max smoothed.
double smooth_hyper_minmax(double x, double q, double y0, double s1, double s2, double eps = 1.0e-8);
// Its derivative by x.
double smooth_hyper_minmax_deriv(double x, double q, double s1, double s2, double eps = 1.0e-8);
// max(x, q) with a quadratic corner of the given width.
double smooth_max_quad(double x, double q, double width = 1.0e-6);
double smooth_max_quad_deriv(double x, double q, double width = 1.0e-6);
// A line through (x0, y0) of slope s1 before x0 and s2 after it, the change smoothed over width.
double smooth_slope_change(double x, double x0, double y0, double s1, double s2, double width = 1.0e-6);
// y1 before x0, y2 after it, a linear change over width.
double smooth_step(double x, double x0, double y1, double y2, double width = 1.0e-6);

}  // namespace qv
