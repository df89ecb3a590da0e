// The well equations: matrix pattern and positions, the start of an outer iteration, the
// connection terms, the rate limits, the Picard and Newton fill and the Newton
// under-relaxation of the well heads.
#include <algorithm>
#include <cmath>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_maw.hpp"
#include "simulation/sim_control.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/sparse.hpp"

namespace qv {

// ---- connection terms -----------------------------------------------------------------------

void MawType::maw_calc_conn_exchange(int n, int j, int& icflow, double& cmaw, double& cterm, double& term, double& flow,
                                     double* term2) const {
  // Reset on entry because two of the branches below leave them alone; zero then means no
  // correction.
  cterm = 0.0;
  icflow = 0;
  const int jpos = maw_get_conn_index(n, j);
  const int node = gwfnodes(jpos);
  const double hgwf = xnew(node);
  const double hmaw = head(n);
  const double tmaw = topscrn(jpos);
  const double bmaw = botscrn(jpos);
  const double s = maw_calc_conn_saturation(n, j, node);
  cmaw = satcond(jpos) * s;
  // Passing term2 selects the Newton form. term is then a derivative instead of a conductance, and
  // flow comes back as 0, so callers wanting the exchange itself must leave term2 out.
  const bool newton = term2 != nullptr;
  double drterm = 0.0;
  if (!newton) {
    term = cmaw;
  } else {
    term = 0.0;
    *term2 = 0.0;
    // Saturation follows the higher of the two heads, so its derivative belongs to that head;
    // bnd_fn picks the matrix column accordingly.
    drterm = smooth_sat_quad_deriv(tmaw, bmaw, std::max(hgwf, hmaw), *satomega);
  }
  if (*correct_flow) {
    // The exchange cannot be driven by a head below the screen bottom or the cell bottom,
    // whichever is higher.
    const double bmax = std::max(bmaw, dis->bot(node));
    if (hmaw < bmax || (hgwf < bmax && icelltype(node) != 0)) {
      icflow = 1;
      const double v = smooth_max_quad(std::min(hmaw, hgwf), bmax, *satomega);
      // Replaces the lower head by the limiting elevation. With the cell at 20, the well at 5,
      // bmax 10 and cmaw 2, cterm is (5 - 10) * 2 = -10 and the flow is 15 * 2 - 10 = 20, the same
      // as (20 - 10) * 2, leaving the smoothing aside.
      cterm = hgwf > hmaw ? (hmaw - v) * cmaw : (v - hgwf) * cmaw;
    }
    if (newton) {
      if (hmaw > hgwf) {
        const double t = smooth_max_quad(hgwf, bmax, *satomega);
        term = drterm * satcond(jpos) * (t - hmaw);
        *term2 = (smooth_max_quad_deriv(hgwf, bmax, *satomega) - 1.0) * cmaw;
      } else {
        const double t = smooth_max_quad(hmaw, bmax, *satomega);
        term = -drterm * satcond(jpos) * (hgwf - t);
        *term2 = (1.0 - smooth_max_quad_deriv(hmaw, bmax, *satomega)) * cmaw;
      }
    }
  } else if (newton) {
    term = drterm * satcond(jpos) * (hgwf - hmaw);
  }
  // Positive flow enters the well from the cell.
  flow = newton ? 0.0 : (hgwf - hmaw) * term + cterm;
  if (*idense != 0 && !newton) maw_calc_density_exchange(jpos, hmaw, hgwf, cmaw, bmaw, flow, term, cterm);
}

void MawType::maw_calc_density_exchange(int jpos, double hmaw, double hgwf, double cond, double bmaw, double& flow,
                                        double& /*hcofterm*/, double& rhsterm) const {
  if (denseterms.size() == 0) return;
  const double rdm = denseterms(1, jpos);
  const double rdg = denseterms(2, jpos);
  const double elev = denseterms(3, jpos);
  // A zero cell density means no correction. Used as a number, with a well density of 1 it would
  // make the factor below 0.5 - 1 = -0.5 and take away half the flow.
  if (rdg == 0.0) return;
  const bool above_m = hmaw > bmaw;
  const bool above_g = hgwf > bmaw;
  if (above_m && above_g) {
    // With equal densities of 1.025 this adds 2.5 percent of the head-driven flow and the next
    // term is zero; that one acts only where the densities differ.
    const double d1 = (0.5 * (rdm + rdg) - 1.0) * cond * (hgwf - hmaw);
    const double d2 = (0.5 * (hmaw + hgwf) - elev) * cond * (rdg - rdm);
    rhsterm += d1 + d2;
    flow += d1 + d2;
  } else if (above_m) {
    rhsterm += (rdm - 1.0) * rhsterm;
  } else if (above_g) {
    rhsterm += (rdg - 1.0) * rhsterm;
  }
}

// ---- rate limits ----------------------------------------------------------------------------

double MawType::maw_calc_available_flow(int n) {
  // Inflow is estimated with the well head placed at the shutoff level instead of at the current
  // iterate.
  const double hlim = shutofflevel(n);
  double qa = 0.0;
  if (*iflowingwells > 0 && fwconds(n) > 0.0) {
    const double bt = fwelev(n);
    const double tp = bt + fwrlen(n);
    const double cfw = smooth_cubic_ramp(tp, bt, hlim) * fwconds(n);
    if (cfw > 0.0) {
      // Describes the well at the shutoff level, and the storage term below depends on it. bnd_fc
      // sets both values again from the current head once it has the rate.
      ifwdischarge(n) = 1;
      xsto(n) = bt;
    } else {
      ifwdischarge(n) = 0;
    }
    qa += (bt - hlim) * cfw;
  }
  if (*imawiss != 1) {
    const double hv = ifwdischarge(n) == 1 ? fwelev(n) : hlim;
    qa -= (xoldsto(n) - hv) * area(n) / npkg_delt();
  }
  for (int j = 1; j <= ngwfnodes(n); ++j) {
    const int jpos = maw_get_conn_index(n, j);
    const int node = gwfnodes(jpos);
    const double s = maw_calc_conn_saturation(n, j, node);
    // Heads below the screen bottom count as the screen bottom. With the bottom at 10, the cell at
    // 20, the limit at 5 and a conductance of 2 the inflow is 20, not 30.
    qa += s * satcond(jpos) * (std::max(botscrn(jpos), xnew(node)) - std::max(botscrn(jpos), hlim));
  }
  return qa;
}

double MawType::maw_calc_rate_reduction(int n, double hmaw) {
  const double r = rate(n);
  // Damps changes of the limited rate between calls, using magnitudes, not signed rates. A change
  // that reverses the previous one shrinks the weight by theta, otherwise the weight grows by
  // kappa up to 1. With theta 0.7, weight 1, an old rate of 100 reached by a rise and a new one of
  // 60, the result is 100 - 0.7 * 40 = 72. The history is stored per well, so each call moves it
  // on.
  auto damp = [&](double q) {
    // In the first outer iteration of a step the history is restarted, which makes dq zero and
    // returns q unchanged.
    if (*ishutoffcnt == 1) {
      shutoffweight(n) = 1.0;
      shutoffdq(n) = 0.0;
      shutoffqold(n) = q;
    }
    const double dq = q - shutoffqold(n);
    double w = shutoffdq(n) * dq < 0.0 ? *theta * shutoffweight(n) : *kappa + shutoffweight(n);
    w = std::min(1.0, w);
    q = shutoffqold(n) + w * dq;
    shutoffqold(n) = q;
    shutoffdq(n) = dq;
    shutoffweight(n) = w;
    return q;
  };
  if (r < 0.0) {
    if (shutofflevel(n) == 1.0e20) {
      if (reduction_length(n) == 1.0e20) return r;
      // Pumping fades out as the head falls: with a pump elevation of 10 and a length of 2 it is
      // full at 12 and zero at 10. A shutoff level, where set, takes precedence over this scaling.
      return r * smooth_cubic_ramp(pumpelev(n) + reduction_length(n), pumpelev(n), hmaw);
    }
    const double qa = maw_calc_available_flow(n);
    // Keeps the rate between zero and the requested one: for a request of -100, an available flow
    // of 60 gives 60 and one of -5 gives 0.
    double q = damp(std::min(-r, std::max(0.0, qa)));
    // Switches the pump with hysteresis. A rate under shutoffmin gives zero at once, but ishutoff
    // is latched only after the second outer iteration. The latch is released only in the first
    // two iterations, with the head at or above the limit and the rate over shutoffmax, so the
    // pump cannot toggle throughout a solve.
    if (shutoffmin(n) > 0.0) {
      if (hmaw >= shutofflevel(n)) {
        if (q > shutoffmax(n) && *ishutoffcnt <= 2) {
          ishutoff(n) = 0;
        } else if (ishutoff(n) == 1) {
          q = 0.0;
        }
      } else if (ishutoff(n) == 1) {
        q = 0.0;
      } else if (q < shutoffmin(n)) {
        q = 0.0;
        if (*ishutoffcnt > 2) ishutoff(n) = 1;
      }
    }
    return -q;
  }
  if (shutofflevel(n) == 1.0e20) {
    if (reduction_length(n) == 1.0e20) return r;
    // The mirror image for injection: full at the pump elevation and below, zero once the head has
    // risen by the reduction length.
    return r * (1.0 - smooth_cubic_ramp(pumpelev(n) + reduction_length(n), pumpelev(n), hmaw));
  }
  const double qa = maw_calc_available_flow(n);
  // Injection is limited to what the well would lose with its head at the limit, hence the changed
  // sign of qa.
  return damp(std::min(r, std::max(0.0, -qa)));
}

// ---- matrix pattern and positions -----------------------------------------------------------

void MawType::bnd_ac(int moffset, SparseMatrix& sparse) {
  // Well rows follow the model's cells and the packages before this one: with 100 cells and both
  // offsets 0, well 3 has row 103.
  const int base = moffset + *dis->nodes + *ioffset;
  for (int n = 1; n <= *nmawwells; ++n) {
    const int r = base + n;
    sparse.sparse_addconnection(r, r, 1);
    for (int j = 1; j <= ngwfnodes(n); ++j) {
      const int rc = moffset + maw_get_conn_node(n, j);
      sparse.sparse_addconnection(r, rc, 1);
      // The coupling is entered in both rows, since the fill writes the exchange into the well's
      // equation and the cell's.
      sparse.sparse_addconnection(rc, r, 1);
    }
  }
}

void MawType::bnd_mc(int moffset, const Array1<int>& iasln, const Array1<int>& jasln) {
  npkg_add_arrays({{idxlocnode, "IDXLOCNODE", *nmawwells},
                   {idxdglo, "IDXDGLO", *maxbound},
                   {idxoffdglo, "IDXOFFDGLO", *maxbound},
                   {idxsymdglo, "IDXSYMDGLO", *maxbound},
                   {idxsymoffdglo, "IDXSYMOFFDGLO", *maxbound}});
  // The position of column col in row r of the solution's matrix; 0 where the row has none.
  auto position = [&](int r, int col) {
    for (int k = iasln(r); k < iasln(r + 1); ++k) {
      if (jasln(k) == col) return k;
    }
    return 0;
  };
  const int base = *dis->nodes + *ioffset;
  int ipos = 0;
  for (int n = 1; n <= *nmawwells; ++n) {
    // Kept without moffset because the fill uses it on the model's own right-hand side; the matrix
    // positions below need the solution-wide row.
    idxlocnode(n) = base + n;
    const int r = moffset + idxlocnode(n);
    for (int j = 1; j <= ngwfnodes(n); ++j) {
      ++ipos;
      const int rc = moffset + maw_get_conn_node(n, j);
      // The first entry of a row is taken as its diagonal, so no search is needed.
      idxdglo(ipos) = iasln(r);
      idxoffdglo(ipos) = position(r, rc);
      idxsymdglo(ipos) = iasln(rc);
      idxsymoffdglo(ipos) = position(rc, r);
    }
  }
}

// ---- start of an outer iteration ------------------------------------------------------------

void MawType::bnd_cf(bool reset_mover) {
  maw_update_well_terms();
  if (*imover == 1 && reset_mover) mover_buffers->pakmvr_cf();
}

// Also counts outer iterations. bnd_ad sets the counter to 0 and this call makes it 1, the value
// on which the rate damping restarts, so it has to run before bnd_fc.
void MawType::maw_update_well_terms() {
  if (*nbound == 0) return;
  *ishutoffcnt += 1;
  for (int n = 1; n <= *nmawwells; ++n) {
    const double hmaw = head(n);
    for (int j = 1; j <= ngwfnodes(n); ++j) {
      const int ibnd = maw_get_conn_index(n, j);
      hcof(ibnd) = 0.0;
      rhs(ibnd) = 0.0;
      int icflow = 0;
      double cmaw = 0.0, cterm = 0.0, term = 0.0, flow = 0.0;
      if (well_ibound(n) != 0) maw_calc_conn_exchange(n, j, icflow, cmaw, cterm, term, flow);
      simcond(ibnd) = cmaw;
      bound(2, ibnd) = cmaw;
      hcof(ibnd) = -term;
      // Written from the cell's side: hcof * hgwf - rhs is the flow into the cell. With term 2,
      // cell head 20, well head 15 and no cterm that is -40 + 30 = -10, water leaving the cell.
      rhs(ibnd) = -term * hmaw + cterm;
    }
  }
}

// ---- fill -----------------------------------------------------------------------------------

void MawType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& /*ia*/, const Array1<int>& /*idxglo*/,
                     const Array1<double>& amatsln) {
  Array1<double> a = amatsln;
  Array1<double> r = rhs_model;
  if (*imover == 1) mover_buffers->pakmvr_fc();
  const double delt = npkg_delt();
  for (int n = 1; n <= *nmawwells; ++n) {
    const int ipos0 = iaconn(n);
    const int iloc = idxlocnode(n);
    if (well_ibound(n) < 0) head(n) = well_head(n);
    const double hmaw = head(n);
    if (well_ibound(n) == 0) {
      ratesim(n) = 0.0;
      continue;
    }
    // The diagonal position is stored per connection, so a well without any gets 0 here and its
    // matrix terms are skipped.
    const int iposd = ngwfnodes(n) > 0 ? idxdglo(ipos0) : 0;
    const double q = maw_calc_rate_reduction(n, hmaw);
    ratesim(n) = q;
    // Known inflows go to the right-hand side with changed sign, so a pumping rate of -50 adds 50.
    r(iloc) -= q;
    xsto(n) = hmaw;
    double qfw = 0.0;
    if (*iflowingwells > 0 && fwconds(n) > 0.0) {
      const double bt = fwelev(n);
      const double tp = bt + fwrlen(n);
      const double cfw = smooth_cubic_ramp(tp, bt, hmaw) * fwconds(n);
      ifwdischarge(n) = cfw > 0.0 ? 1 : 0;
      // Must follow the assignment above: a discharging well stores water only up to its flowing
      // elevation.
      if (cfw > 0.0) xsto(n) = bt;
      fwcondsim(n) = cfw;
      if (iposd > 0) a(iposd) -= cfw;
      r(iloc) -= cfw * bt;
      qfw = cfw * (bt - hmaw);
    }
    if (*imawiss != 1 && iposd > 0) {
      // While discharging, the storage level is fixed at the flowing elevation, so the storage
      // change is a known number. Otherwise it depends on the unknown head and needs a diagonal
      // term as well.
      if (ifwdischarge(n) == 1) {
        r(iloc) -= (xoldsto(n) - fwelev(n)) * area(n) / delt;
      } else {
        a(iposd) -= area(n) / delt;
        r(iloc) -= xoldsto(n) * area(n) / delt;
      }
    }
    if (*imover == 1) {
      r(iloc) -= mover_buffers->pakmvr_get_qfrommvr(n);
      // Only outflow is offered to the mover, as a positive amount; an injection rate is left out.
      if (q < 0.0) mover_buffers->pakmvr_accumulate_qformvr(n, -q);
      mover_buffers->pakmvr_accumulate_qformvr(n, -qfw);
    }
    for (int j = 1; j <= ngwfnodes(n); ++j) {
      const int ipos = maw_get_conn_index(n, j);
      int icflow = 0;
      double cmaw = 0.0, cterm = 0.0, term = 0.0, flow = 0.0;
      maw_calc_conn_exchange(n, j, icflow, cmaw, cterm, term, flow);
      simcond(ipos) = cmaw;
      // The well's row gains term * (hgwf - hmaw) and the cell's row the negative of it. cterm
      // likewise enters the two right-hand sides with opposite signs, so what one side gains the
      // other loses.
      a(idxdglo(ipos)) -= term;
      a(idxoffdglo(ipos)) += term;
      r(iloc) -= cterm;
      a(idxsymdglo(ipos)) -= term;
      a(idxsymoffdglo(ipos)) += term;
      r(gwfnodes(ipos)) += cterm;
    }
  }
}

void MawType::bnd_fn(const Array1<double>& rhs_model, const Array1<int>& /*ia*/, const Array1<int>& /*idxglo*/,
                     const Array1<double>& amatsln) {
  Array1<double> a = amatsln;
  Array1<double> r = rhs_model;
  for (int n = 1; n <= *nmawwells; ++n) {
    if (well_ibound(n) == 0 || ngwfnodes(n) < 1) continue;
    const int iloc = idxlocnode(n);
    const int iposd = idxdglo(iaconn(n));
    const double hmaw = head(n);
    const double q1 = maw_calc_rate_reduction(n, hmaw + 1.0e-4);
    // Numerical slope of the limited rate against the well head. It relies on ratesim from bnd_fc
    // of the same iteration.
    const double dq = (q1 - ratesim(n)) / 1.0e-4;
    a(iposd) += dq;
    r(iloc) += dq * hmaw;
    if (*iflowingwells > 0 && fwconds(n) > 0.0) {
      const double bt = fwelev(n);
      const double tp = bt + fwrlen(n);
      const double cfw = smooth_cubic_ramp(tp, bt, hmaw) * fwconds(n);
      ifwdischarge(n) = cfw > 0.0 ? 1 : 0;
      fwcondsim(n) = cfw;
      // From tp upwards the ramp is flat and has no slope to add.
      if (hmaw < tp) {
        // The derivative of cfw * (bt - h) is -cfw - c. bnd_fc has already put -cfw on the
        // diagonal, so only -c is added, and the right-hand side changes by -c * hmaw.
        const double c = (hmaw - bt) * smooth_cubic_ramp_deriv(tp, bt, hmaw) * fwconds(n);
        a(iposd) -= c;
        r(iloc) = r(iloc) + cfw * hmaw - (cfw + c) * hmaw;
      }
    }
    for (int j = 1; j <= ngwfnodes(n); ++j) {
      const int ipos = maw_get_conn_index(n, j);
      const int node = gwfnodes(ipos);
      const double hgwf = xnew(node);
      const int d = idxdglo(ipos), o = idxoffdglo(ipos), sd = idxsymdglo(ipos), so = idxsymoffdglo(ipos);
      int icflow = 0;
      double cmaw = 0.0, cterm = 0.0, term = 0.0, flow = 0.0, term2 = 0.0;
      maw_calc_conn_exchange(n, j, icflow, cmaw, cterm, term, flow, &term2);
      const bool active = well_ibound(n) > 0;
      // Where both heads drive the flow, tw is the term of the well head and tc that of the
      // cell head: term and term2 with the well above the cell, the other way round below it.
      auto both_heads = [&](double tw, double tc) {
        if (active) {
          a(d) += tw;
          a(o) += tc;
        }
        a(sd) -= tc;
        a(so) -= tw;
        return tw * hmaw + tc * hgwf;
      };
      double rterm = 0.0;
      if (hmaw > hgwf) {
        if (icflow == 1) {
          rterm = both_heads(term, term2);
        } else {
          // Without the correction only the higher head moves the saturation, so a single column
          // is filled and term2 is not needed.
          rterm = term * hmaw;
          a(d) += term;
          if (ibound(node) > 0) a(so) -= term;
        }
      } else if (icflow == 1) {
        rterm = both_heads(term2, term);
      } else {
        rterm = term * hgwf;
        if (active) a(o) += term;
        a(sd) -= term;
      }
      // rterm is the added derivatives times the current heads, so the correction cancels at the
      // present iterate and only steers the next one. The cell's row gets the opposite sign.
      r(iloc) += rterm;
      r(node) -= rterm;
    }
  }
}

void MawType::bnd_nur(int /*neqpak*/, const Array1<double>& x, const Array1<double>& xtemp, const Array1<double>& dx,
                      int& inewtonur, double& dxmax, int& locmax) {
  Array1<double> xv = x;
  Array1<double> dxv = dx;
  for (int n = 1; n <= *nmawwells; ++n) {
    // Acts only on active wells whose new head is at or below the well bottom; constant-head and
    // inactive wells keep theirs.
    if (well_ibound(n) <= 0 || bot(n) <= xv(n)) continue;
    inewtonur = 1;
    // Pulls the head back above the bottom but close to it: with a previous head of 20 and a
    // bottom at 10 the result is 2 + 9 = 11.
    const double xx = 0.09999999999999998 * xtemp(n) + 0.9 * bot(n);
    // Compared by size but stored with its sign, so the caller gets the largest change and its
    // well number within the package.
    if (std::abs(xv(n) - xx) > std::abs(dxmax)) {
      locmax = n;
      dxmax = xv(n) - xx;
    }
    xv(n) = xx;
    dxv(n) = 0.0;
  }
}

}  // namespace qv
