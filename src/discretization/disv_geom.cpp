#include "discretization/disv_geom.hpp"

#include <cmath>

namespace qv {

void dvg_line_unit_vector(double x0, double y0, double z0, double x1, double y1, double z1, double& xcomp,
                          double& ycomp, double& zcomp, double& vmag) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double dz = z1 - z0;
  vmag = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Two equal points have no direction (and the run traps divisions by zero).
  if (vmag == 0.0) {
    xcomp = ycomp = zcomp = 0.0;
    return;
  }
  xcomp = dx / vmag;
  ycomp = dy / vmag;
  zcomp = dz / vmag;
}

}  // namespace qv
