/*
 * Finds the conductivity of a rotated anisotropic tensor along a direction, and the derivative
 * term for upstream-weighted horizontal flow. The angles become three perpendicular unit axes, the
 * direction is projected on them, and the principal conductivities are averaged with the squared
 * projections as weights. Callers that reuse one rotation can form the axes once.
 */
#include "flow/npf_conductance.hpp"

#include <algorithm>
#include <cmath>

#include "utilities/smoothing.hpp"

namespace qv {

TensorAxes npf_tensor_axes(double a1, double a2, double a3) {
  const double c1 = std::cos(a1), s1 = std::sin(a1);
  const double c2 = std::cos(a2), s2 = std::sin(a2);
  const double c3 = std::cos(a3), s3 = std::sin(a3);
  return {{c1 * c2, s1 * c2, s2},
          {c1 * s2 * s3 - s1 * c3, s1 * s2 * s3 + c1 * c3, -c2 * s3},
          {-c1 * s2 * c3 - s1 * s3, c1 * s3 - s1 * s2 * c3, c2 * c3}};
}

double npf_tensor_k_along_vector(double k1, double k2, double k3, double a1, double a2, double a3, double vx, double vy,
                                 double vz, int mode) {
  return npf_tensor_k_along_axes(k1, k2, k3, npf_tensor_axes(a1, a2, a3), vx, vy, vz, mode);
}

double npf_tensor_k_along_axes(double k1, double k2, double k3, const TensorAxes& axes, double vx, double vy, double vz,
                               int mode) {
  const double* e1 = axes.e1;
  const double* e2 = axes.e2;
  const double* e3 = axes.e3;
  // Components of the direction along the principal axes; for a unit vector their squares sum to 1
  // and serve as weights.
  const double d[3] = {vx * e1[0] + vy * e1[1] + vz * e1[2], vx * e2[0] + vy * e2[1] + vz * e2[2],
                       vx * e3[0] + vy * e3[1] + vz * e3[2]};
  const double k[3] = {k1, k2, k3};
  if (mode == 1) return d[0] * d[0] * k[0] + d[1] * d[1] * k[1] + d[2] * d[2] * k[2];
  if (mode != 0) return 0.0;
  // Weighted harmonic mean without dividing by a conductivity, so that an axis perpendicular to
  // the vector drops out even when its conductivity is 0.
  double num = 1.0;
  // This is 1 / sum(d^2 / k) with the fractions cleared. For k = (10, 1, 0) and d = (0.6, 0.8, 0),
  // num is 10 and den is 0.36 * 1 + 0.64 * 10 = 6.76, giving about 1.48.
  double den = 0.0;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0.0) continue;
    num *= k[i];
    double others = 1.0;
    for (int j = 0; j < 3; ++j)
      if (j != i && d[j] != 0.0) others *= k[j];
    den += d[i] * d[i] * others;
  }
  // A zero conductivity along an axis the vector does touch makes the result 0.
  return den > 0.0 ? num / den : 0.0;
}

double npf_newton_term(double condsat, double hu, double hd, double top, double bot, double satomega, double satmin) {
  return -condsat * (hu - hd) * smooth_sat_quad_deriv(top, bot, hu, satomega, satmin);
}

}  // namespace qv
