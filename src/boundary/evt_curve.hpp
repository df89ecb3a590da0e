#pragma once
// The head-dependent rate curve of one evapotranspiration entry: the maximum rate r while the
// head h is at or above the surface s, falling to zero at the extinction depth d below it,
// linearly (one segment) or along NSEG segments whose ends are given as proportions of the
// depth (PXDP) and of the rate (PETM). The curve is returned as the two terms the entry adds to
// its cell's equation: HCOF (L2/T, the slope d(rate)/dh of the curve at h, 0 or negative) and
// RHS (L3/T), so that the entry's rate at h is HCOF * h - RHS, negative (out of the aquifer).
#include <span>

namespace qv {

struct EvtTerms {
  double hcof = 0.0;
  double rhs = 0.0;
};

// `values` is the entry's column of BOUND: SURFACE, RATE (volumetric), DEPTH, PXDP(1 .. NSEG-1),
// PETM(1 .. NSEG-1) and, with surf_rate_specified, PETM0 (the proportion of the rate at and
// above the surface). PXDP and PETM are used as given: the head's segment is the first one
// whose end lies at or below the head, and a head exactly at a segment end belongs to the upper
// segment.
EvtTerms evt_curve_terms(std::span<const double> values, int nseg, bool surf_rate_specified, double h);

}  // namespace qv
