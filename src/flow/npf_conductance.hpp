#pragma once
// The conductance rules of node-property flow as plain functions of numbers: the averaging of two
// half-cell conductances, the conductance of a horizontal and of a vertical connection, the
// conductivity of a rotated principal-axes tensor along a direction and the Newton derivative
// term of one horizontal pair. The node-property-flow package fills its matrix terms with them;
// the flow-to-flow exchange and the buoyancy package call them with their own arguments.
//
// A conductance C of the connection n-m gives the flow into n as C * (hm - hn), in L**2/T.
// Degenerate input (an inactive cell, a non-positive transmissivity product, a zero or undefined
// denominator) gives 0, never a division by zero. Nothing here allocates or reports.
namespace qv {

// Averaging methods of two half-cell conductances (ICELLAVG).
enum NpfCellAvg : int { CCOND_HMEAN = 0, CCOND_LMEAN = 1, CCOND_AMTLMK = 2, CCOND_AMTHMK = 3 };

// (b - a) / ln(b / a), or (a + b) / 2 when b / a lies strictly between 0.995 and 1.005.
// Callers use it only when a * b > 0.
double npf_log_mean(double a, double b);

// Conductance of two half-cells of conductivities kn, km, thicknesses bn, bm, lengths cln, clm to
// the shared face of width w, by the averaging method (0 for an unknown method).
double npf_averaged_cond(double kn, double km, double bn, double bm, double cln, double clm, double w, int method);

// Conductance of a horizontal connection (ihc 1 or 2). iupws and icdnupw are the developer
// upstream variants, which no input enables: they leave the conductance unchanged.
double npf_conn_cond(int ibdn, int ibdm, int ictn, int ictm, int inewton, int ihc, int icellavg, int iupws,
                     int icdnupw, double condsat, double hn, double hm, double satn, double satm, double hkn,
                     double hkm, double topn, double topm, double botn, double botm, double cln, double clm,
                     double w, double satomega, double satmin = 0.0);

// Conductance of a vertical connection of face area a; ivarcv / idewatcv are VARIABLECV and its
// DEWATERED variant.
double npf_cond_variant(int ibdn, int ibdm, int ictn, int ictm, int ivarcv, int idewatcv, double condsat, double hn,
                        double hm, double vkn, double vkm, double satn, double satm, double topn, double topm,
                        double botn, double botm, double a);

// Saturated thickness of two horizontally connected cells, each cut to their vertical overlap when
// ihc is 2 (then 0 where they do not overlap).
void npf_sat_thickness(int ihc, double satn, double satm, double topn, double topm, double botn, double botm,
                       double& bn, double& bm);

// Conductivity of the tensor of principal values k1, k2, k3, rotated by a1, a2, a3 (radians),
// along the unit vector (vx, vy, vz): mode 0 weighted harmonic, 1 weighted arithmetic, else 0.
double npf_tensor_k_along_vector(double k1, double k2, double k3, double a1, double a2, double a3, double vx,
                                 double vy, double vz, int mode);

// The Newton term of a horizontal pair whose upstream cell u (head hu, the top and bottom used)
// is convertible: -condsat * (hu - hd) * dS/dh at hu. The row of u gets it on the diagonal and
// term * hu on the right-hand side; the row of d gets -term at column u and -term * hu.
double npf_newton_term(double condsat, double hu, double hd, double top, double bot, double satomega,
                       double satmin);

}  // namespace qv
