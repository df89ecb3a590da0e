// The stream package's per-reach computations: channel geometry, Manning's equation both ways,
// the streambed conductance and the reach-aquifer exchange (with its density correction), the
// reach's sources, and the reach solution that finds the depth at which the Manning flow carries
// the sources less half the loss to the aquifer, then routes the outflow to diversions, the
// mover and the downstream reaches; then the choice of each reach's cell, the Picard sweeps of
// the reach solution with the matrix fill, the Newton terms and the convergence check.
#include <algorithm>
#include <cmath>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_convergence.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_sfr.hpp"
#include "flow/advanced/surface_density_exchange.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

// The depth ramp of Manning's flow and of the exchange: 0 dry, 1 from 1e-5 on.
double depth_ramp(double d) {
  double value = 0.0, deriv = 0.0;
  smooth_quad_ramp_tol(d, value, deriv);
  return value;
}

// Where a reach's sources sum below zero (total), evaporation is cut first, then runoff, until they balance;
// true where they were cut.
bool limit_reach_losses(double total, double qu, double qi, double qr, double qmvr, double& qro, double& qe) {
  if (!(total < 0.0)) return false;
  const double qt = qu + qi + qr + qro + qmvr;
  if (qt < 0.0) {
    qro = -(qu + qi + qr + qmvr);
    qe = 0.0;
  } else {
    qe = qt;
  }
  return true;
}

}  // namespace

// ---- geometry -------------------------------------------------------------------------------

double SfrType::sfr_calc_area(int n, double d) const {
  return d * width(n);
}

double SfrType::sfr_calc_perimeter(int n) const {
  return width(n);
}

double SfrType::sfr_calc_surface_area(int n) const {
  return width(n) * length(n);
}

double SfrType::sfr_calc_wetted_top_width(int n, double d) const {
  return width(n) * smooth_quad_linear_ramp(1.0e-5, 0.0, d, 1.0e-5);
}

double SfrType::sfr_calc_wetted_surface_area(int n, double d) const {
  return sfr_calc_wetted_top_width(n, d) * length(n);
}

// ---- flow terms -----------------------------------------------------------------------------

void SfrType::sfr_calc_manning_flow(int n, double d, double& qman) const {
  const double s = depth_ramp(d);
  const double a = sfr_calc_area(n, d);
  const double p = sfr_calc_perimeter(n);
  const double r = p > 0.0 ? a / p : 0.0;
  const double cbrt = std::cbrt(r);
  qman = s * *unitconv * a * cbrt * cbrt * std::sqrt(slope(n)) / rough(n);
}

void SfrType::sfr_calc_manning_depth(int n, double q, double& d) const {
  const double c = *unitconv * width(n) * std::sqrt(slope(n)) / rough(n);
  // A negative flow has no depth: the power is not taken of it (undefined, and a trap in a run).
  d = q / c > 0.0 ? std::pow(q / c, 0.6) : 0.0;
  if (!(d >= 1.0e-30)) d = 0.0;
}

void SfrType::sfr_calc_streambed_cond(int n, double& cond) const {
  cond = 0.0;
  const int node = igwfnode(n);
  if (node > 0 && ibound(node) > 0) cond = hk(n) * length(n) * sfr_calc_perimeter(n) / bthick(n);
}

void SfrType::sfr_calc_gwf_exchange(int n, double d, double h, double& qgwf, double* gwfhcof, double* gwfrhs) const {
  qgwf = 0.0;
  const int node = igwfnode(n);
  if (node <= 0 || ibound(node) == 0) return;
  const double s = depth_ramp(d);
  double cond = 0.0;
  sfr_calc_streambed_cond(n, cond);
  const double tp = strtop(n);
  const double bt = tp - bthick(n);
  const double st = tp + d;
  qgwf = s * cond * (std::max(bt, h) - st);
  double gh = -s * cond;
  double gr = -s * cond * st;
  if (*idense != 0) sfr_calc_density_exchange(n, st, h, cond, tp, qgwf, gh, gr);
  if (gwfhcof) *gwfhcof = gh;
  if (gwfrhs) *gwfrhs = gr;
}

void SfrType::sfr_calc_density_exchange(int n, double stage_in, double h, double cond, double tp, double& qgwf,
                                        double& gwfhcof, double& gwfrhs) const {
  surface_density_exchange({denseterms(1, n), denseterms(2, n), tp, denseterms(3, n)}, stage_in, h, cond, tp, qgwf,
                           gwfhcof, gwfrhs);
}

double SfrType::mover_inflow(int n) const {
  if (*imover != 1 || !mover_buffers) return 0.0;
  return mover_buffers->pakmvr_get_qfrommvr(n);
}

void SfrType::sfr_calc_sources(int n, double, double& qsrc) const {
  const double qu = usflow(n);
  const double qi = inflow(n);
  double qro = runoff(n);
  const double a = sfr_calc_surface_area(n);
  const double qr = rain(n) * a;
  double qe = evap(n) * a;
  const double qmvr = mover_inflow(n);
  qsrc = qu + qi + qr - qe + qro + qmvr;
  if (limit_reach_losses(qsrc, qu, qi, qr, qmvr, qro, qe)) qsrc = qu + qi + qr + qmvr + qro - qe;
}

void SfrType::sfr_calc_downstream_flow(int n, double d, double h, double& qgwf, double& qd) const {
  qd = 0.0;
  double qsrc = 0.0;
  sfr_calc_sources(n, d, qsrc);
  sfr_calc_gwf_exchange(n, d, h, qgwf);
  if (-qgwf > qsrc) qgwf = -qsrc;
  qd = qsrc + qgwf;
  if (qd < 1.0e-30) qd = 0.0;
}

// ---- reach solution -------------------------------------------------------------------------

void SfrType::warn_not_converged(int n) {
  const int kper = npkg_kper();
  const int kstp = npkg_kstp();
  const long long key = static_cast<long long>(kper) * 1000000000LL + kstp;
  long long& last = warned_step_[static_cast<std::size_t>(n - 1)];
  if (last == key) return;
  last = key;
  sim_store_warning("SFR package (" + trim(packName) + ") reach " + itoa(n) + " did not converge in " +
                    itoa(*maxsfrit) + " iterations in stress period " + itoa(kper) + ", time step " + itoa(kstp) +
                    "; its last depth is used without a loss to the aquifer.");
}

namespace {

// The depth search keeps its root between a lower depth 0 and an upper depth guessed from the
// Manning depth d0 of the mid-reach flow without any loss. With the head below the streambed
// top the reach loses water, and a loss only lowers the depth, so the guess starts a tenth below
// d0 (at depth 1 when d0 is 0). With the head above the top the reach may gain water and rise
// towards the head, so the guess starts a tenth above d0 plus the head's rise above the top
// (just under the rise when d0 is 0). The factors only place the first bracket, which the
// search then narrows; they carry no further meaning.
constexpr double kLosingHighFactor = 0.9;
constexpr double kGainingHighFactor = 1.1;
constexpr double kDryLosingHigh = 1.0;
constexpr double kDryGainingHighFactor = 0.99;
// Secant steps that keep jumping are replaced by a bisection of the bracket: after more than
// kMaxLossFlips passes in a row whose loss changed sign against the pass before (or was 0), or
// after more than kMaxStepReversals passes in the whole search whose step turned back or grew.
// The limits are rules of thumb: a few flips mean the secant is circling the root, not
// approaching it.
constexpr int kMaxLossFlips = 7;
constexpr int kMaxStepReversals = 12;

// The first upper depth of the search.
double first_high_depth(double d0, double h, double tp) {
  if (d0 > 1.0e-30) return tp - h > 1.0e-30 ? kLosingHighFactor * d0 : kGainingHighFactor * d0 + h - tp;
  return tp - h > 1.0e-30 ? kDryLosingHigh : kDryGainingHighFactor * (h - tp);
}

// Whether the reach's depth is searched for: not for a simple reach, a streambed that does not
// conduct, nor a reach without water whose cell cannot feed it; a reach whose estimated stage is
// not above its streambed is searched only when the head is above the streambed.
bool reach_iterates(bool simple, double d0, double tp, double h, double qc, double cstr) {
  bool iterate = true;
  if (d0 + tp <= tp) iterate = h > tp;
  if (h <= tp && qc < 1.0e-30) iterate = false;
  if (cstr < 1.0e-30) iterate = false;
  if (simple) iterate = false;
  return iterate;
}

}  // namespace

double SfrType::sfr_upstream_inflow(int n) const {
  double qu = 0.0;
  for (int i = ia(n) + 1; i < ia(n + 1); ++i) {
    if (idir(i) < 0) continue;
    const int m = ja(i);
    for (int j = ia(m) + 1; j < ia(m + 1); ++j) {
      if (idir(j) > 0) continue;
      if (ja(j) == n) qu += qconn(j);
    }
  }
  return qu;
}

double SfrType::sfr_mid_reach_flow(int n, double qu, double& qc) {
  const double qi = inflow(n);
  const double area = width(n) * length(n);
  const double qr = rain(n) * area;
  double qe = evap(n) * area;
  double qro = runoff(n);
  const double qmvr = mover_inflow(n);
  qc = qu + qi + qr - qe + qro + qmvr;
  if (limit_reach_losses(qc, qu, qi, qr, qmvr, qro, qe)) qc = qu + qi + qr - qe + qro + qmvr;
  // Half of the distributed gains and losses count at mid-reach.
  const double qmp = qu + qi + qmvr + 0.5 * (qr - qe + qro);
  simevap(n) = qe;
  simrunoff(n) = qro;
  return qmp;
}

double SfrType::sfr_start_depth(int n, double qmp) {
  double d0 = 0.0;
  if (iboundpak(n) < 0) {
    stage(n) = sstage(n);
    d0 = std::max(0.0, sstage(n) - strtop(n));
  } else {
    sfr_calc_manning_depth(n, qmp, d0);
  }
  return d0;
}

bool SfrType::sfr_search_depth(int n, double h, double d0, double qmp, double qsrc, double& df, double& loss) const {
  const double tp = strtop(n);
  const double bt = tp - bthick(n);
  auto qgwf = [&](double d, double head) {
    double q = 0.0;
    sfr_calc_gwf_exchange(n, d, head, q);
    return q;
  };
  auto manning_depth = [&](double q) {
    double d = 0.0;
    sfr_calc_manning_depth(n, q, d);
    return d;
  };

  double dhigh = first_high_depth(d0, h, tp);
  double dlow = 0.0;
  const double l0 = h > tp ? -qgwf(0.0, h) : 0.0;
  const double lh = std::min(qsrc, -qgwf(dhigh, std::max(h, bt)));
  const double da = manning_depth(qmp - 0.5 * l0);
  const double db = manning_depth(qmp - 0.5 * lh);
  double flo = da > 1.0e-30 ? -da : 0.0;
  if (db > 1.0e-30 && dhigh - db < 1.0e-30) dhigh = db;

  double d = 0.5 * dhigh;
  double d1 = da;
  double ps = 0.0, pl = 0.0, lossit = 0.0;
  int loss_flips = 0, step_reversals = 0;
  for (int it = 1; it <= *maxsfrit; ++it) {
    d1 = d;
    const double d2 = d1 + 2.0 * *deps;
    bool bisect = false;
    double qm1 = 0.0, qm2 = 0.0;
    sfr_calc_manning_flow(n, d1, qm1);
    sfr_calc_manning_flow(n, d2, qm2);
    const double l1 = -qgwf(d1, h);
    const double l2 = -qgwf(d2, h);
    double dp = 0.0;
    if (l1 >= qsrc) {
      dhigh = d1;
      d = 0.5 * (dlow + d1);
      lossit = std::min(qsrc, -qgwf(d, h));
      dp = manning_depth(qmp - 0.5 * lossit);
      bisect = true;
    } else {
      const double r1 = qmp - 0.5 * l1 - qm1;
      const double r2 = qmp - 0.5 * l2 - qm2;
      const double sl = std::abs(d1 - d2) > 0.0 ? (r1 - r2) / (d1 - d2) : 0.0;
      const double step = std::abs(sl) > 1.0e-30 ? -r1 / sl : 0.0;
      d = d1 + step;
      if ((d >= dhigh || d <= dlow) && (std::abs(step) > std::abs(ps) || d < 1.0e-30)) {
        d = 0.5 * (dlow + dhigh);
        bisect = true;
      }
      loss_flips = pl * l1 < 1.0e-30 ? loss_flips + 1 : 0;
      if (ps * step < 1.0e-30 || std::abs(step) > std::abs(ps)) ++step_reversals;
      if (loss_flips > kMaxLossFlips || step_reversals > kMaxStepReversals) {
        d = 0.5 * (dlow + dhigh);
        bisect = true;
      }
      lossit = -qgwf(d, h);
      if (lossit > qsrc) {
        lossit = qsrc;
        if (std::abs(dlow - dhigh) < 1.0e-6 * *dmaxchg) d = manning_depth(qmp - 0.5 * qsrc);
      }
      dp = manning_depth(qmp - 0.5 * lossit);
      if (!bisect) {
        if (std::abs(step) < *dmaxchg) {
          df = d;
          loss = lossit;
          return true;
        }
        ps = step;
        pl = l1;
        continue;
      }
    }
    // Bracket update after a bisection.
    const double res = d - dp;
    if (flo * res < 0.0) {
      dhigh = d;
    } else {
      dlow = d;
      flo = res;
    }
    if (std::min(std::abs(res), std::abs(dhigh - dlow)) < *dmaxchg) {
      df = d;
      loss = lossit;
      return true;
    }
    ps = res;
    pl = lossit;
  }
  df = d1;
  return false;
}

void SfrType::sfr_reach_coefficients(int n, double df, double h, double loss, double qsrc, double& hcof_out,
                                     double& rhs_out) const {
  double gh = 0.0, gr = 0.0, q = 0.0;
  sfr_calc_gwf_exchange(n, df, h, q, &gh, &gr);
  if (loss == 0.0) return;
  const double bt = strtop(n) - bthick(n);
  if (h < bt) {
    rhs_out = -loss;
  } else if (loss < qsrc - 1.0e-30) {
    hcof_out = gh;
    rhs_out = gr;
  } else {
    rhs_out = -loss;
  }
}

void SfrType::sfr_solve_reach(int n, double h, double& hcof_out, double& rhs_out, bool update) {
  hcof_out = 0.0;
  rhs_out = 0.0;
  // Inflow from the upstream reaches, as they routed it to this reach.
  const double qu = sfr_upstream_inflow(n);
  usflow(n) = qu;
  double qc = 0.0;
  const double qmp = sfr_mid_reach_flow(n, qu, qc);
  const double d0 = sfr_start_depth(n, qmp);
  double qsrc = 0.0;
  sfr_calc_sources(n, d0, qsrc);
  // What stands when the search does not converge: the sources flow on, nothing is lost.
  double qd = std::max(qsrc, 0.0);
  double loss = 0.0;
  double df = d0;

  const double tp = strtop(n);
  double cstr = 0.0;
  sfr_calc_streambed_cond(n, cstr);
  if (reach_iterates(iboundpak(n) < 0, d0, tp, h, qc, cstr)) {
    if (sfr_search_depth(n, h, d0, qmp, qsrc, df, loss)) {
      qd = qsrc - loss;
    } else if (update) {
      warn_not_converged(n);
    }
  } else {
    double q = 0.0;
    sfr_calc_gwf_exchange(n, d0, h, q);
    loss = -q;
    // A loss larger than the sources dries the reach.
    if (loss > qsrc) {
      df = 0.0;
      sfr_calc_sources(n, 0.0, qsrc);
      loss = qsrc;
    }
    qd = qsrc - loss;
  }

  if (update) {
    depth(n) = df;
    stage(n) = df + tp;
    sfr_route_downstream(n, qd, loss);
  }
  sfr_reach_coefficients(n, df, h, loss, qsrc, hcof_out, rhs_out);
}

void SfrType::sfr_route_downstream(int n, double& qd, double qgwf) {
  dsflow(n) = qd;
  gwflow(n) = qgwf;
  if (qd > 0.0) {
    for (int i = ia(n) + 1; i < ia(n + 1); ++i) {
      if (idir(i) > 0 || idiv(i) == 0) continue;
      // An inactive reach takes no water, so what it would receive stays with this reach.
      double qdiv = 0.0;
      if (iboundpak(ja(i)) != 0) sfr_calc_diversion(n, idiv(i), qd, qdiv);
      qconn(i) = qdiv;
      divq(iadiv(n) + idiv(i) - 1) = qdiv;
    }
    if (*imover == 1 && mover_buffers) {
      mover_buffers->pakmvr_accumulate_qformvr(n, qd);
      const double qtomvr = mover_buffers->pakmvr_get_qtomvr(n);
      qd = std::max(qd - qtomvr, 0.0);
    }
    for (int i = ia(n) + 1; i < ia(n + 1); ++i) {
      if (idir(i) > 0 || idiv(i) > 0) continue;
      // With no active ordinary downstream reach there is nothing to split the flow by: it
      // stays with the reach and leaves the network.
      qconn(i) = ftotnd(n) != 0.0 && iboundpak(ja(i)) != 0 ? ustrf(ja(i)) / ftotnd(n) * qd : 0.0;
    }
  } else {
    for (int i = ia(n) + 1; i < ia(n + 1); ++i) {
      if (idir(i) <= 0) qconn(i) = 0.0;
    }
    for (int j = iadiv(n); j < iadiv(n + 1); ++j) divq(j) = 0.0;
  }
}

void SfrType::sfr_calc_diversion(int n, int i, double& qd, double& qdiv) {
  const int j = iadiv(n) + i - 1;
  const double v = divflow(j);
  const std::string& cprior = diversion_priority[static_cast<std::size_t>(j - 1)];
  qdiv = 0.0;
  if (cprior == "EXCESS") {
    qdiv = v > qd ? 0.0 : qd - v;
  } else if (cprior == "FRACTION") {
    qdiv = v * qd;
  } else if (cprior == "THRESHOLD") {
    qdiv = v > qd ? 0.0 : v;
  } else if (cprior == "UPTO") {
    qdiv = std::min(qd, v);
  }
  qd -= qdiv;
}

// ---- coefficients ---------------------------------------------------------------------------

void SfrType::bnd_cf(bool reset_mover) {
  if (*nbound == 0) return;
  for (int n = 1; n <= *nbound; ++n) {
    int node = igwftopnode(n);
    if (node > 0 && ibound(node) == 0) dis->dis_first_active_below(node, ibound);
    igwfnode(n) = node;
    nodelist(n) = node;
  }
  if (*imover == 1 && reset_mover && mover_buffers) mover_buffers->pakmvr_cf();
}

void SfrType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia_model, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  for (int p = 1; p <= *maxsfrpicard; ++p) {
    if (*imover == 1 && mover_buffers) mover_buffers->pakmvr_fc();
    double dmax = 0.0;
    for (int n = 1; n <= *nbound; ++n) {
      const double h = igwfnode(n) > 0 ? xnew(igwfnode(n)) : 1.0e20;
      if (p == 1) {
        stage0(n) = stage(n);
        usflow0(n) = usflow(n);
      }
      const double s0 = stage(n);
      double hc = 0.0, rh = 0.0;
      if (iboundpak(n) != 0) {
        sfr_solve_reach(n, h, hc, rh);
      } else {
        depth(n) = 0.0;
        stage(n) = strtop(n);
        double qd = 0.0;
        sfr_route_downstream(n, qd, 0.0);
      }
      hcof(n) = hc;
      rhs(n) = rh;
      if (std::abs(s0 - stage(n)) > std::abs(dmax)) dmax = s0 - stage(n);
    }
    if (std::abs(dmax) <= *dmaxchg) break;
  }
  for (int j = 1; j <= *nbound; ++j) {
    const int node = nodelist(j);
    if (node <= 0) continue;
    rhs_model(node) += rhs(j);
    amatsln(idxglo(ia_model(node))) += hcof(j);
  }
}

void SfrType::bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia_model, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  for (int n = 1; n <= *nbound; ++n) {
    const int node = nodelist(n);
    if (iboundpak(n) <= 0 || node <= 0) continue;
    const double h = xnew(node);
    const double hp = h + 1.0e-4;
    double hcof2 = 0.0, rhs2 = 0.0;
    sfr_solve_reach(n, hp, hcof2, rhs2, false);
    const double q = hcof(n) * h - rhs(n);
    const double qp = hcof2 * hp - rhs2;
    const double drterm = (qp - q) / 1.0e-4;
    amatsln(idxglo(ia_model(node))) += drterm - hcof(n);
    rhs_model(node) += -hcof(n) * h + drterm * h;
  }
}

// ---- convergence ----------------------------------------------------------------------------

void SfrType::bnd_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak, double& dpak) {
  if (*ipakcsv != 0 && !convergence_table) {
    table_cr(convergence_table, packName, "");
    convergence_table->table_df(1, 9, *ipakcsv, false, false, ',', false);
    // A heading wider than its column would be wrapped; in a comma-separated file it stays whole.
    const std::pair<const char*, int> columns[] = {{"total_inner_iterations", 10},
                                                   {"totim", 10},
                                                   {"kper", 10},
                                                   {"kstp", 10},
                                                   {"nouter", 10},
                                                   {"dvmax", 15},
                                                   {"dvmax_loc", 15},
                                                   {"dinflowmax", 15},
                                                   {"dinflowmax_loc", 15}};
    for (const auto& [heading, w] : columns) adv_csv_column(*convergence_table, heading, w);
  }
  if (*ipakcsv == 0 && icnvgmod == 0) return;
  LargestChange dh, dq;
  const double delt = npkg_delt();
  for (int n = 1; n <= *maxbound; ++n) {
    if (iboundpak(n) == 0) continue;
    const double s = stage0(n) - stage(n);
    const double r = (usflow0(n) - usflow(n)) * delt / sfr_calc_surface_area(n);
    dh.track(n, s);
    dq.track(n, r);
  }
  const AdvChange changes[] = {{dh, "-stage"}, {dq, "-inflow"}};
  adv_offer_changes(changes, trim(packName), ipak, dpak, cpak);
  if (*ipakcsv != 0)
    adv_csv_row(*convergence_table, changes, innertot, npkg_totim(), npkg_kper(), npkg_kstp(), kiter, iend == 1);
}

}  // namespace qv
