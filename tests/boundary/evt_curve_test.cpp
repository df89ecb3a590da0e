#include "boundary/evt_curve.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.hpp"

namespace qv {
namespace {

// Rate of an entry at head h: HCOF * h - RHS.
double rate_at(const std::vector<double>& values, int nseg, bool surf, double h) {
  const EvtTerms t = evt_curve_terms(values, nseg, surf, h);
  return t.hcof * h - t.rhs;
}

struct CurveCase {
  const char* name;
  std::vector<double> values;  // SURFACE, RATE, DEPTH, PXDP..., PETM..., [PETM0]
  int nseg;
  bool surf;
  double h;
  double expected;  // rate, in units of the maximum rate r = 2
};

class EvtCurveTable : public ::testing::TestWithParam<CurveCase> {};

TEST_P(EvtCurveTable, RateAtHead) {
  const CurveCase& c = GetParam();
  EXPECT_TRUE(test::near(c.expected * 2.0, rate_at(c.values, c.nseg, c.surf, c.h), 1e-12, 1e-12)) << c.name;
}

const std::vector<double> kLinear = {10.0, 2.0, 2.0};
const std::vector<double> kTwoSeg = {10.0, 2.0, 2.0, 0.5, 0.2};
const std::vector<double> kThreeSegP0 = {10.0, 2.0, 4.0, 0.25, 0.5, 0.6, 0.3, 0.8};

INSTANTIATE_TEST_SUITE_P(
    Cases, EvtCurveTable,
    ::testing::Values(
        CurveCase{"linear above surface", kLinear, 1, false, 11.0, -1.0},
        CurveCase{"linear at surface", kLinear, 1, false, 10.0, -1.0},
        CurveCase{"linear half depth", kLinear, 1, false, 9.0, -0.5},
        CurveCase{"linear at extinction", kLinear, 1, false, 8.0, 0.0},
        CurveCase{"linear below extinction", kLinear, 1, false, 5.0, 0.0},
        CurveCase{"two segments in the first", kTwoSeg, 2, false, 9.5, -0.6},
        CurveCase{"two segments at the joint", kTwoSeg, 2, false, 9.0, -0.2},
        CurveCase{"two segments in the second", kTwoSeg, 2, false, 8.5, -0.1},
        CurveCase{"two segments at extinction", kTwoSeg, 2, false, 8.0, 0.0},
        CurveCase{"two segments at surface", kTwoSeg, 2, false, 10.0, -1.0},
        CurveCase{"PETM0 at surface", {10.0, 2.0, 2.0, 0.5}, 1, true, 10.0, -0.5},
        CurveCase{"PETM0 ignored by the linear curve", {10.0, 2.0, 2.0, 0.5}, 1, true, 9.0, -0.5},
        CurveCase{"PETM0 just below surface", {10.0, 2.0, 2.0, 0.5}, 1, true, 10.0 - 1e-9, -(1.0 - 0.5e-9)},
        // Three segments from PETM0 = 0.8: ends at depths 1 and 2 (rates 0.6, 0.3), then 4 (0).
        CurveCase{"three segments from PETM0, first", kThreeSegP0, 3, true, 9.5, -0.7},
        CurveCase{"three segments from PETM0, second", kThreeSegP0, 3, true, 8.5, -0.45},
        CurveCase{"three segments from PETM0, last", kThreeSegP0, 3, true, 7.0, -0.15},
        CurveCase{"three segments, above surface", kThreeSegP0, 3, true, 12.0, -0.8},
        CurveCase{"zero depth at surface", {10.0, 2.0, 0.0}, 1, false, 10.0, -1.0},
        CurveCase{"zero depth below surface", {10.0, 2.0, 0.0}, 1, false, 9.99, 0.0},
        CurveCase{"negative depth below surface", {10.0, 2.0, -1.0, 0.5, 0.2}, 2, false, 9.5, 0.0},
        // A proportion beyond the depth is used as given: the first segment reaches to 3.
        CurveCase{"PXDP beyond the depth", {10.0, 2.0, 2.0, 1.5, 0.2}, 2, false, 9.0, -(1.0 - 0.8 / 3.0)}),
    [](const ::testing::TestParamInfo<CurveCase>& i) { return "case" + std::to_string(i.index); });

// HCOF is the slope of the rate: a centred difference of the rate away from the segment ends
// matches it, and the curve is continuous across the ends.
TEST(EvtCurve, HcofIsTheSlopeAndTheCurveIsContinuous) {
  struct Curve {
    std::vector<double> values;
    int nseg;
    bool surf;
    std::vector<double> ends;  // heads of the segment ends below the surface
  };
  const std::vector<Curve> curves = {
      {kLinear, 1, false, {8.0}}, {kTwoSeg, 2, false, {9.0, 8.0}}, {kThreeSegP0, 3, true, {9.0, 8.0, 6.0}}};
  const double eps = 1e-6;
  for (const Curve& c : curves) {
    for (double h = 5.05; h < 10.9; h += 0.1) {
      bool near_end = h > 9.99 && h < 10.01;
      for (double e : c.ends) near_end = near_end || (h > e - 0.01 && h < e + 0.01);
      if (near_end) continue;
      const double slope =
          (rate_at(c.values, c.nseg, c.surf, h + eps) - rate_at(c.values, c.nseg, c.surf, h - eps)) / (2.0 * eps);
      EXPECT_TRUE(test::near(slope, evt_curve_terms(c.values, c.nseg, c.surf, h).hcof, 1e-6, 1e-6))
          << "nseg " << c.nseg << " h " << h;
    }
    for (double e : c.ends) {
      EXPECT_TRUE(test::near(rate_at(c.values, c.nseg, c.surf, e - 1e-9), rate_at(c.values, c.nseg, c.surf, e + 1e-9),
                             1e-7, 0.0))
          << "nseg " << c.nseg << " end " << e;
    }
  }
}

}  // namespace
}  // namespace qv
