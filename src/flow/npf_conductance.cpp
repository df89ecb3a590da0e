#include "flow/npf_conductance.hpp"

#include <algorithm>
#include <cmath>

#include "utilities/smoothing.hpp"

namespace qv {

double npf_log_mean(double a, double b) {
  const double ratio = b / a;
  if (ratio <= 0.995 || ratio >= 1.005) return (b - a) / std::log(ratio);
  return 0.5 * (a + b);
}

double npf_averaged_cond(double kn, double km, double bn, double bm, double cln, double clm, double w, int method) {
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

void npf_sat_thickness(int ihc, double satn, double satm, double topn, double topm, double botn, double botm,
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

double npf_conn_cond(int ibdn, int ibdm, int ictn, int ictm, int inewton, int ihc, int icellavg, int /*iupws*/,
                     int /*icdnupw*/, double condsat, double hn, double hm, double satn, double satm, double hkn,
                     double hkm, double topn, double topm, double botn, double botm, double cln, double clm,
                     double w, double satomega, double satmin) {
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

double npf_cond_variant(int ibdn, int ibdm, int ictn, int ictm, int ivarcv, int idewatcv, double condsat, double hn,
                        double hm, double vkn, double vkm, double satn, double satm, double topn, double topm,
                        double botn, double botm, double a) {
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

double npf_tensor_k_along_vector(double k1, double k2, double k3, double a1, double a2, double a3, double vx,
                                 double vy, double vz, int mode) {
  const double c1 = std::cos(a1), s1 = std::sin(a1);
  const double c2 = std::cos(a2), s2 = std::sin(a2);
  const double c3 = std::cos(a3), s3 = std::sin(a3);
  const double e1[3] = {c1 * c2, s1 * c2, s2};
  const double e2[3] = {c1 * s2 * s3 - s1 * c3, s1 * s2 * s3 + c1 * c3, -c2 * s3};
  const double e3[3] = {-c1 * s2 * c3 - s1 * s3, c1 * s3 - s1 * s2 * c3, c2 * c3};
  const double d[3] = {vx * e1[0] + vy * e1[1] + vz * e1[2], vx * e2[0] + vy * e2[1] + vz * e2[2],
                       vx * e3[0] + vy * e3[1] + vz * e3[2]};
  const double k[3] = {k1, k2, k3};
  if (mode == 1) return d[0] * d[0] * k[0] + d[1] * d[1] * k[1] + d[2] * d[2] * k[2];
  if (mode != 0) return 0.0;
  // Weighted harmonic mean without dividing by a conductivity, so that an axis perpendicular to
  // the vector drops out even when its conductivity is 0.
  double num = 1.0;
  double den = 0.0;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0.0) continue;
    num *= k[i];
    double others = 1.0;
    for (int j = 0; j < 3; ++j)
      if (j != i && d[j] != 0.0) others *= k[j];
    den += d[i] * d[i] * others;
  }
  return den > 0.0 ? num / den : 0.0;
}

double npf_newton_term(double condsat, double hu, double hd, double top, double bot, double satomega,
                       double satmin) {
  return -condsat * (hu - hd) * smooth_sat_quad_deriv(top, bot, hu, satomega, satmin);
}

}  // namespace qv
