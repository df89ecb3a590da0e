#include "flow/npf_conductance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "test_support.hpp"
#include "utilities/smoothing.hpp"

namespace qv {
namespace {

using test::near;

TEST(NpfLogMean, ArithmeticMeanInsideTheNarrowBand) {
  EXPECT_DOUBLE_EQ(npf_log_mean(1.0, 1.004), 1.002);
  EXPECT_DOUBLE_EQ(npf_log_mean(2.0, 1.995), 1.9975);
  // At a ratio of 1.01 the logarithmic form holds.
  EXPECT_TRUE(near(0.01 / std::log(1.01), npf_log_mean(1.0, 1.01), 0.0, 1e-15));
  EXPECT_TRUE(near(60.0 / std::log(4.0), npf_log_mean(20.0, 80.0), 0.0, 1e-15));
}

struct AvgCase {
  int method;
  double kn, km, bn, bm;
  double expected;
};

class NpfAveragedCond : public ::testing::TestWithParam<AvgCase> {};

// Kn and Km over thicknesses bn and bm, half-lengths 5 and 5, face width 10.
TEST_P(NpfAveragedCond, MatchesTable) {
  const AvgCase& c = GetParam();
  EXPECT_TRUE(near(c.expected, npf_averaged_cond(c.kn, c.km, c.bn, c.bm, 5.0, 5.0, 10.0, c.method), 1e-13, 1e-14));
}

INSTANTIATE_TEST_SUITE_P(
    Methods, NpfAveragedCond,
    ::testing::Values(
        // Transmissivities 20 and 48.
        AvgCase{CCOND_HMEAN, 2.0, 8.0, 10.0, 6.0, 9600.0 / 340.0},
        AvgCase{CCOND_LMEAN, 2.0, 8.0, 10.0, 6.0, 31.982866783604255},
        AvgCase{CCOND_AMTLMK, 2.0, 8.0, 10.0, 6.0, 34.624680981335125},
        AvgCase{CCOND_AMTHMK, 2.0, 8.0, 10.0, 6.0, 25.6},
        // Equal transmissivities: every method gives T * W / L.
        AvgCase{CCOND_HMEAN, 3.0, 3.0, 4.0, 4.0, 12.0}, AvgCase{CCOND_LMEAN, 3.0, 3.0, 4.0, 4.0, 12.0},
        AvgCase{CCOND_AMTLMK, 3.0, 3.0, 4.0, 4.0, 12.0}, AvgCase{CCOND_AMTHMK, 3.0, 3.0, 4.0, 4.0, 12.0},
        // A dry half-cell or a zero conductivity gives no conductance; AMT-HMK keeps the thickness
        // mean, so only a zero conductivity stops it.
        AvgCase{CCOND_HMEAN, 2.0, 8.0, 0.0, 6.0, 0.0}, AvgCase{CCOND_LMEAN, 2.0, 8.0, 10.0, 0.0, 0.0},
        AvgCase{CCOND_AMTLMK, 0.0, 8.0, 10.0, 6.0, 0.0}, AvgCase{CCOND_AMTHMK, 0.0, 0.0, 10.0, 6.0, 0.0},
        AvgCase{CCOND_AMTHMK, 0.0, 8.0, 10.0, 6.0, 0.0}, AvgCase{7, 2.0, 8.0, 10.0, 6.0, 0.0}));

// A horizontal pair: cell n from 0 to 10, cell m from 0 to 10 (tops and bottoms changed per
// test), conductivities 2 and 8, half-lengths 5, width 10, saturated conductance 77.
struct Pair {
  int ibdn = 1, ibdm = 1, ictn = 1, ictm = 1, inewton = 0, ihc = 1;
  double hn = 6.0, hm = 4.0, satn = 0.6, satm = 0.4;
  double topn = 10.0, topm = 10.0, botn = 0.0, botm = 0.0;
  double cond() const {
    return npf_conn_cond(ibdn, ibdm, ictn, ictm, inewton, ihc, CCOND_HMEAN, 0, 0, 77.0, hn, hm, satn, satm, 2.0, 8.0,
                         topn, topm, botn, botm, 5.0, 5.0, 10.0, 1.0e-6);
  }
};

TEST(NpfConnCond, InactiveCellGivesNothingAndConfinedPairTheSaturatedConductance) {
  Pair p;
  p.ibdm = 0;
  EXPECT_EQ(p.cond(), 0.0);
  p.ibdm = -1;  // a fixed-head neighbour still conducts
  p.ictn = p.ictm = 0;
  EXPECT_EQ(p.cond(), 77.0);
  p.hn = -50.0;  // whatever the heads
  EXPECT_EQ(p.cond(), 77.0);
}

TEST(NpfConnCond, ConvertibleUsesSaturatedThickness) {
  Pair p;
  p.ictm = 0;  // one convertible cell is enough
  EXPECT_TRUE(near(npf_averaged_cond(2.0, 8.0, 6.0, 4.0, 5.0, 5.0, 10.0, CCOND_HMEAN), p.cond(), 0.0, 1e-15));
  EXPECT_TRUE(near(10.0 * 12.0 * 32.0 / (12.0 * 5.0 + 32.0 * 5.0), p.cond(), 0.0, 1e-15));
}

TEST(NpfConnCond, NewtonTakesTheUpstreamSmoothedSaturation) {
  Pair p;
  p.inewton = 1;
  p.topm = 20.0;  // m: saturation 0.2 at head 4
  EXPECT_TRUE(near(77.0 * smooth_sat_quad(10.0, 0.0, 6.0, 1e-6), p.cond(), 0.0, 1e-15));
  p.hm = 6.0;  // equal heads take m
  EXPECT_TRUE(near(77.0 * smooth_sat_quad(20.0, 0.0, 6.0, 1e-6), p.cond(), 0.0, 1e-15));
  EXPECT_NEAR(p.cond(), 77.0 * 0.3, 1e-4);
  p.hn = 30.0;
  EXPECT_EQ(p.cond(), 77.0);
}

TEST(NpfConnCond, StaggeredCellsUseTheirOverlap) {
  Pair p;
  p.ihc = 2;
  // n from 5 to 10 fully saturated, m from 0 to 5: they touch but do not overlap.
  p.botn = 5.0;
  p.topm = 5.0;
  p.satn = p.satm = 1.0;
  EXPECT_EQ(p.cond(), 0.0);
  // m from 2 to 8: the overlap is 5 to 8 on both sides; m holds water up to 5 only.
  p.botm = 2.0;
  p.topm = 8.0;
  p.satm = 0.5;
  double bn = 0.0, bm = 0.0;
  npf_sat_thickness(2, p.satn, p.satm, p.topn, p.topm, p.botn, p.botm, bn, bm);
  EXPECT_DOUBLE_EQ(bn, 3.0);
  EXPECT_DOUBLE_EQ(bm, 0.0);
  p.satm = 5.0 / 6.0;  // water up to 7
  npf_sat_thickness(2, p.satn, p.satm, p.topn, p.topm, p.botn, p.botm, bn, bm);
  EXPECT_DOUBLE_EQ(bn, 3.0);
  EXPECT_NEAR(bm, 2.0, 1e-14);
  EXPECT_TRUE(near(npf_averaged_cond(2.0, 8.0, 3.0, bm, 5.0, 5.0, 10.0, CCOND_HMEAN), p.cond(), 0.0, 1e-15));
}

// Upper cell n (0..10 above m, bottom 10, top 20) at saturation 0.5, lower cell m (0..10) at 0.8,
// vertical conductivities 2 and 4, face area 100.
double variant(int ivarcv, int idewatcv, double hn, double hm) {
  return npf_cond_variant(1, 1, 1, 1, ivarcv, idewatcv, 55.0, hn, hm, 2.0, 4.0, 0.5, 0.8, 20.0, 10.0, 10.0, 0.0, 100.0);
}

TEST(NpfCondVariant, VariableCvCountsTheLowerCellSaturatedUnlessDewatered) {
  EXPECT_EQ(variant(0, 0, 15.0, 8.0), 55.0);
  EXPECT_TRUE(near(100.0 / (0.5 * 10.0 * 0.5 / 2.0 + 1.0 * 10.0 * 0.5 / 4.0), variant(1, 0, 15.0, 8.0), 0.0, 1e-15));
  EXPECT_TRUE(near(100.0 / (0.5 * 10.0 * 0.5 / 2.0 + 0.8 * 10.0 * 0.5 / 4.0), variant(1, 1, 15.0, 8.0), 0.0, 1e-15));
  // Both heads at or above their tops: the saturated conductance.
  EXPECT_EQ(variant(1, 1, 20.0, 10.0), 55.0);
  // An inactive cell, or two confined cells.
  EXPECT_EQ(npf_cond_variant(1, 0, 1, 1, 1, 0, 55.0, 15.0, 8.0, 2.0, 4.0, 0.5, 0.8, 20.0, 10.0, 10.0, 0.0, 100.0), 0.0);
  EXPECT_EQ(npf_cond_variant(1, 1, 0, 0, 1, 0, 55.0, 15.0, 8.0, 2.0, 4.0, 0.5, 0.8, 20.0, 10.0, 10.0, 0.0, 100.0),
            55.0);
  // No thickness at all with a zero conductivity: no conductance rather than an undefined one.
  EXPECT_EQ(npf_cond_variant(1, 1, 1, 1, 1, 1, 55.0, 4.0, 4.0, 0.0, 0.0, 0.0, 0.0, 5.0, 5.0, 5.0, 5.0, 100.0), 0.0);
}

TEST(NpfTensorK, PrincipalAxesAndRotations) {
  constexpr double pi = std::numbers::pi;
  // Unrotated: x sees K1, y K2, z K3.
  EXPECT_DOUBLE_EQ(npf_tensor_k_along_vector(5.0, 2.0, 0.5, 0, 0, 0, 1, 0, 0, 0), 5.0);
  EXPECT_DOUBLE_EQ(npf_tensor_k_along_vector(5.0, 2.0, 0.5, 0, 0, 0, 0, -1, 0, 0), 2.0);
  EXPECT_DOUBLE_EQ(npf_tensor_k_along_vector(5.0, 2.0, 0.5, 0, 0, 0, 0, 0, 1, 0), 0.5);
  // ANGLE1 of 90 degrees turns the K1 axis onto y.
  EXPECT_NEAR(npf_tensor_k_along_vector(5.0, 2.0, 0.5, pi / 2, 0, 0, 0, 1, 0, 0), 5.0, 1e-12);
  EXPECT_NEAR(npf_tensor_k_along_vector(5.0, 2.0, 0.5, pi / 2, 0, 0, 1, 0, 0, 0), 2.0, 1e-12);
  // ANGLE2 of 90 degrees raises the K1 axis to vertical.
  EXPECT_NEAR(npf_tensor_k_along_vector(5.0, 2.0, 0.5, 0, pi / 2, 0, 0, 0, 1, 0), 5.0, 1e-12);
  // Halfway between K1 and K2: harmonic 1 / (0.5/5 + 0.5/2), arithmetic 0.5 * (5 + 2).
  const double r = std::sqrt(0.5);
  EXPECT_NEAR(npf_tensor_k_along_vector(5.0, 2.0, 0.5, 0, 0, 0, r, r, 0, 0), 1.0 / (0.1 + 0.25), 1e-12);
  EXPECT_NEAR(npf_tensor_k_along_vector(5.0, 2.0, 0.5, 0, 0, 0, r, r, 0, 1), 3.5, 1e-12);
  // An axis perpendicular to the vector drops out even with a conductivity of 0.
  EXPECT_DOUBLE_EQ(npf_tensor_k_along_vector(5.0, 2.0, 0.0, 0, 0, 0, 1, 0, 0, 0), 5.0);
  EXPECT_EQ(npf_tensor_k_along_vector(5.0, 2.0, 0.0, 0, 0, 0, 0, 0, 1, 0), 0.0);
  EXPECT_EQ(npf_tensor_k_along_vector(5.0, 2.0, 0.5, 0, 0, 0, 1, 0, 0, 2), 0.0);
}

TEST(NpfNewtonTerm, IsTheHeadDerivativeOfTheUpstreamConductance) {
  // Flow into u from d with the conductance of u's smoothed saturation.
  const double csat = 40.0, hd = 3.0, top = 10.0, bot = 0.0, omega = 1e-6;
  auto q = [&](double hu) { return csat * smooth_sat_quad(top, bot, hu, omega) * (hd - hu); };
  for (double hu : {4.0, 7.5, 9.0}) {
    const double eps = 1e-6;
    const double dq = (q(hu + eps) - q(hu - eps)) / (2 * eps);
    const double c = csat * smooth_sat_quad(top, bot, hu, omega);
    // dq/dhu = -C + term: the Picard part is the conductance, the term the rest.
    EXPECT_NEAR(dq, -c + npf_newton_term(csat, hu, hd, top, bot, omega, 0.0), 1e-6) << hu;
  }
  EXPECT_EQ(npf_newton_term(csat, 12.0, hd, top, bot, omega, 0.0), 0.0);  // fully saturated
}

}  // namespace
}  // namespace qv
