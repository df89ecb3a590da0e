// Storage terms of the compaction package: coarse-grained and no-delay interbed storage with
// their water-compressibility terms, the delay-bed solution, the convergence measure, the flows
// of a step and the budget rows and records.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "discretization/connections.hpp"
#include "discretization/dis_base.hpp"
#include "flow/compaction/gwf_csub.hpp"
#include "output/budget.hpp"
#include "simulation/sim_control.hpp"
#include "simulation/tdis.hpp"
#include "utilities/number_format.hpp"
#include "utilities/print_formats.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// Each label is 16 characters wide, blanks included. The same texts name the rows of csub_bd and
// the records of csub_save_model_flows, so a change to one shows in both outputs.
const char* const kTextCgElastic = " CSUB-CGELASTIC ";
const char* const kTextElastic = "   CSUB-ELASTIC ";
const char* const kTextInelastic = " CSUB-INELASTIC ";
const char* const kTextWaterComp = " CSUB-WATERCOMP ";
const char* const kRowLabel = "            CSUB";

// The delay-bed solve ends well before this; reaching it means the bed does not settle.
constexpr int kMaxDelayIterations = 100;
constexpr double kDhClose = 2.220446049250313e-14;
constexpr double kDhStall = 2.220446049250313e-16;

// A step of length 10 gives 0.1. A step of length 0 gives 0, so the storage rates vanish instead
// of dividing by zero.
double tled_of(double delt) {
  return delt > 0.0 ? 1.0 / delt : 0.0;
}

// A term of cell n in the model's equations: hcof on the cell's diagonal, r on its right-hand side.
void add_cell_term(const Array1<double>& amat, const Array1<double>& rhs, const Array1<int>& idxglo,
                   const ConnectionsType& con, int n, double hcof, double r) {
  // con.ia(n) is the position of the diagonal in row n, and idxglo leads from there to the entry
  // in amat. Both lines add, because the coarse-grained, interbed and water terms of one cell pile
  // up in the same places.
  amat(idxglo(con.ia(n))) += hcof;
  rhs(n) += r;
}

// The errors of a bed (named as the messages name it) whose thickness b or porosity t, adjusted
// for its compaction, is no longer positive.
void store_adjusted_errors(const std::string& bed, double b, double t) {
  // The errors are only stored and control returns to the caller, which carries on. The error
  // count is tested later, in csub_fc, csub_cq and csub_delay_solve.
  if (b <= 0.0) sim_store_error("Adjusted thickness for " + bed + " is less than or equal to 0 (" + fmt_g0(b) + ").");
  if (t <= 0.0) sim_store_error("Adjusted theta for " + bed + " is less than or equal to 0 (" + fmt_g0(t) + ").");
}

}  // namespace

// ---- small formulas -----------------------------------------------------------------------

double GwfCsubType::csub_calc_theta(double e) {
  // A void ratio of 0.25 gives 0.25 / 1.25 = 0.2.
  return e / (1.0 + e);
}

// sn belongs to the new head and so to the old one. A cell with stoiconv 0 counts as full whatever
// its head. With ieslag set, so takes the value of sn, which is why the Newton terms then also
// differentiate the old-stress part.
void GwfCsubType::csub_calc_sat(int n, double h, double hold, double& sn, double& so) const {
  if (stoiconv(n) == 0) {
    sn = so = 1.0;
    return;
  }
  const double top = dis->top(n), bot = dis->bot(n);
  sn = smooth_sat_quad(top, bot, h, *satomega);
  so = smooth_sat_quad(top, bot, hold, *satomega);
  if (*ieslag != 0) so = sn;
}

// Where the saturation does not depend on the head the slope is 0, and the Newton parts that
// multiply by it drop out.
double GwfCsubType::csub_calc_sat_derivative(int n, double h) const {
  if (stoiconv(n) == 0) return 0.0;
  return smooth_sat_quad_deriv(dis->top(n), dis->bot(n), h, *satomega);
}

// Factor that turns a compression index into a specific storage: 1 / ((1 + e) * stress). With a
// void ratio of 0.25 and an adjusted stress of 40 it is 1 / 50 = 0.02. With ieslag set the stress
// is the old one, so the factor no longer follows the stress of the iteration. A stress of 0 gives
// 0, but a negative one gives a negative factor.
double GwfCsubType::csub_calc_sfacts(int n, double bot, double znode, double theta_in, double es, double es0) const {
  const double sv = *ieslag == 0 ? es : es0;
  const double e = csub_calc_void_ratio(theta_in);
  const double denom = (1.0 + e) * csub_calc_adjes(n, sv, bot, znode);
  return denom != 0.0 ? 1.0 / denom : 0.0;
}

// A positive c thins the bed and lowers its porosity. The callers pass initial values together
// with the total compaction. Thickness 10, porosity 0.2 and c 0.1 give a strain of -0.01, a void
// ratio going from 0.25 to 0.2375, porosity 0.1919 and thickness 9.9; the solid part stays at 8.
void GwfCsubType::csub_calc_theta_from_dz(double c, double& thick_io, double& theta_io) {
  double e = csub_calc_void_ratio(theta_io);
  const double strain = thick_io > 0.0 ? -c / thick_io : 0.0;
  e += strain * (1.0 + e);
  theta_io = csub_calc_theta(e);
  // Changed last, because the strain above refers to the thickness before c is taken off.
  thick_io -= c;
}

// thick of a delay bed is that of a single bed, so it is multiplied by the number of equal beds it
// stands for.
double GwfCsubType::csub_calc_interbed_thickness(int ib) const {
  return idelay(ib) != 0 ? thick(ib) * rnb(ib) : thick(ib);
}

// ---- coarse-grained terms -----------------------------------------------------------------

double GwfCsubType::csub_cg_calc_sske(int n, double h) const {
  // In the head-based form the input value is the specific storage itself; otherwise it is scaled
  // by a factor that shrinks as the effective stress grows.
  if (*lhead_based) return cg_ske_cr(n);
  const double top = dis->top(n), bot = dis->bot(n);
  const double znode = csub_calc_znode(top, bot, hbar(h, bot));
  return csub_calc_sfacts(n, bot, znode, cg_thetaini(n), cg_es(n), cg_es0(n)) * cg_ske_cr(n);
}

// Splits the storage flow into a diagonal and a right-hand part, and the flow is hcof * h - rhs.
// That works out to rho * (sn * new stress - so * old stress). With rho 2, full saturation and a
// stress rising from 50 to 60, it is 20, positive because the cell releases water.
void GwfCsubType::csub_cg_fc(int n, double tled, double area, double h, double hold, double& hcof, double& rhs) {
  hcof = rhs = 0.0;
  const double b = cg_thickini(n);
  if (b <= 0.0) return;
  double sn = 0.0, so = 0.0;
  csub_calc_sat(n, h, hold, sn, so);
  const double bot = dis->bot(n), hb = hbar(h, bot);
  const double ske_n = csub_cg_calc_sske(n, h);
  const double rho = ske_n * area * b * tled;
  // Neither value holds the area or the step length, so the call from csub_cg_calc_comp, which
  // passes 1.0 for both, stores the same numbers as the call from the fill.
  cg_ske(n) = ske_n * b * so;
  cg_sk(n) = ske_n * b * sn;
  hcof = -rho * sn;
  // The last term takes back the part of hcof * h by which the head differs from hbar, so that the
  // flow depends on hbar alone.
  rhs = rho * so * cg_es0(n) - rho * sn * (cg_gs(n) + bot) - rho * sn * (h - hb);
}

// Gives what has to be added to the terms of csub_cg_fc to reach the full slope of the storage
// flow: the derivative with respect to the head, less the -rho * sn already on the diagonal. The
// change of the specific storage itself with the head is not part of it.
void GwfCsubType::csub_cg_fn(int n, double tled, double area, double h, double& hcof, double& rhs) const {
  hcof = rhs = 0.0;
  const double b = cg_thickini(n);
  if (b <= 0.0) return;
  double sn = 0.0, so = 0.0;
  csub_calc_sat(n, h, h, sn, so);
  const double ds = csub_calc_sat_derivative(n, h);
  const double bot = dis->bot(n), hb = hbar(h, bot), dhb = smooth_max_quad_deriv(h, bot, *satomega);
  const double rho = csub_cg_calc_sske(n, h) * area * b * tled;
  hcof = rho * ((1.0 - dhb) * sn + (cg_gs(n) + bot - hb) * ds);
  // With ieslag the old stress is multiplied by the new saturation, so that product has a slope as
  // well.
  if (*ieslag != 0) hcof -= rho * cg_es0(n) * ds;
  // Makes hcof * h - rhs zero at the present head: the Newton terms steer the iteration but leave
  // the flow of csub_cg_fc as it is.
  rhs = hcof * h;
}

void GwfCsubType::csub_wcomp_fc(int n, double tled, double area, double h, double hold, const WaterColumn& w,
                                double& hcof, double& rhs) const {
  // The flow hcof * h - rhs is the old water term less the new one. With both coefficients 0.01,
  // full saturation and a head falling from 50 to 40 it is 0.5 - 0.4 = 0.1, released to the cell.
  double sn = 0.0, so = 0.0;
  csub_calc_sat(n, h, hold, sn, so);
  const double wc = *brg * area * w.thick * w.theta * tled;
  const double wc0 = *brg * area * w.thick0 * w.theta0 * tled;
  hcof = -wc * sn;
  rhs = -wc0 * so * hold;
}

void GwfCsubType::csub_wcomp_fn(int n, double tled, double area, double h, double hold, const WaterColumn& w,
                                double& hcof, double& rhs) const {
  const double ds = csub_calc_sat_derivative(n, h);
  const double wc = *brg * area * w.thick * w.theta * tled;
  const double wc0 = *brg * area * w.thick0 * w.theta0 * tled;
  // Only the slope of the saturation is added here; the part -wc * sn is on the diagonal already
  // through csub_wcomp_fc.
  hcof = -wc * h * ds;
  if (*ieslag != 0) hcof += wc0 * hold * ds;
  rhs = hcof * h;
}

// With an area and a time factor of 1.0 the storage flow becomes a length, the compaction of this
// step, positive when the cell gets thinner.
double GwfCsubType::csub_cg_calc_comp(int n, double h, double hold) {
  double hcof = 0.0, rhs = 0.0;
  csub_cg_fc(n, 1.0, 1.0, h, hold, hcof, rhs);
  return hcof * h - rhs;
}

void GwfCsubType::csub_cg_update(int n) {
  // Starts from the initial values with the total so far plus this step's share, so repeated calls
  // within a step do not pile up. cg_comp must therefore not yet be part of cg_tcomp when this is
  // called.
  const double c = cg_tcomp(n) + cg_comp(n);
  // Written as a negation so that a compaction that is not a number returns as well, as 0 does,
  // and leaves thickness and porosity untouched.
  if (!(std::abs(c) > 0.0)) return;
  double b = cg_thickini(n), t = cg_thetaini(n);
  csub_calc_theta_from_dz(c, b, t);
  if (b <= 0.0 || t <= 0.0) store_adjusted_errors("cell " + cellid_text(n), b, t);
  cg_thick(n) = b;
  cg_theta(n) = t;
}

// ---- no-delay interbeds -------------------------------------------------------------------

void GwfCsubType::csub_nodelay_coefs(int ib, double h, double hold, double tled, double& rho1, double& rho2,
                                     double& rhs) {
  // rho1 goes with the old stress and the old saturation, rho2 with the new ones. Both start from
  // rci; rho2 changes to ci once the cell's stress has passed the bed's threshold pcs.
  const int n = nodelist(ib);
  const double b = thickini(ib), top = dis->top(n), bot = dis->bot(n), hb = hbar(h, bot);
  // Set afresh on each call, so iconvert tells on which side of pcs the latest stress lies;
  // csub_cq reads it to split the compaction.
  iconvert(ib) = 0;
  double sn = 0.0, so = 0.0;
  csub_calc_sat(n, h, hold, sn, so);
  double f = 1.0;
  if (!*lhead_based) {
    const double znode = csub_calc_znode(top, bot, hb);
    f = csub_calc_sfacts(n, bot, znode, thetaini(ib), cg_es(n), cg_es0(n));
  }
  const double s = tled * sn * b * f, s0 = tled * so * b * f;
  rho1 = rci(ib) * s0;
  rho2 = rci(ib) * s;
  if (cg_es(n) > pcs(ib)) {
    iconvert(ib) = 1;
    rho2 = ci(ib) * s;
  }
  rhs = rho1 * cg_es0(n) - rho2 * (cg_gs(n) + bot) - rho2 * (h - hb);
  // Moves the change of coefficient to the stress pcs: the way up to pcs is charged with rho1 and
  // only the rest with rho2. Without it the whole new stress would be charged with rho2.
  if (ielastic(ib) == 0) rhs += pcs(ib) * (rho2 - rho1);
  ske(ib) = rho1;
  sk(ib) = rho2;
}

// Calls the coefficients with a time factor of 1.0 to get a length. With rho1 0.001, rho2 0.01, an
// old stress of 90, pcs 100 and a new stress of 110, c is 1.1 - 0.09 - 0.9 = 0.11: 0.01 below the
// threshold and 0.1 above it.
void GwfCsubType::csub_nodelay_compaction(int ib, double h, double hold, double& c, double& rho1, double& rho2) {
  const int n = nodelist(ib);
  double rhs = 0.0;
  csub_nodelay_coefs(ib, h, hold, 1.0, rho1, rho2, rhs);
  c = rho2 * cg_es(n) - rho1 * cg_es0(n);
  if (ielastic(ib) == 0) c -= pcs(ib) * (rho2 - rho1);
}

// Follows the rule of csub_cg_update: initial values and total compaction, called before comp is
// added to tcomp.
void GwfCsubType::csub_nodelay_update(int ib) {
  const double c = tcomp(ib) + comp(ib);
  if (!(std::abs(c) > 0.0)) return;
  double b = thickini(ib), t = thetaini(ib);
  csub_calc_theta_from_dz(c, b, t);
  if (b <= 0.0 || t <= 0.0) store_adjusted_errors("no-delay interbed " + itoa(ib), b, t);
  thick(ib) = b;
  theta(ib) = t;
}

void GwfCsubType::csub_interbed_fc(int ib, int n, double area, double h, double hold, double& hcof, double& rhs) {
  hcof = rhs = 0.0;
  if (ibound(n) < 1) return;
  // The properties follow each outer iteration only when the stress is not lagged; with ieslag
  // they change in csub_cq alone.
  const bool update = *iupdatematprop != 0 && *ieslag == 0;
  if (idelay(ib) == 0) {
    if (update) {
      double c = 0.0, r1 = 0.0, r2 = 0.0;
      csub_nodelay_compaction(ib, h, hold, c, r1, r2);
      comp(ib) = c;
      csub_nodelay_update(ib);
    }
    double rho1 = 0.0, rho2 = 0.0, r = 0.0;
    csub_nodelay_coefs(ib, h, hold, tled_of(npkg_delt()), rho1, rho2, r);
    hcof = -rho2 * area;
    rhs = r * area;
  } else {
    if (update) {
      double c = 0.0, ci_ = 0.0, ce = 0.0;
      // Uses the delay heads and stresses left by the last solve. The solve below then takes the
      // updated cell thickness and porosity into its water terms.
      csub_delay_calc_comp(ib, h, hold, c, ci_, ce);
      comp(ib) = c;
      csub_delay_update(ib);
    }
    // The exchange reads the heads of the two outer delay cells, so the bed has to be solved for
    // this cell head first.
    csub_delay_solve(ib, h, true);
    double c = 0.0, r = 0.0;
    csub_delay_exchange(ib, c, r);
    // The exchange is for one bed and a unit of area, hence the factors area and rnb.
    hcof = -c * area * rnb(ib);
    rhs = r * area * rnb(ib);
  }
}

// ---- delay interbeds ----------------------------------------------------------------------

void GwfCsubType::csub_delay_calc_sat(int node, int k, int n, double h, double h0_in, double& sn, double& so) const {
  // Whether the saturation may vary is decided by the model cell, but the limits are those of the
  // delay cell: its centre plus and minus half its initial thickness. A centre of 10 and a
  // thickness of 2 give 9 and 11.
  if (stoiconv(node) == 0) {
    sn = so = 1.0;
    return;
  }
  const double top = dbz(n, k) + 0.5 * dbdzini(n, k), bot = dbz(n, k) - 0.5 * dbdzini(n, k);
  sn = smooth_sat_quad(top, bot, h, *satomega);
  so = smooth_sat_quad(top, bot, h0_in, *satomega);
  if (*ieslag != 0) so = sn;
}

double GwfCsubType::csub_delay_calc_sat_derivative(int node, int k, int n, double h) const {
  if (stoiconv(node) == 0) return 0.0;
  const double top = dbz(n, k) + 0.5 * dbdzini(n, k), bot = dbz(n, k) - 0.5 * dbdzini(n, k);
  return smooth_sat_quad_deriv(top, bot, h, *satomega);
}

// sske goes with the old stress and ssk with the new one. They are equal until the delay cell's
// stress passes dbpcs, after which ssk follows ci and the cell is marked in idbconvert for the
// later split.
void GwfCsubType::csub_delay_calc_ssksske(int ib, int n, double hcell, double& ssk, double& sske) {
  const int k = idelay(ib), node = nodelist(ib);
  const double dzhalf = 0.5 * dbdzini(1, k);
  double f = 1.0;
  if (!*lhead_based) {
    const double top = dis->top(node), bot = dis->bot(node), hb = hbar(hcell, bot);
    const double znode = csub_calc_znode(top, bot, hb);
    // dbrelz is an offset from znode, so the elevations used for the stress factor move with the
    // znode of the model cell.
    const double zc = dbrelz(n, k) + znode, ztop = zc + dzhalf, zbot = zc - dzhalf;
    const double hd = hbar(dbh(n, k), zbot);
    // The stress is taken at the middle of the wet part. With limits of 8 and 10 and a head of 9
    // that is 8.5; with a head above the top it is the centre, 9.
    const double zcell = 0.5 * (std::min(ztop, hd) + zbot);
    f = csub_calc_sfacts(node, dbz(n, k) - dzhalf, zcell, dbthetaini(n, k), dbes(n, k), dbes0(n, k));
  }
  idbconvert(n, k) = 0;
  sske = f * rci(ib);
  ssk = f * rci(ib);
  if (ielastic(ib) == 0 && dbes(n, k) > dbpcs(n, k)) {
    idbconvert(n, k) = 1;
    ssk = f * ci(ib);
  }
}

// Vertical flow part of row n in the bed's equations, with the head of the model cell on both
// faces. For three cells and c 0.1, row 1 gets a diagonal of -0.3, an upper entry of 0.1 and a
// right-hand side of -0.2 * hcell; row 2 gets -0.2 and 0.1 on either side.
void GwfCsubType::delay_conduction(int ib, int n, double hcell, double& aii, double& au, double& al, double& r) const {
  const int k = idelay(ib), nc = *ndelaycells;
  const double c = kv(ib) / dbdzini(1, k);
  aii = au = al = r = 0.0;
  if (n > 1) {
    al = c;
    aii -= c;
  }
  if (n < nc) {
    au = c;
    aii -= c;
  }
  // The half cell between the bed face and the cell head conducts 2c; a bed of one delay cell
  // has both faces on that cell.
  if (n == 1) {
    aii -= 2.0 * c;
    r -= 2.0 * c * hcell;
  }
  if (n == nc) {
    aii -= 2.0 * c;
    r -= 2.0 * c * hcell;
  }
}

void GwfCsubType::csub_delay_assemble_picard(int ib, int n, double hcell, double& aii, double& au, double& al,
                                             double& r) {
  const int k = idelay(ib), node = nodelist(ib);
  // Sets all four outputs, starting from zero, so it has to come before the storage and water
  // terms that add to them.
  delay_conduction(ib, n, hcell, aii, au, al, r);
  const double dz = dbdzini(1, k), dzhalf = 0.5 * dz, delt = npkg_delt();
  const double h = dbh(n, k), h0_ = dbh0(n, k), zbot = dbz(n, k) - dzhalf, hb = hbar(h, zbot);
  double sn = 0.0, so = 0.0, ssk = 0.0, sske = 0.0;
  csub_delay_calc_sat(node, k, n, h, h0_, sn, so);
  csub_delay_calc_ssksske(ib, n, hcell, ssk, sske);
  const double fmult = delt > 0.0 ? dz / delt : 0.0;
  aii -= fmult * sn * ssk;
  if (ielastic(ib) == 0) {
    r -= fmult * (sn * ssk * (zbot + dbgeo(n, k) - dbpcs(n, k)) + so * sske * (dbpcs(n, k) - dbes0(n, k)));
  } else {
    r -= fmult * (sn * ssk * (zbot + dbgeo(n, k)) - so * sske * dbes0(n, k));
  }
  r += fmult * sn * ssk * (h - hb);
  const double wcf = *brg * tled_of(delt);
  // The new water term is linear in the unknown head and goes on the diagonal; the old one is
  // known and goes to the right-hand side.
  aii -= sn * dbdz(n, k) * wcf * dbtheta(n, k);
  r -= so * dbdz0(n, k) * wcf * dbtheta0(n, k) * h0_;
}

void GwfCsubType::csub_delay_assemble_newton(int ib, int n, double hcell, double& aii, double& au, double& al,
                                             double& r) {
  const int k = idelay(ib), node = nodelist(ib);
  delay_conduction(ib, n, hcell, aii, au, al, r);
  const double dz = dbdzini(1, k), dzhalf = 0.5 * dz, delt = npkg_delt();
  const double h = dbh(n, k), h0_ = dbh0(n, k), zbot = dbz(n, k) - dzhalf;
  const double hb = hbar(h, zbot), dhb = smooth_max_quad_deriv(h, zbot, *satomega);
  double sn = 0.0, so = 0.0, ssk = 0.0, sske = 0.0;
  csub_delay_calc_sat(node, k, n, h, h0_, sn, so);
  const double ds = csub_delay_calc_sat_derivative(node, k, n, hcell);
  csub_delay_calc_ssksske(ib, n, hcell, ssk, sske);
  const double fmult = delt > 0.0 ? dz / delt : 0.0;
  // Geostatic part less the head part; sn * ssk times this is the new-stress share of the storage,
  // for which dbes is not needed.
  const double g = zbot - hb + dbgeo(n, k);
  double qsto = 0.0, dsto = 0.0;
  if (ielastic(ib) == 0) {
    qsto = fmult * (sn * ssk * (g - dbpcs(n, k)) + so * sske * (dbpcs(n, k) - dbes0(n, k)));
    dsto = fmult * ssk * (-dhb * sn + (g - dbpcs(n, k)) * ds);
    if (*ieslag != 0) dsto += fmult * sske * (dbpcs(n, k) - dbes0(n, k)) * ds;
  } else {
    qsto = fmult * (sn * ssk * g - so * sske * dbes0(n, k));
    dsto = fmult * ssk * (-dhb * sn + g * ds);
    if (*ieslag != 0) dsto -= fmult * sske * dbes0(n, k) * ds;
  }
  aii += dsto;
  // Expansion about the present head h, with the constant part moved to the right. A qsto of 5, a
  // dsto of -2 and h 10 add -25 to r, and putting h back gives -2 * 10 + 25 = 5, the storage flow
  // itself.
  r += -qsto + dsto * h;
  const double wcf = *brg * tled_of(delt);
  const double wc = dbdz(n, k) * wcf * dbtheta(n, k), wc0 = dbdz0(n, k) * wcf * dbtheta0(n, k);
  const double qwc = so * wc0 * h0_ - sn * wc * h;
  double dwc = -sn * wc - wc * ds * h;
  if (*ieslag != 0) dwc += wc0 * h0_ * ds;
  aii += dwc;
  // Same expansion as for the storage, with the water term and its slope.
  r += -qwc + dwc * h;
}

// The work arrays carry no bed index and are shared by all delay beds, so a bed must be assembled
// and solved before the next one is begun.
void GwfCsubType::csub_delay_assemble(int ib, double hcell) {
  for (int n = 1; n <= *ndelaycells; ++n) {
    double aii = 0.0, au = 0.0, al = 0.0, r = 0.0;
    if (*inewton != 0) {
      csub_delay_assemble_newton(ib, n, hcell, aii, au, al, r);
    } else {
      csub_delay_assemble_picard(ib, n, hcell, aii, au, al, r);
    }
    dbal(n) = al;
    dbau(n) = au;
    dbad(n) = aii;
    dbrhs(n) = r;
  }
}

// Iterates the heads of one bed for a fixed head in the model cell. Storage depends on stress and
// stress on the delay heads, so each pass assembles, solves and then renews the stresses. The
// heads stay in dbh and are the starting point of the next call.
void GwfCsubType::csub_delay_solve(int ib, double hcell, bool update) {
  const int k = idelay(ib), nc = *ndelaycells;
  // The assembly reads the stresses of the delay cells, so they must fit the present heads before
  // the first pass.
  csub_delay_calc_stress(ib, hcell);
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  if (thickini(ib) <= 0.0) return;
  double dhmax_prev = 0.0, dhmax_solve = 0.0;
  for (int iter = 1;; ++iter) {
    if (iter > kMaxDelayIterations) {
      sim_store_error("Delay interbed " + itoa(ib) + " heads did not converge in " + itoa(kMaxDelayIterations) +
                      " iterations.");
      return;
    }
    csub_delay_assemble(ib, hcell);
    // Forward elimination and back substitution for three diagonals, without pivoting. Two cells
    // with diagonals of -0.3, neighbours of 0.1 and right-hand sides of -3 give dbdh 10 and then
    // 15; going back, the first becomes 10 + 15 / 3 = 15, the head of the model cell when nothing
    // is stored.
    double beta_t = 1.0 / dbad(1);
    dbaw(1) = 0.0;
    dbdh(1) = dbrhs(1) * beta_t;
    for (int j = 2; j <= nc; ++j) {
      dbaw(j) = dbau(j - 1) * beta_t;
      beta_t = 1.0 / (dbad(j) - dbal(j) * dbaw(j));
      dbdh(j) = (dbrhs(j) - dbal(j) * dbdh(j - 1)) * beta_t;
    }
    for (int j = nc - 1; j >= 1; --j) dbdh(j) -= dbaw(j + 1) * dbdh(j + 1);
    double dhmax = 0.0;
    for (int n = 1; n <= nc; ++n) {
      // Tested before the value goes into dbh, so a head that is not finite is never kept. The
      // cells before it already have their new heads by then.
      if (!std::isfinite(dbdh(n))) {
        sim_store_error("Delay interbed " + itoa(ib) + " heads are not finite.");
        return;
      }
      const double dh = dbdh(n) - dbh(n, k);
      // Compared by size but stored with its sign, which the convergence report passes on.
      if (std::abs(dh) > std::abs(dhmax)) dhmax = dh;
      dbh(n, k) = dbdh(n);
    }
    if (std::abs(dhmax) > std::abs(dhmax_solve)) dhmax_solve = dhmax;
    // The largest change of this solve, also when it is 0, so that an unchanged bed reports no
    // old one.
    if (update) dbdhmax(k) = dhmax_solve;
    csub_delay_calc_stress(ib, hcell);
    if (std::abs(dhmax) < kDhClose) break;
    if (iter > 1 && std::abs(dhmax) - std::abs(dhmax_prev) < kDhStall) break;
    dhmax_prev = dhmax;
  }
}

// Splits the flow through both faces of one bed, per unit of area, into a factor for the cell head
// and a known part. Each face is half a delay cell from the nearest head, hence the factor 2. With
// 0.2 per face, delay heads of 12 and a cell head of 10, -c * h - r is -4 + 4.8 = 0.8, into the
// model cell.
void GwfCsubType::csub_delay_exchange(int ib, double& c, double& r) const {
  c = r = 0.0;
  if (thickini(ib) <= 0.0) return;
  const int k = idelay(ib), nc = *ndelaycells;
  const double c1 = 2.0 * kv(ib) / dbdzini(1, k), c2 = 2.0 * kv(ib) / dbdzini(nc, k);
  c = c1 + c2;
  r = -c1 * dbh(1, k) - c2 * dbh(nc, k);
}

double GwfCsubType::csub_delay_boundary_flow(int ib, int n, double hcell) const {
  if (thickini(ib) <= 0.0) return 0.0;  // a bed of no thickness has no delay cells to drain
  const int k = idelay(ib);
  // Positive when water enters the bed, the opposite sense to the flow that csub_delay_exchange
  // describes.
  return 2.0 * kv(ib) / dbdzini(n, k) * (hcell - dbh(n, k));
}

// Gives lengths for a single bed, with no area, bed count or time factor; csub_cc and csub_cq
// apply those. For a bed of no thickness everything is 0, and so are ske and sk.
void GwfCsubType::csub_delay_storage_change(int ib, double hcell, double& stoe, double& stoi) {
  stoe = stoi = 0.0;
  double sum_ske = 0.0, sum_sk = 0.0;
  if (thickini(ib) > 0.0) {
    const int k = idelay(ib), node = nodelist(ib);
    const double dz = dbdzini(1, k), dzhalf = 0.5 * dz;
    for (int n = 1; n <= *ndelaycells; ++n) {
      double ssk = 0.0, sske = 0.0, sn = 0.0, so = 0.0;
      csub_delay_calc_ssksske(ib, n, hcell, ssk, sske);
      const double zbot = dbz(n, k) - dzhalf;
      csub_delay_calc_sat(node, k, n, dbh(n, k), dbh0(n, k), sn, so);
      const double hb = hbar(dbh(n, k), zbot);
      double q1 = 0.0, q2 = 0.0;
      if (ielastic(ib) == 0) {
        q1 = sn * ssk * (zbot - hb + dbgeo(n, k) - dbpcs(n, k));
        q2 = so * sske * (dbpcs(n, k) - dbes0(n, k));
      } else {
        q1 = sn * ssk * (zbot - hb + dbgeo(n, k)) - so * sske * dbes0(n, k);
      }
      // q2 is the part up to the threshold and q1 the part beyond it. They are elastic and
      // inelastic only for a cell past dbpcs, otherwise their sum is all elastic. The mark was set
      // by csub_delay_calc_ssksske a few lines up.
      if (idbconvert(n, k) == 1) {
        stoi += q1 * dz;
        stoe += q2 * dz;
      } else {
        stoe += (q1 + q2) * dz;
      }
      sum_ske += sske * dz;
      sum_sk += ssk * dz;
    }
  }
  ske(ib) = sum_ske;
  sk(ib) = sum_sk;
}

// The time factor is already inside this value, unlike in csub_delay_storage_change, so the
// callers multiply by area and rnb only.
double GwfCsubType::csub_delay_wcomp_change(int ib) const {
  double dwc = 0.0;
  if (thickini(ib) <= 0.0) return dwc;
  const int k = idelay(ib), node = nodelist(ib);
  const double f = *brg * tled_of(npkg_delt());
  for (int n = 1; n <= *ndelaycells; ++n) {
    double sn = 0.0, so = 0.0;
    csub_delay_calc_sat(node, k, n, dbh(n, k), dbh0(n, k), sn, so);
    dwc += (so * dbh0(n, k) * dbdz0(n, k) * dbtheta0(n, k) - sn * dbh(n, k) * dbdz(n, k) * dbtheta(n, k)) * f;
  }
  return dwc;
}

void GwfCsubType::csub_delay_calc_comp(int ib, double hcell, double hcellold, double& c, double& compi_out,
                                       double& compe_out) {
  // Reads the stored stresses dbes and not the heads, so csub_delay_calc_stress must have run
  // since dbh last changed; csub_delay_solve ends its normal passes that way.
  c = compi_out = compe_out = 0.0;
  const int k = idelay(ib), node = nodelist(ib);
  double sc = 0.0, sco = 0.0;
  csub_calc_sat(node, hcell, hcellold, sc, sco);
  if (thickini(ib) > 0.0) {
    const double dz = dbdzini(1, k);
    for (int n = 1; n <= *ndelaycells; ++n) {
      double sn = 0.0, so = 0.0, ssk = 0.0, sske = 0.0;
      csub_delay_calc_sat(node, k, n, dbh(n, k), dbh0(n, k), sn, so);
      csub_delay_calc_ssksske(ib, n, hcell, ssk, sske);
      double q1 = 0.0, q2 = 0.0;
      if (ielastic(ib) == 0) {
        q1 = sn * ssk * (dbes(n, k) - dbpcs(n, k));
        q2 = so * sske * (dbpcs(n, k) - dbes0(n, k));
      } else {
        q1 = sn * ssk * dbes(n, k) - so * sske * dbes0(n, k);
      }
      const double q = (q1 + q2) * dz;
      dbcomp(n, k) = sc * q;
      c += q;
      if (idbconvert(n, k) == 1) {
        compi_out += q1 * dz;
        compe_out += q2 * dz;
      } else {
        compe_out += q;
      }
    }
  }
  // The sums so far are for one bed; from here on they are for all rnb beds, the basis on which
  // csub_cq adds them to the totals.
  c *= rnb(ib);
  compi_out *= rnb(ib);
  compe_out *= rnb(ib);
}

void GwfCsubType::csub_delay_update(int ib) {
  const int k = idelay(ib);
  double s1 = 0.0, s0 = 0.0;
  for (int n = 1; n <= *ndelaycells; ++n) {
    const double c = (dbtcomp(n, k) + dbcomp(n, k)) / rnb(ib);
    // A cell without compaction keeps its present values, which still count in the sums for the
    // whole bed.
    double b = dbdz(n, k), t = dbtheta(n, k);
    if (std::abs(c) > 0.0) {
      b = dbdzini(n, k);
      t = dbthetaini(n, k);
      csub_calc_theta_from_dz(c, b, t);
      if (b <= 0.0 || t <= 0.0) {
        store_adjusted_errors("delay interbed (" + itoa(ib) + ") cell (" + itoa(n) + ")", b, t);
      }
      dbdz(n, k) = b;
      dbtheta(n, k) = t;
    }
    // The bed's porosity is the mean weighted by thickness. Cells of 1 and 3 with porosities of
    // 0.2 and 0.4 give (0.2 + 1.2) / 4 = 0.35.
    s1 += b * t;
    s0 += b;
  }
  if (s0 > 0.0) {
    thick(ib) = s0;
    theta(ib) = s1 / s0;
  } else {
    thick(ib) = theta(ib) = 0.0;
  }
}

void GwfCsubType::csub_delay_check_heads(int ib) {
  const int k = idelay(ib), node = nodelist(ib);
  // The check is for cells with stoiconv 0, whose storage is computed as if they were always full.
  if (stoiconv(node) != 0) return;
  const double dzhalf = 0.5 * dbdzini(1, k);
  for (int n = 1; n <= *ndelaycells; ++n) {
    if (dbh(n, k) < dbz(n, k) + dzhalf) {
      idb_nconv_count(1) += 1;
      // Leaves at the first cell found, so a bed counts once however many of its cells have a low
      // head.
      return;
    }
  }
}

// ---- fill ---------------------------------------------------------------------------------

void GwfCsubType::note_storage_stress(int n, double h) {
  // Keeps the first cell found and gives no message. In the head-based and lagged forms the
  // storage does not follow the stress of the iteration, so there is nothing to note. Otherwise
  // cg_es must already belong to h, which csub_fc sees to.
  if (overshoot_cell != 0 || *lhead_based || *ieslag != 0) return;
  const double top = dis->top(n), bot = dis->bot(n);
  const double znode = csub_calc_znode(top, bot, hbar(h, bot));
  if (csub_calc_adjes(n, cg_es(n), bot, znode) <= 0.0) overshoot_cell = n;
}

// The storage of every outer iteration follows that iteration's effective stress. When a step
// takes away a large part of a cell's effective stress (by about half or more), the first
// iterate, which still has the small storage of the larger stress, overshoots to a stress of 0
// or below, the next one comes back with a negative storage, and the iterations swing apart
// instead of settling. That is the formulation, not a fault of the input's values; the
// warning names the settings that avoid it. Where the step ends with a stress that is still
// too small, the stress check that follows reports the input itself, and the warning would
// point at the wrong remedy.
void GwfCsubType::warn_storage_stress_overshoot() {
  // Warns at most once in a run, and only when a cell was noted and the step did fail; an
  // overshoot from which the iterations recovered stays unreported.
  if (overshoot_warned || overshoot_cell == 0 || simctl().last_step_failed == 0) return;
  for (int n = 1; n <= *dis->nodes; ++n) {
    if (ibound(n) > 0 && cg_es(n) < 1.0e-6) return;
  }
  overshoot_warned = true;
  sim_store_warning("The effective stress in cell " + cellid_text(overshoot_cell) +
                    " fell to 0 or below during the outer iterations of time step " + itoa(npkg_kstp()) +
                    " of stress period " + itoa(npkg_kper()) +
                    ", which did not converge. In the effective-stress formulation the storage of each outer "
                    "iteration follows that iteration's effective stress, so a time step that takes away much "
                    "of a cell's effective stress makes the iterations overshoot: shorten the time steps (NSTP "
                    "and TSMULT in TDIS6, or ATS6), or give EFFECTIVE_STRESS_LAG or HEAD_BASED in the CSUB6 "
                    "OPTIONS, or UNDER_RELAXATION in IMS6.");
}

void GwfCsubType::csub_fc(int, const Array1<double>& hold, const Array1<double>& hnew, int, const Array1<double>& amat,
                          const Array1<int>& idxglo, const Array1<double>& rhs) {
  const int nodes = *dis->nodes;
  // All terms below read cg_es, so the stresses come first. In a steady-state period they are
  // still brought up to date, but no storage is added.
  csub_cg_calc_stress(nodes, hnew);
  if (*iss != 0) return;
  const double tled = tled_of(npkg_delt());
  const ConnectionsType& con = *dis->con;
  const bool update = *iupdatematprop != 0 && *ieslag == 0;
  for (int n = 1; n <= nodes; ++n) {
    if (ibound(n) < 1) continue;
    if (cg_thickini(n) > 0.0) note_storage_stress(n, hnew(n));
    const double area = dis->get_area(n);
    if (update) {
      // cg_comp is replaced in each outer iteration, and only csub_cq adds it to the total, so
      // repeated iterations do not add up.
      cg_comp(n) = csub_cg_calc_comp(n, hnew(n), hold(n));
      csub_cg_update(n);
    }
    double hcof = 0.0, r = 0.0;
    csub_cg_fc(n, tled, area, hnew(n), hold(n), hcof, r);
    add_cell_term(amat, rhs, idxglo, con, n, hcof, r);
    if (*brg != 0.0) {
      csub_wcomp_fc(n, tled, area, hnew(n), hold(n), csub_cg_water(n), hcof, r);
      add_cell_term(amat, rhs, idxglo, con, n, hcof, r);
    }
  }
  for (int ib = 1; ib <= *ninterbeds; ++ib) {
    const int n = nodelist(ib);
    if (idelay(ib) == 0 && ibound(n) > 0) note_storage_stress(n, hnew(n));
    const double area = dis->get_area(n);
    double hcof = 0.0, r = 0.0;
    csub_interbed_fc(ib, n, area, hnew(n), hold(n), hcof, r);
    add_cell_term(amat, rhs, idxglo, con, n, hcof, r);
    // Delay beds carry their water term in their own equations, and it reaches the cell through
    // the exchange; adding it here would count it twice.
    if (*brg != 0.0 && idelay(ib) == 0) {
      csub_wcomp_fc(n, tled, area, hnew(n), hold(n), csub_nodelay_water(ib), hcof, r);
      add_cell_term(amat, rhs, idxglo, con, n, hcof, r);
    }
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// Adds to the rows that csub_fc has filled. Each term is zero in the residual at the present
// heads, so it changes the path of the iteration and not the balance being solved.
void GwfCsubType::csub_fn(int, const Array1<double>& hold, const Array1<double>& hnew, int, const Array1<double>& amat,
                          const Array1<int>& idxglo, const Array1<double>& rhs) {
  if (*iss != 0) return;
  const double tled = tled_of(npkg_delt());
  const ConnectionsType& con = *dis->con;
  for (int n = 1; n <= *dis->nodes; ++n) {
    if (ibound(n) < 1) continue;
    const double area = dis->get_area(n);
    double hcof = 0.0, r = 0.0;
    csub_cg_fn(n, tled, area, hnew(n), hcof, r);
    add_cell_term(amat, rhs, idxglo, con, n, hcof, r);
    if (*brg != 0.0) {
      csub_wcomp_fn(n, tled, area, hnew(n), hold(n), csub_cg_water(n), hcof, r);
      add_cell_term(amat, rhs, idxglo, con, n, hcof, r);
    }
  }
  // Interbed Newton terms are zero (delay beds carry theirs inside their own solution); only
  // the water compressibility of no-delay interbeds has one.
  for (int ib = 1; ib <= *ninterbeds; ++ib) {
    const int n = nodelist(ib);
    if (ibound(n) < 1 || *brg == 0.0 || idelay(ib) != 0) continue;
    double hcof = 0.0, r = 0.0;
    csub_wcomp_fn(n, tled, dis->get_area(n), hnew(n), hold(n), csub_nodelay_water(ib), hcof, r);
    add_cell_term(amat, rhs, idxglo, con, n, hcof, r);
  }
}

// ---- convergence check --------------------------------------------------------------------

void GwfCsubType::csub_cc(int innertot, int kiter, int iend, int& icnvgmod, int, const Array1<double>& hnew,
                          const Array1<double>&, std::string& cpak, int& ipak, double& dpak) {
  if (*iss != 0) return;
  // Without the CSV file there is nothing to do until icnvgmod is set; with it, each call in a
  // transient period writes a row.
  if (*ipakcsv == 0 && icnvgmod == 0) return;
  if (*ipakcsv != 0 && !pakcsv_started) {
    unit_write(*ipakcsv, "total_inner_iterations,totim,kper,kstp,nouter,dvmax,dvmax_loc,dstoragemax,dstoragemax_loc");
    pakcsv_started = true;
  }
  const double delt = npkg_delt(), tled = tled_of(delt);
  double dvmax = 0.0, dstoragemax = 0.0;
  int locdv = 0, locds = 0;
  bool first = true;
  for (int ib = 1; ib <= *ninterbeds; ++ib) {
    const int k = idelay(ib), n = nodelist(ib);
    if (k == 0 || ibound(n) < 1) continue;
    const double area = dis->get_area(n), h = hnew(n);
    // Left by the latest csub_delay_solve that was told to update it, normally the one in the fill
    // of this outer iteration.
    const double dh = dbdhmax(k);
    double stoe = 0.0, stoi = 0.0;
    csub_delay_storage_change(ib, h, stoe, stoi);
    double qs = (stoe + stoi) * area * rnb(ib) * tled;
    qs += csub_delay_wcomp_change(ib) * area * rnb(ib);
    double c = 0.0, r = 0.0;
    csub_delay_exchange(ib, c, r);
    const double qx = (-c * h - r) * area * rnb(ib);
    // Difference between what leaves through the faces and what storage and water release, which
    // agree in a bed that has settled. Scaled by delt / area it is a length and can be compared
    // with head changes: 0.02 over a step of 10 and an area of 100 gives 0.002.
    const double df = (qx - qs) * delt / area;
    // The first active delay bed is taken even when its value is 0, so the location names a bed
    // whenever there is one.
    if (first || std::abs(dh) > std::abs(dvmax)) {
      dvmax = dh;
      locdv = ib;
    }
    if (first || std::abs(df) > std::abs(dstoragemax)) {
      dstoragemax = df;
      locds = ib;
    }
    first = false;
  }
  // dpak comes in with the largest value found so far and is replaced only by a larger one. The
  // storage test below compares with the result of this test, so it wins only if it exceeds the
  // head change too.
  if (std::abs(dvmax) > std::abs(dpak)) {
    dpak = dvmax;
    ipak = locdv;
    cpak = rtrim(packName) + "-head";
  }
  if (std::abs(dstoragemax) > std::abs(dpak)) {
    dpak = dstoragemax;
    ipak = locds;
    cpak = rtrim(packName) + "-storage";
  }
  if (*ipakcsv != 0) {
    unit_write(*ipakcsv, itoa(innertot) + "," + fmt_g0(npkg_totim()) + "," + itoa(npkg_kper()) + "," +
                             itoa(npkg_kstp()) + "," + itoa(kiter) + "," + fmt_g0(dvmax) + "," + itoa(locdv) + "," +
                             fmt_g0(dstoragemax) + "," + itoa(locds));
  }
  (void)iend;
}

// ---- flows --------------------------------------------------------------------------------

void GwfCsubType::csub_cq(int, const Array1<double>& hnew, const Array1<double>& hold, int isuppress_output,
                          const Array1<double>& flowja) {
  const int nodes = *dis->nodes;
  const double tled = tled_of(npkg_delt());
  const ConnectionsType& con = *dis->con;
  const bool transient = *iss == 0;
  // This loop sets cell_wcstor and cell_thick, and the interbed loop adds to them, so it has to
  // run first. Steady-state periods and inactive cells go through as well, which clears the rates
  // of the step before.
  for (int n = 1; n <= nodes; ++n) {
    double rate = 0.0, wrate = 0.0, c = 0.0;
    if (transient && ibound(n) > 0 && cg_thickini(n) > 0.0) {
      const double area = dis->get_area(n);
      double hcof = 0.0, r = 0.0;
      csub_cg_fc(n, tled, area, hnew(n), hold(n), hcof, r);
      rate = hcof * hnew(n) - r;
      c = csub_cg_calc_comp(n, hnew(n), hold(n));
      csub_wcomp_fc(n, tled, area, hnew(n), hold(n), csub_cg_water(n), hcof, r);
      wrate = hcof * hnew(n) - r;
    }
    cg_stor(n) = rate;
    cell_wcstor(n) = wrate;
    cell_thick(n) = cg_thick(n);
    cg_comp(n) = c;
    if (isuppress_output == 0) {
      // The update adds cg_comp to cg_tcomp by itself, so it must run before the total grows; the
      // other way round the step would count twice.
      if (*iupdatematprop != 0) csub_cg_update(n);
      cg_tcomp(n) += c;
    }
    flowja(con.ia(n)) += rate + wrate;
  }
  // The count is for this step alone; csub_ot_dv has kept the largest one in entry 2.
  if (*ndelaybeds > 0) idb_nconv_count(1) = 0;
  for (int ib = 1; ib <= *ninterbeds; ++ib) {
    const int n = nodelist(ib), k = idelay(ib);
    const int idiag = con.ia(n);
    const double area = dis->get_area(n);
    cell_thick(n) += csub_calc_interbed_thickness(ib);
    if (!transient || ibound(n) < 1) {
      // Inactive interbeds release nothing in this step, as their cell's flows show.
      storagee(ib) = storagei(ib) = 0.0;
      if (ibound(n) < 1) comp(ib) = 0.0;
      if (k > 0) {
        dbflowtop(k) = dbflowbot(k) = 0.0;
        if (ibound(n) < 1)
          for (int j = 1; j <= *ndelaycells; ++j) dbcomp(j, k) = 0.0;
      }
      continue;
    }
    const double h = hnew(n), ho = hold(n);
    double wrate = 0.0;
    if (k == 0) {
      const int iconv = iconvert(ib);
      double c = 0.0, rho1 = 0.0, rho2 = 0.0, ce = 0.0, cin = 0.0;
      csub_nodelay_compaction(ib, h, ho, c, rho1, rho2);
      // The same split as in the compaction formula. With rho1 0.001, rho2 0.01, old stress 90,
      // pcs 100 and new stress 110, ce is 0.01 and cin 0.1, together the c of 0.11.
      if (ielastic(ib) == 0 && iconv == 1) {
        ce = rho1 * (pcs(ib) - cg_es0(n));
        cin = rho2 * (cg_es(n) - pcs(ib));
      } else {
        ce = c;
        cin = 0.0;
      }
      storagee(ib) = ce * area * tled;
      storagei(ib) = cin * area * tled;
      comp(ib) = c;
      if (isuppress_output == 0) {
        if (*iupdatematprop != 0) csub_nodelay_update(ib);
        tcomp(ib) += c;
        tcompe(ib) += ce;
        tcompi(ib) += cin;
      }
      double hcof = 0.0, r = 0.0;
      csub_wcomp_fc(n, tled, area, h, ho, csub_nodelay_water(ib), hcof, r);
      wrate = hcof * h - r;
    } else {
      double stoe = 0.0, stoi = 0.0;
      csub_delay_storage_change(ib, h, stoe, stoi);
      // The storage change is a length for one bed; area, time factor and bed count make it a rate
      // for the cell.
      storagee(ib) = stoe * area * tled * rnb(ib);
      storagei(ib) = stoi * area * tled * rnb(ib);
      dbflowtop(k) = area * rnb(ib) * csub_delay_boundary_flow(ib, 1, h);
      dbflowbot(k) = area * rnb(ib) * csub_delay_boundary_flow(ib, *ndelaycells, h);
      if (isuppress_output == 0) {
        double c = 0.0, cin = 0.0, ce = 0.0;
        csub_delay_calc_comp(ib, h, ho, c, cin, ce);
        // Before the totals grow, for the same reason as in the coarse-grained loop:
        // csub_delay_update adds dbcomp to dbtcomp itself.
        if (*iupdatematprop != 0) csub_delay_update(ib);
        tcomp(ib) += c;
        tcompi(ib) += cin;
        tcompe(ib) += ce;
        for (int j = 1; j <= *ndelaycells; ++j) dbtcomp(j, k) += dbcomp(j, k);
        csub_delay_check_heads(ib);
      }
      wrate = area * rnb(ib) * csub_delay_wcomp_change(ib);
    }
    cell_wcstor(n) += wrate;
    flowja(idiag) += wrate;
    // The diagonal position of flowja gathers the storage flows of the cell: coarse-grained,
    // interbed and water.
    flowja(idiag) += storagee(ib) + storagei(ib);
  }
  if (*iupdatematprop != 0 && sim_count_errors() > 0) parser.parser_store_error_unit();
}

// ---- budget -------------------------------------------------------------------------------

void GwfCsubType::csub_bd(int isuppress_output, BudgetType& model_budget) {
  const double delt = npkg_delt();
  // Splits an array into the sums of its inflows and outflows and adds one budget row. The count
  // differs by array: coarse-grained and water terms have one value per cell, the elastic and
  // inelastic ones one per interbed.
  const auto add = [&](const Array1<double>& a, int count, const char* text) {
    double rin = 0.0, rout = 0.0;
    budget_sum_in_out(std::span<const double>(a.data(), static_cast<std::size_t>(count)), rin, rout);
    model_budget.budget_add_single(rin, rout, delt, text, isuppress_output, kRowLabel);
  };
  add(cg_stor, *dis->nodes, kTextCgElastic);
  if (*ninterbeds > 0) {
    add(storagee, *ninterbeds, kTextElastic);
    add(storagei, *ninterbeds, kTextInelastic);
  }
  add(cell_wcstor, *dis->nodes, kTextWaterComp);
}

void GwfCsubType::csub_save_model_flows(int icbcfl, int icbcun) {
  int ibinun = 0;
  // A negative ipakcb takes the unit from icbcun and a positive one is the unit itself. Either way
  // icbcfl 0 turns saving off for the step, so ipakcb 50 with icbcfl 0 writes nothing.
  if (*ipakcb < 0) {
    ibinun = icbcun;
  } else if (*ipakcb > 0) {
    ibinun = *ipakcb;
  }
  if (icbcfl == 0) ibinun = 0;
  if (ibinun == 0) return;
  const PrintLayout none{};
  dis->record_array(cg_stor, *iout, 0, -ibinun, kTextCgElastic, none, 0, 0, ' ', 0.0);
  if (*ninterbeds > 0) {
    // Written as lists, one entry per interbed, because several beds may share a cell and an array
    // by cell could not keep them apart. Source and destination are both the bed's own cell.
    for (auto [a, text] : {std::pair{&storagee, kTextElastic}, std::pair{&storagei, kTextInelastic}}) {
      dis->record_srcdst_list_header(text, name_model, name_model, name_model, packName, 0, {}, ibinun, *ninterbeds,
                                     *iout);
      for (int ib = 1; ib <= *ninterbeds; ++ib) {
        dis->record_srcdst_list_entry(ibinun, nodelist(ib), nodelist(ib), (*a)(ib), 0, {});
      }
    }
  }
  dis->record_array(cell_wcstor, *iout, 0, -ibinun, kTextWaterComp, none, 0, 0, ' ', 0.0);
}

}  // namespace qv
