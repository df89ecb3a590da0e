#pragma once
// The conductance rules of node-property flow as plain functions of numbers: the averaging of two
// half-cell conductances, the conductance of a horizontal and of a vertical connection, the
// conductivity of a rotated principal-axes tensor along a direction and the Newton derivative
// term of one horizontal pair. The node-property-flow package fills its matrix terms with them;
// the flow-to-flow exchange and the buoyancy package call them with their own arguments.
//
// A conductance C of the connection n-m gives the flow into n as C * (hm - hn), in L**2/T.
// Degenerate input (an inactive cell, a non-positive transmissivity product, a zero or undefined
// denominator) gives 0, never a division by zero. Nothing here allocates or reports. The rules
// the matrix fill calls for every connection are inline, so that a confined pair costs no call.
#include <algorithm>
#include <cmath>

#include "utilities/smoothing.hpp"

namespace qv {

// Averaging methods of two half-cell conductances (ICELLAVG).
enum NpfCellAvg : int { CCOND_HMEAN = 0, CCOND_LMEAN = 1, CCOND_AMTLMK = 2, CCOND_AMTHMK = 3 };

// (b - a) / ln(b / a), or (a + b) / 2 when b / a lies strictly between 0.995 and 1.005.
// Callers use it only when a * b > 0.
inline double npf_log_mean(double a, double b) {
  const double ratio = b / a;
  if (ratio <= 0.995 || ratio >= 1.005) return (b - a) / std::log(ratio);
  return 0.5 * (a + b);
}

// Conductance of two half-cells of conductivities kn, km, thicknesses bn, bm, lengths cln, clm to
// the shared face of width w, by the averaging method (0 for an unknown method).
inline double npf_averaged_cond(double kn, double km, double bn, double bm, double cln, double clm, double w,
                                int method) {
  const double tn = kn * bn;
  const double tm = km * bm;
  switch (method) {
    case CCOND_HMEAN:
      return tn * tm > 0.0 ? w * tn * tm / (tn * clm + tm * cln) : 0.0;
    case CCOND_LMEAN: {
      const double mean = tn * tm > 0.0 ? npf_log_mean(tn, tm) : 0.0;
      return mean * w / (cln + clm);
    }
    case CCOND_AMTLMK: {
      const double mean = kn * km > 0.0 ? npf_log_mean(kn, km) : 0.0;
      return mean * 0.5 * (bn + bm) * w / (cln + clm);
    }
    case CCOND_AMTHMK: {
      const double denom = km * cln + kn * clm;
      const double kmean = denom > 0.0 ? kn * km / denom : 0.0;
      return kmean * 0.5 * (bn + bm) * w;
    }
    default:
      return 0.0;
  }
}

// Saturated thickness of two horizontally connected cells, each cut to their vertical overlap when
// ihc is 2 (then 0 where they do not overlap).
inline void npf_sat_thickness(int ihc, double satn, double satm, double topn, double topm, double botn, double botm,
                              double& bn, double& bm) {
  bn = (topn - botn) * satn;
  bm = (topm - botm) * satm;
  if (ihc == 2) {
    const double t = std::min(topn, topm);
    const double b = std::max(botn, botm);
    bn = std::max(0.0, std::min(botn + bn, t) - b);
    bm = std::max(0.0, std::min(botm + bm, t) - b);
  }
}

// Conductance of a horizontal connection (ihc 1 or 2). iupws and icdnupw are the developer
// upstream variants, which no input enables: they leave the conductance unchanged.
inline double npf_conn_cond(int ibdn, int ibdm, int ictn, int ictm, int inewton, int ihc, int icellavg, int /*iupws*/,
                            int /*icdnupw*/, double condsat, double hn, double hm, double satn, double satm, double hkn,
                            double hkm, double topn, double topm, double botn, double botm, double cln, double clm,
                            double w, double satomega, double satmin = 0.0) {
  if (ibdn == 0 || ibdm == 0) return 0.0;
  if (ictn == 0 && ictm == 0) return condsat;
  if (inewton == 1) {
    // Upstream weighting of the smoothed saturation; equal heads take m.
    if (hn > hm) return condsat * smooth_sat_quad(topn, botn, hn, satomega, satmin);
    return condsat * smooth_sat_quad(topm, botm, hm, satomega, satmin);
  }
  double bn = 0.0, bm = 0.0;
  npf_sat_thickness(ihc, satn, satm, topn, topm, botn, botm, bn, bm);
  return npf_averaged_cond(hkn, hkm, bn, bm, cln, clm, w, icellavg);
}

// Conductance of a vertical connection of face area a; ivarcv / idewatcv are VARIABLECV and its
// DEWATERED variant.
inline double npf_cond_variant(int ibdn, int ibdm, int ictn, int ictm, int ivarcv, int idewatcv, double condsat,
                               double hn, double hm, double vkn, double vkm, double satn, double satm, double topn,
                               double topm, double botn, double botm, double a) {
  if (ibdn == 0 || ibdm == 0) return 0.0;
  if (ivarcv != 0 && (ictn != 0 || ictm != 0) && (hn < topn || hm < topm)) {
    double sn = satn;
    double sm = satm;
    if (idewatcv == 0) {
      // The lower cell counts as fully saturated.
      if (botn > botm) {
        sm = 1.0;
      } else {
        sn = 1.0;
      }
    }
    const double d = sn * (topn - botn) * 0.5 / vkn + sm * (topm - botm) * 0.5 / vkm;
    // A zero conductivity with zero thickness leaves d undefined: no conductance either way.
    return d > 0.0 ? a / d : 0.0;
  }
  return condsat;
}

// Conductivity of the tensor of principal values k1, k2, k3, rotated by a1, a2, a3 (radians),
// along the unit vector (vx, vy, vz): mode 0 weighted harmonic, 1 weighted arithmetic, else 0.
double npf_tensor_k_along_vector(double k1, double k2, double k3, double a1, double a2, double a3, double vx, double vy,
                                 double vz, int mode);
// The principal axes of a tensor rotated by a1, a2, a3 (radians), as unit vectors.
struct TensorAxes {
  double e1[3], e2[3], e3[3];
};
TensorAxes npf_tensor_axes(double a1, double a2, double a3);
// npf_tensor_k_along_vector with the axes already formed (the same numbers).
double npf_tensor_k_along_axes(double k1, double k2, double k3, const TensorAxes& axes, double vx, double vy, double vz,
                               int mode);

// The Newton term of a horizontal pair whose upstream cell u (head hu, the top and bottom used)
// is convertible: -condsat * (hu - hd) * dS/dh at hu. The row of u gets it on the diagonal and
// term * hu on the right-hand side; the row of d gets -term at column u and -term * hu.
double npf_newton_term(double condsat, double hu, double hd, double top, double bot, double satomega, double satmin);

}  // namespace qv
