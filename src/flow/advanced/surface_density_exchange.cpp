#include "flow/advanced/surface_density_exchange.hpp"

namespace qv {

void surface_density_exchange(const SurfaceDensity& rho, double stage, double head, double cond, double bottom,
                              double& flow, double& hcof, double& rhs) {
  // Written as "not at or above" so that a level that is not a number counts as below.
  const bool stage_below = !(stage >= bottom);
  const bool head_below = !(head >= bottom);
  const double ss = stage_below ? bottom : stage;
  const double hh = head_below ? bottom : head;
  const double rfeature = stage_below ? rho.cell : rho.feature;
  const double rcell = head_below ? rho.feature : rho.cell;
  if (rcell == 0.0) return;
  if (stage_below && head_below) return;
  const double d1 = cond * (0.5 * (rfeature + rcell) - 1.0);
  hcof -= d1;
  rhs -= d1 * ss;
  flow += d1 * (hh - ss);
  if (!stage_below && !head_below) {
    const double d2 = cond * (0.5 * (hh + ss) - 0.5 * (rho.elev_feature + rho.elev_cell)) * (rcell - rfeature);
    rhs += d2;
    flow += d2;
  }
}

}  // namespace qv
