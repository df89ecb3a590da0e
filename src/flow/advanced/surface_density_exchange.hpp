#pragma once
// The variable-density correction of the exchange between a surface-water feature (a lake
// connection, a stream reach) and its aquifer cell, shared by the lake and stream packages.
// A level below the feature's bottom is taken at the bottom and the other side's density then
// applies; with both levels below the bottom, or no cell density yet (0), nothing is added.
// The density part (mean relative density - 1) * cond moves into the coefficients (hcof, rhs)
// and the flow (L**3/T, positive into the feature); with both levels above the bottom the
// elevation part, the height of the levels' mean over the mean of the two elevations times
// cond * (cell density - feature density), adds to the right-hand side and the flow.

namespace qv {

// The DENSETERMS of one entry and the two elevations of the elevation part.
struct SurfaceDensity {
  double feature = 0.0;       // relative density of the feature's water
  double cell = 0.0;          // relative density of the cell's water
  double elev_feature = 0.0;  // elevation of the feature's side
  double elev_cell = 0.0;     // elevation of the cell
};

void surface_density_exchange(const SurfaceDensity& rho, double stage, double head, double cond, double bottom,
                              double& flow, double& hcof, double& rhs);

}  // namespace qv
