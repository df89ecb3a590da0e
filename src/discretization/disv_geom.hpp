#pragma once
// Plane geometry shared by the grids: here the unit vector and length between two points, which
// the connection-vector questions of every grid answer with.
namespace qv {

// (xcomp, ycomp, zcomp) = the unit vector from (x0, y0, z0) to (x1, y1, z1); vmag its length;
// equal points give a zero vector.
void dvg_line_unit_vector(double x0, double y0, double z0, double x1, double y1, double z1, double& xcomp,
                          double& ycomp, double& zcomp, double& vmag);

}  // namespace qv
