#include "boundary/evt_curve.hpp"

#include <cstddef>

namespace qv {

EvtTerms evt_curve_terms(std::span<const double> values, int nseg, bool surf_rate_specified, double h) {
  // values[c - 1] is column c of the entry.
  auto col = [&](int c) { return values[static_cast<std::size_t>(c - 1)]; };
  EvtTerms t;
  const double s = col(1);
  const double r = col(2);
  const double d = col(3);
  const double p0 = surf_rate_specified ? col(2 * nseg + 2) : 1.0;
  if (h >= s) {
    t.rhs = r * p0;
    return t;
  }
  // At or below the extinction depth, or without a positive depth: nothing leaves.
  if (d <= s - h) return t;
  if (nseg <= 1) {
    t.hcof = -r / d;
    t.rhs = r - (s * r) / d;
    return t;
  }
  double w = 0.0;  // depth proportion at the start of the segment
  double v = p0;   // rate proportion there
  for (int j = 1; j <= nseg; ++j) {
    const double a = j < nseg ? col(3 + j) : 1.0;
    const double b = j < nseg ? col(nseg + 2 + j) : 0.0;
    if (d * a >= s - h) {
      // d*w < s - h <= d*a here, so a > w: the segment has a length.
      t.hcof = -((v - b) * r) / ((a - w) * d);
      t.rhs = (s - d * w) * t.hcof + r * v;
      return t;
    }
    w = a;
    v = b;
  }
  return t;  // not reached: the last segment ends at the full depth, below the head
}

}  // namespace qv
