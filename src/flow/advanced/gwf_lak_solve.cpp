// The water balance of a lake (rainfall, evaporation, runoff, inflow, withdrawal, outlets, the
// mover and the aquifer), the stage solution inside each outer iteration, and the matrix terms
// the connections give their cells, and the convergence check of each outer iteration (with the
// package-convergence file).
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "boundary/bnd_array_input.hpp"
#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_convergence.hpp"
#include "flow/advanced/gwf_lak.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {
constexpr double kTol = 2.220446049250313e-16;
// Rounds of the settling of outlets that feed each other after the final pass (a loop that
// settles geometrically is done to its last digits in a few dozen).
constexpr int kSettleRounds = 1000;
}  // namespace

// ---- water-balance terms --------------------------------------------------------------------

double LakType::lak_calc_storage_change(int ilak, double stage_in, double stage0, double delt) const {
  if (*iss == 1) return 0.0;
  return (lak_calc_volume(ilak, stage0) - lak_calc_volume(ilak, stage_in)) / delt;
}

double LakType::lak_calc_rainfall(int ilak, double stage_in) const {
  const bool embedded = nlakeconn(ilak) > 0 && ictype(idxlakeconn(ilak)) >= 2;
  const double sa = embedded ? sareamax(ilak) : lak_calc_surface_area(ilak, stage_in);
  return rainfall(ilak) * sa;
}

double LakType::lak_calc_runoff(int ilak) const {
  return runoff(ilak);
}

double LakType::lak_calc_inflow(int ilak) const {
  return inflow(ilak);
}

double LakType::lak_calc_mover_inflow(int ilak) const {
  return *imover == 1 ? mover_buffers->pakmvr_get_qfrommvr(ilak) : 0.0;
}

double LakType::lak_calc_withdrawal(int ilak, double& avail_in) const {
  const double w = withdrawal(ilak);
  double wr = 0.0;
  if (w > avail_in) {
    wr = -avail_in;
  } else {
    wr = w > 0.0 ? -w : w;
  }
  avail_in += wr;
  return wr;
}

double LakType::lak_calc_evaporation(int ilak, double stage_in, double& avail_in) const {
  const double e = lak_calc_surface_area(ilak, stage_in) * evaporation(ilak);
  const double ev = e > avail_in ? -avail_in : -e;
  avail_in += ev;
  return ev;
}

double LakType::lak_calc_outlet_inflow(int ilak) const {
  double outinf = 0.0;
  for (int k = 1; k <= *noutlets; ++k) {
    if (lakeout(k) != ilak) continue;
    outinf -= simoutrate(k);
    if (*imover == 1) outinf -= mover_buffers->pakmvr_get_qtomvr(k);
  }
  return outinf;
}

double LakType::lak_outlet_rate(int k, double stage_in, double avail_in) const {
  // An inactive lake takes no water: the outlet into it carries nothing and its own lake keeps
  // the water, as if the outlet had nowhere to go.
  if (lakeout(k) > 0 && iboundpak(lakeout(k)) == 0) return 0.0;
  const double d = stage_in - outinvert(k);
  const double g = 9.80665 * *convlength * *convtime * *convtime;
  double rate = 0.0;
  switch (iouttype(k)) {
    case 0:
      // Never more than the lake has, and nothing once earlier losses took it all: a negative
      // limit would turn the outlet into a source for its lake and send negative water on.
      rate = outrate(k);
      if (-rate > avail_in) rate = -std::max(avail_in, 0.0);
      break;
    case 1:
      if (d > 0.0) {
        const double n = outrough(k) > 0.0 ? 1.0 / outrough(k) : 0.0;
        // As a roughness, a slope of 0 or below lets nothing out (no root of a negative).
        const double s = outslope(k) > 0.0 ? std::sqrt(outslope(k)) : 0.0;
        rate = -(s * outwidth(k) * (std::cbrt(*convlength) * *convtime) * std::pow(d, 1.6666666666666667) * n);
      }
      break;
    case 2:
      if (d > 0.0) rate = -(0.4066666666666666 * outwidth(k) * d * std::sqrt(d * 2.0 * g));
      break;
    default:
      break;
  }
  // An outlet whose invert lies below its lake's bottom would go on draining the empty lake:
  // like a specified rate it takes no more than the lake has. Above the bottom the discharge
  // ends with the water; a constant-stage lake is given whatever it discharges.
  const int lake = lakein(k);
  if (iouttype(k) != 0 && outinvert(k) < lakebot(lake) && iboundpak(lake) > 0 && -rate > avail_in) {
    rate = -std::max(avail_in, 0.0);
  }
  return rate;
}

double LakType::lak_outlet_walk(int ilak, double stage_in, double& avail_in, const Array1<double>* rates) const {
  double outoutf = 0.0;
  for (int k = 1; k <= *noutlets; ++k) {
    if (lakein(k) != ilak) continue;
    const double rate = lak_outlet_rate(k, stage_in, avail_in);
    avail_in += rate;
    outoutf += rate;
    if (rates) (*rates)(k) = rate;
  }
  return outoutf;
}

double LakType::lak_outlet_discharge(int ilak, double stage_in, double& avail_in) const {
  return lak_outlet_walk(ilak, stage_in, avail_in, nullptr);
}

double LakType::lak_calc_outlet_outflow(int ilak, double stage_in, double& avail_in) {
  return lak_outlet_walk(ilak, stage_in, avail_in, &simoutrate);
}

double LakType::lak_step_inflow(int n) const {
  const double stored = *iss != 0 ? 0.0 : lak_calc_volume(n, xoldpak(n)) / npkg_delt();
  return lak_calc_runoff(n) + lak_calc_inflow(n) + lak_calc_mover_inflow(n) + stored + surfin(n);
}

double LakType::lak_steady_supply(int n, double seep_n) const {
  return std::max(0.0, flwin(n) + seep_n);
}

double LakType::lak_get_outlet_inflow(int ilak) const {
  return lak_calc_outlet_inflow(ilak);
}

double LakType::lak_outlet_sum(int ilak, int which, bool mover) const {
  if (mover && *imover != 1) return 0.0;
  double s = 0.0;
  for (int k = 1; k <= *noutlets; ++k) {
    if (lakein(k) != ilak) continue;
    if (which > 0 && lakeout(k) < 1) continue;
    if (which < 0 && lakeout(k) > 0) continue;
    s += mover ? mover_buffers->pakmvr_get_qtomvr(k) : simoutrate(k);
  }
  return s;
}

double LakType::lak_get_internal_outlet(int ilak) const {
  return lak_outlet_sum(ilak, 1, false);
}
double LakType::lak_get_external_outlet(int ilak) const {
  return lak_outlet_sum(ilak, -1, false);
}
double LakType::lak_get_internal_mover(int ilak) const {
  return lak_outlet_sum(ilak, 1, true);
}
double LakType::lak_get_external_mover(int ilak) const {
  return lak_outlet_sum(ilak, -1, true);
}
double LakType::lak_get_outlet_mover(int ilak) const {
  return lak_outlet_sum(ilak, 0, true);
}

void LakType::lak_accumulate_chterm(int ilak, double rrate, double& chratin, double& chratout) {
  if (iboundpak(ilak) >= 0) return;
  const double q = -rrate;
  chterm(ilak) += q;
  if (q < 0.0) {
    chratout -= q;
  } else {
    chratin += q;
  }
}

double LakType::lak_calc_available(int ilak, double stage_in, double& ra, double& ro, double& qinf, double& ex,
                                   double headp) const {
  double avail_in = 0.0;
  for (int j = idxlakeconn(ilak); j < idxlakeconn(ilak + 1); ++j) {
    const int node = cellid(j);
    if (node < 1 || ibound(node) == 0) continue;
    int cut = 0;
    lak_estimate_conn_exchange(1, ilak, j, stage_in, xnew(node) + headp, avail_in, cut);
  }
  ra = lak_calc_rainfall(ilak, stage_in);
  avail_in += ra;
  ro = lak_calc_runoff(ilak);
  avail_in += ro;
  qinf = lak_calc_inflow(ilak);
  avail_in += qinf;
  ex = lak_calc_mover_inflow(ilak);
  avail_in += ex;
  // What the lake holds at the start of the step is water of a transient step only: a steady
  // lake stores nothing to give.
  if (*iss == 0) avail_in += lak_calc_volume(ilak, xoldpak(ilak)) / npkg_delt();
  return avail_in;
}

double LakType::lak_calc_residual(int ilak, double stage_in, double headp) {
  double ra = 0.0, ro = 0.0, qinf = 0.0, ex = 0.0;
  double avail_in = lak_calc_available(ilak, stage_in, ra, ro, qinf, ex, headp);
  // As in the passes of the stage solution, a steady lake's balance limits none of its losses.
  if (*iss != 0) avail_in = 1.0e20;
  double seep_in = 0.0;
  for (int j = idxlakeconn(ilak); j < idxlakeconn(ilak + 1); ++j) {
    const int node = cellid(j);
    if (node < 1 || ibound(node) == 0) continue;
    int cut = 0;
    seep_in += lak_estimate_conn_exchange(2, ilak, j, stage_in, xnew(node) + headp, avail_in, cut);
  }
  const double wr = lak_calc_withdrawal(ilak, avail_in);
  const double ev = lak_calc_evaporation(ilak, stage_in, avail_in);
  // A trial stage leaves the outlets' rates as they are: the other lakes' inflows read them.
  const double outflow = lak_outlet_discharge(ilak, stage_in, avail_in);
  const double outinf = lak_calc_outlet_inflow(ilak);
  double resid = ra + ev + wr + ro + qinf + ex + outinf + outflow + seep_in;
  if (*iss != 1) {
    resid += (lak_calc_volume(ilak, xoldpak(ilak)) - lak_calc_volume(ilak, stage_in)) / npkg_delt();
  }
  return resid;
}

bool LakType::lak_empties(int ilak, double flow_in) const {
  const double bot = lakebot(ilak);
  const bool steady = *iss != 0;
  // As in the stage solution: a transient lake's exchange draws on what it holds and receives;
  // a steady lake's is not limited, and the other losses then share what the inflows leave.
  double source = steady ? 1.0e20 : flow_in;
  double gross = flow_in;
  double seep_bot = 0.0;
  for (int mode = 1; mode <= 2; ++mode) {
    for (int j = idxlakeconn(ilak); j < idxlakeconn(ilak + 1); ++j) {
      const int node = cellid(j);
      if (node < 1 || ibound(node) <= 0) continue;
      int cut = 0;
      const double q = lak_estimate_conn_exchange(mode, ilak, j, bot, xnew(node), source, cut);
      if (mode == 1 && q > 0.0) gross += q;
      if (mode == 2) seep_bot += q;
    }
  }
  double avail = steady ? std::max(0.0, flow_in + seep_bot) : source;
  const double ra = lak_calc_rainfall(ilak, bot);
  avail += ra;
  gross += ra;
  lak_calc_withdrawal(ilak, avail);
  lak_calc_evaporation(ilak, bot, avail);
  for (int k = 1; k <= *noutlets; ++k) {
    if (lakein(k) == ilak) avail += lak_outlet_rate(k, bot, avail);
  }
  // What is left, to the rounding of the water it came from: a lake that keeps less stands at
  // a stage that its bottom rounds to.
  return avail <= 1.0e-10 * gross;
}

// ---- stage solution -------------------------------------------------------------------------

void LakType::lak_solve(bool update) {
  const int nl = *nlakes;
  const double dh_inc = *delh;
  const double delt = npkg_delt();
  // The inflow from upstream outlets of the last solve, before the outlets are evaluated anew.
  for (int n = 1; n <= nl; ++n) surfin(n) = lak_calc_outlet_inflow(n);
  for (int n = 1; n <= nl; ++n) {
    ncncvr(n) = 0;
    surfout(n) = 0.0;
    surfout1(n) = 0.0;
    xnewpak(n) = std::max(lakebot(n), xnewpak(n));
    if (*iss != 0) xoldpak(n) = xnewpak(n);
    iseepc(n) = 0;
    idhc(n) = 0;
    en1(n) = lakebot(n);
    r1(n) = lak_calc_residual(n, en1(n));
    en2(n) = laketop(n);
    r2(n) = lak_calc_residual(n, en2(n));
  }
  // The outlets keep the rates of the last solve: they are what the lakes below received.
  for (int n = 1; n <= nl; ++n) flwin(n) = lak_step_inflow(n);
  settle.inflow_used.resize(static_cast<std::size_t>(nl));
  settle.aquifer_net.resize(static_cast<std::size_t>(nl));

  for (int iter = 1;; ++iter) {
    bool final_pass = iter == 150;
    if (!final_pass) {
      final_pass = true;
      for (int n = 1; n <= nl; ++n) {
        if (ncncvr(n) == 0) final_pass = false;
      }
    }
    for (int n = 1; n <= nl; ++n) {
      precip(n) = precip1(n) = seep(n) = seep1(n) = evap(n) = evap1(n) = evapo(n) = withr(n) = withr1(n) = 0.0;
      flwiter(n) = flwin(n);
      flwiter1(n) = flwin(n);
      if (*iss != 0) {
        flwiter(n) = 1.0e20;
        flwiter1(n) = 1.0e20;
      }
    }
    for (int mode = 1; mode <= 2; ++mode) {
      for (int n = 1; n <= nl; ++n) {
        if (iboundpak(n) == 0) {
          // An inactive lake exchanges nothing with the aquifer.
          if (final_pass && mode == 2) {
            for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) hcof(j) = rhs(j) = 0.0;
          }
          continue;
        }
        if (*iss != 0) xoldpak(n) = xnewpak(n);
        const double s = xnewpak(n);
        for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
          const int node = cellid(j);
          if (node < 1 || ibound(node) <= 0) continue;
          const double head = xnew(node);
          int cut = 0, cut1 = 0;
          double gwfhcof = 0.0, gwfrhs = 0.0;
          const double q = lak_estimate_conn_exchange(mode, n, j, s, head, flwiter(n), cut, &gwfhcof, &gwfrhs);
          const double q1 = lak_estimate_conn_exchange(mode, n, j, s + dh_inc, head, flwiter1(n), cut1);
          if (final_pass && mode == 2) {
            if (cut == 1) {
              hcof(j) = 0.0;
              rhs(j) = q;
            } else {
              hcof(j) = gwfhcof;
              rhs(j) = gwfrhs;
            }
          }
          if (mode == 2) {
            seep(n) += q;
            seep1(n) += q1;
          }
        }
      }
    }
    if (final_pass && *iss != 0) {
      // The flows of a steady lake lose no more than its inflows bring: the lakebed takes its
      // share, and the withdrawal, evaporation and outlets share what is left. The iterations
      // leave them unlimited; the dry lake is found at its bottom. A constant-stage lake is
      // given whatever its losses need.
      for (int n = 1; n <= nl; ++n) {
        if (iboundpak(n) <= 0) continue;
        flwiter(n) = lak_steady_supply(n, seep(n));
        flwiter1(n) = lak_steady_supply(n, seep1(n));
      }
    }
    if (final_pass) {
      // What each lake's losses below share was formed with the inflow from upstream outlets
      // as it stood then; the settling after the pass starts from there.
      for (int n = 1; n <= nl; ++n) {
        settle.inflow_used[static_cast<std::size_t>(n - 1)] = surfin(n);
        settle.aquifer_net[static_cast<std::size_t>(n - 1)] = flwiter(n) - flwin(n);
      }
    }
    for (int n = 1; n <= nl; ++n) {
      const double s = xnewpak(n);
      if (iter < 150) stageiter(n) = s;
      if (iboundpak(n) == 0) {
        // An inactive lake passes no water: no rainfall, evaporation or withdrawal, and its
        // outlets give nothing to the lakes below or to the mover.
        for (int k = 1; k <= *noutlets; ++k) {
          if (lakein(k) == n) simoutrate(k) = 0.0;
        }
      } else {
        precip(n) = lak_calc_rainfall(n, s);
        flwiter(n) += precip(n);
        precip1(n) = lak_calc_rainfall(n, s + dh_inc);
        flwiter1(n) += precip1(n);
        withr(n) = lak_calc_withdrawal(n, flwiter(n));
        withr1(n) = lak_calc_withdrawal(n, flwiter1(n));
        evap(n) = lak_calc_evaporation(n, s, flwiter(n));
        evap1(n) = lak_calc_evaporation(n, s + dh_inc, flwiter1(n));
        surfout1(n) = lak_calc_outlet_outflow(n, s + dh_inc, flwiter1(n));
        surfout(n) = lak_calc_outlet_outflow(n, s, flwiter(n));
      }
      surfin(n) = lak_calc_outlet_inflow(n);
      // The water available in the next pass follows the inflow from upstream outlets.
      flwin(n) = lak_step_inflow(n);
      if (*iss != 0 && iboundpak(n) > 0 && !final_pass) {
        // The steady balance above takes the losses unlimited; what the outlets pass on to
        // other lakes (and to the mover) is what the lake really has, as in the final pass:
        // a dry lake passes on what it receives, not what its outlets ask.
        // Losses within the supply are the unlimited ones already set.
        double avail = lak_steady_supply(n, seep(n)) + precip(n);
        if (-(withr(n) + evap(n) + surfout(n)) > avail) {
          lak_calc_withdrawal(n, avail);
          lak_calc_evaporation(n, s, avail);
          lak_calc_outlet_outflow(n, s, avail);
        }
      }
      if (final_pass) continue;

      double dh = 0.0;
      bool emptied = false;
      if (iboundpak(n) > 0 && update) {
        const double ro = lak_calc_runoff(n), qinf = lak_calc_inflow(n), ex = lak_calc_mover_inflow(n);
        const double vold = lak_calc_volume(n, xoldpak(n));
        double resid = ro + qinf + ex + precip(n) + evap(n) + withr(n) + surfin(n) + surfout(n) + seep(n);
        double resid_up = ro + qinf + ex + precip1(n) + evap1(n) + withr1(n) + surfin(n) + surfout1(n) + seep1(n);
        if (*iss != 1) {
          resid += (vold - lak_calc_volume(n, s)) / delt;
          resid_up += (vold - lak_calc_volume(n, s + dh_inc)) / delt;
        }
        // Losses that remain at the bottom (a withdrawal, evaporation over the bottom's area, a
        // specified outlet) take all the water the lake holds and receives and are cut to it:
        // only the empty lake closes its balance. Without this the secant steps and the
        // bisection approach the bottom without reaching it, and the water left is taken again
        // in every later step while the stage stays.
        emptied = lak_empties(n, flwin(n));
        if (emptied) {
          dh = s - lakebot(n);
        } else if (resid_up == resid) {
          const double sfv = lak_vol2stage(n, std::max(resid, 0.0));
          ncncvr(n) = 1;
          dh = s - sfv;
        } else {
          const double slope = (resid_up - resid) / dh_inc;
          dh = std::abs(slope) > kTol ? resid / slope : 0.0;
        }
        double trial = s - dh;
        if (iter == 1) dh0(n) = dh;
        bool bisected = false;
        double residb = 0.0;
        // A zero step leaves the stage where its balance closes: nothing to bisect.
        if (!emptied && dh != 0.0 && (trial >= en2(n) || trial <= en1(n)) &&
            (std::abs(dh) > std::abs(dh0(n)) || trial - lakebot(n) < kTol)) {
          trial = 0.5 * (en1(n) + en2(n));
          residb = lak_calc_residual(n, trial);
          dh = s - trial;
          bisected = true;
        }
        if (iter == 1) seep0(n) = seep(n);
        iseepc(n) = seep0(n) * seep(n) < kTol ? iseepc(n) + 1 : 0;
        if (dh * dh0(n) < kTol || std::abs(dh) > std::abs(dh0(n))) idhc(n) += 1;
        if (bisected) {
          // A balance that closes at the lower end (r1 = 0, a dry lake without inflow) keeps
          // the root at that end.
          if (residb * r1(n) > 0.0 || (residb * r1(n) == 0.0 && r1(n) != 0.0)) {
            en1(n) = trial;
            r1(n) = residb;
          } else {
            en2(n) = trial;
            r2(n) = residb;
          }
        }
      }
      const double snew = emptied ? lakebot(n) : std::max(lakebot(n), s - dh);
      if (std::abs(dh) < dh_inc) ncncvr(n) = 1;
      xnewpak(n) = snew;
      seep0(n) = seep(n);
      dh0(n) = dh;
    }
    if (final_pass) {
      lak_settle_outlets();
      if (*imover == 1) {
        for (int k = 1; k <= *noutlets; ++k) mover_buffers->pakmvr_accumulate_qformvr(k, -simoutrate(k));
      }
      break;
    }
  }
}

void LakType::lak_settle_outlets() {
  // A lake's outlets were limited by what it held and received when its turn came in the final
  // pass, before the lakes after it had set their outlets: with outlets that feed each other (a
  // loop, or a lake fed by a higher-numbered one) what it passed on was not what it got. Each
  // lake whose inflow from outlets changed shares its water again, in turn, until no outlet
  // moves: every lake then loses what it really has, outlets of other lakes included. A chain
  // settles in one round and a check; lakes whose inflow did not change keep what the pass
  // gave them.
  const int nl = *nlakes;
  const int no = *noutlets;
  if (no == 0) return;
  // The outlets by the lake they drain and by the lake they feed, each in outlet order (the
  // order of the sums elsewhere, so that an unchanged inflow is found equal to the bit).
  // The lakes an outlet joins are fixed for the run: the index is made once.
  auto index = [&](auto lake_of, std::vector<int>& start, std::vector<int>& list) {
    start.assign(static_cast<std::size_t>(nl) + 2, 0);
    for (int k = 1; k <= no; ++k) {
      if (lake_of(k) > 0) ++start[static_cast<std::size_t>(lake_of(k)) + 1];
    }
    for (int n = 1; n <= nl + 1; ++n) start[static_cast<std::size_t>(n)] += start[static_cast<std::size_t>(n) - 1];
    list.assign(static_cast<std::size_t>(no), 0);
    for (int k = 1; k <= no; ++k) {
      // start(lake) counts up through the lake's outlets while they are placed, then back.
      if (lake_of(k) > 0) list[static_cast<std::size_t>(start[static_cast<std::size_t>(lake_of(k))]++)] = k;
    }
    for (int n = nl + 1; n >= 1; --n) start[static_cast<std::size_t>(n)] = start[static_cast<std::size_t>(n) - 1];
    start[0] = 0;
  };
  std::vector<int>& from_start = settle.from_start;
  std::vector<int>& from_list = settle.from_list;
  std::vector<int>& into_start = settle.into_start;
  std::vector<int>& into_list = settle.into_list;
  if (from_start.size() != static_cast<std::size_t>(nl) + 2 || from_list.size() != static_cast<std::size_t>(no)) {
    index([this](int k) { return lakein(k); }, from_start, from_list);
    index([this](int k) { return lakeout(k); }, into_start, into_list);
  }
  std::vector<double>& inflow_used = settle.inflow_used;
  const std::vector<double>& aquifer_net = settle.aquifer_net;
  auto outlets = [](const std::vector<int>& start, const std::vector<int>& list, int n) {
    return std::span<const int>(
        list.data() + start[static_cast<std::size_t>(n)],
        static_cast<std::size_t>(start[static_cast<std::size_t>(n) + 1] - start[static_cast<std::size_t>(n)]));
  };
  // Each round's change of every outlet's rate, and the rates before it.
  std::vector<double>& before = settle.before;
  std::vector<double>& change = settle.change;
  before.resize(static_cast<std::size_t>(no));
  change.assign(static_cast<std::size_t>(no), 0.0);
  for (int k = 1; k <= no; ++k) before[static_cast<std::size_t>(k - 1)] = simoutrate(k);
  for (int round = 0; round < kSettleRounds; ++round) {
    bool moved = false;
    for (int n = 1; n <= nl; ++n) {
      if (iboundpak(n) == 0) continue;
      // As lak_calc_outlet_inflow sums it.
      double in = 0.0;
      for (int k : outlets(into_start, into_list, n)) {
        in -= simoutrate(k);
        if (*imover == 1) in -= mover_buffers->pakmvr_get_qtomvr(k);
      }
      double& used = inflow_used[static_cast<std::size_t>(n - 1)];
      if (in == used) continue;
      used = in;
      surfin(n) = in;
      flwin(n) = lak_step_inflow(n);
      const double s = xnewpak(n);
      double avail = *iss != 0 ? (iboundpak(n) > 0 ? lak_steady_supply(n, seep(n)) : 1.0e20)
                               : flwin(n) + aquifer_net[static_cast<std::size_t>(n - 1)];
      avail += precip(n);
      withr(n) = lak_calc_withdrawal(n, avail);
      evap(n) = lak_calc_evaporation(n, s, avail);
      double out = 0.0;
      for (int k : outlets(from_start, from_list, n)) {
        const double rate = lak_outlet_rate(k, s, avail);
        avail += rate;
        out += rate;
        if (std::abs(rate - simoutrate(k)) > 1.0e-14 * std::max(std::abs(rate), std::abs(simoutrate(k)))) moved = true;
        simoutrate(k) = rate;
      }
      surfout(n) = out;
    }
    if (!moved) break;
    // Dry lakes in a loop pass its supply round again every round: the rates then change by
    // the same amounts round after round, up to where an outlet has what it asks (or nothing).
    // Such a run of rounds is taken at once, to one round short of the first outlet's end, and
    // the rounds go on from there.
    bool steady_change = round > 0;
    double rounds_left = 1.0e300;
    for (int k = 1; k <= no; ++k) {
      const auto i = static_cast<std::size_t>(k - 1);
      const double d = simoutrate(k) - before[i];
      if (std::abs(d - change[i]) > 1.0e-9 * std::max(std::abs(d), std::abs(change[i]))) steady_change = false;
      change[i] = d;
      before[i] = simoutrate(k);
      if (d == 0.0) continue;
      const double gap = (d < 0.0 ? lak_outlet_rate(k, xnewpak(lakein(k)), 1.0e300) : 0.0) - simoutrate(k);
      // A change too small to reach the end in 1e300 rounds leaves no quotient to form.
      if (std::abs(gap) < 1.0e300 * std::abs(d)) rounds_left = std::min(rounds_left, gap / d);
    }
    if (steady_change && rounds_left >= 3.0) {
      const double jump = std::floor(std::min(rounds_left, 1.0e15)) - 1.0;
      for (int k = 1; k <= no; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        simoutrate(k) += jump * change[i];
        before[i] = simoutrate(k);
      }
    }
  }
}

// ---- coefficients ---------------------------------------------------------------------------

void LakType::lak_fill_bound_values() {
  if (*nbound == 0) return;
  for (int n = 1; n <= *nlakes; ++n) {
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      const int node = cellid(j);
      const double head = node >= 1 ? xnew(node) : xnewpak(n);
      bound(1, j) = xnewpak(n);
      bound(2, j) = lak_calc_conn_conductance(n, j, xnewpak(n), head);
    }
  }
}

void LakType::lak_fill_bound_hcof_rhs() {
  if (*nbound == 0) return;
  for (int n = 1; n <= *nlakes; ++n) {
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      hcof(j) = 0.0;
      rhs(j) = 0.0;
      const int node = cellid(j);
      if (node < 1) continue;
      const double s = xnewpak(n);
      const double cond = lak_calc_conn_conductance(n, j, s, xnew(node));
      simcond(j) = cond;
      bound(2, j) = cond;
      hcof(j) = -cond;
      rhs(j) = -cond * std::max(bound(3, j), s);
    }
  }
}

void LakType::lak_mark_covered_cells() {
  for (int n = 1; n <= *nlakes; ++n) {
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      if (ictype(j) != 0) continue;
      const int node = cellid(j);
      if (node < 1 || ibound(node) <= 0) continue;
      // The lake covers the cell while its surface spreads over it: above the connection's
      // bottom, and at it too when the connection adds no depth of its own (no SURFDEP), where
      // an empty lake still takes the rain on its whole area.
      const bool covered = xnewpak(n) > belev(j) || (xnewpak(n) == belev(j) && telev(j) <= belev(j));
      ibound(node) = (covered || iboundpak(n) == 0) ? IBOUND_UNDER_LAKE : 1;
    }
  }
}

void LakType::bnd_cf(bool reset_mover) {
  const int nl = *nlakes;
  for (int n = 1; n <= nl; ++n) {
    seep0(n) = seep(n);
    s0(n) = xnewpak(n);
    qgwf0(n) = lak_calc_exchange(n, xnewpak(n));
  }
  qout_start.assign(static_cast<std::size_t>(nl), 0.0);
  for (int k = 1; k <= *noutlets; ++k) qout_start[static_cast<std::size_t>(lakein(k) - 1)] += simoutrate(k);
  if (*imover == 1 && reset_mover) mover_buffers->pakmvr_cf();
  for (int n = 1; n <= nl; ++n) {
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      if (ictype(j) != 0) continue;
      int node = nodesontop(j);
      if (ibound(node) == 0) dis->dis_first_active_below(node, ibound);
      nodelist(j) = node;
      cellid(j) = node;
    }
  }
  lak_mark_covered_cells();
  lak_fill_bound_values();
}

void LakType::bnd_fc(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  if (*imover == 1) mover_buffers->pakmvr_fc();
  lak_solve(true);
  // The packages that skip covered cells read the marks in the next iteration's coefficients:
  // they must follow the stages just solved, which that iteration's matrix is built with.
  lak_mark_covered_cells();
  for (int j = 1; j <= *maxbound; ++j) {
    const int n = cellid(j);
    if (n < 1 || ibound(n) <= 0) continue;
    amatsln(idxglo(ia(n))) += hcof(j);
    rhs_model(n) += rhs(j);
  }
}

void LakType::bnd_fn(const Array1<double>& rhs_model, const Array1<int>& ia, const Array1<int>& idxglo,
                     const Array1<double>& amatsln) {
  const double dh_inc = *delh;
  for (int n = 1; n <= *nlakes; ++n) {
    if (iboundpak(n) == 0) continue;
    double ra = 0.0, ro = 0.0, qinf = 0.0, ex = 0.0;
    double avail_in = lak_calc_available(n, xnewpak(n), ra, ro, qinf, ex, dh_inc);
    // The stage solution cuts no lakebed outflow of a steady lake; nor does its derivative.
    if (*iss != 0) avail_in = 1.0e20;
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      const int node = cellid(j);
      if (-hcof(j) <= 0.0 || node < 1 || ibound(node) <= 0) continue;
      const double head = xnew(node);
      int cut = 0;
      const double q1 = -lak_estimate_conn_exchange(2, n, j, xnewpak(n), head + dh_inc, avail_in, cut);
      const double q = hcof(j) * head - rhs(j);
      const double slope = (q1 - q) / dh_inc;
      amatsln(idxglo(ia(node))) += slope - hcof(j);
      rhs_model(node) += -hcof(j) * head + slope * head;
    }
  }
}

// ---- convergence check ----------------------------------------------------------------------

void LakType::bnd_cc(int innertot, int kiter, int iend, int& icnvgmod, std::string& cpak, int& ipak, double& dpak) {
  LargestChange dhmax, dgwfmax, dqoutmax;
  const bool outlets = *noutlets > 0;
  if (*ipakcsv != 0) {
    if (!pakcsvtab) {
      const int ntabcol = outlets ? 11 : 9;
      table_cr(pakcsvtab, packName, "");
      pakcsvtab->table_df(1, ntabcol, *ipakcsv, false, false, ',', false);
      for (const char* c : {"total_inner_iterations", "totim", "kper", "kstp", "nouter"}) {
        adv_csv_column(*pakcsvtab, c, 10);
      }
      for (const char* c : {"dvmax", "dvmax_loc", "dgwfmax", "dgwfmax_loc"}) adv_csv_column(*pakcsvtab, c, 15);
      if (outlets) {
        for (const char* c : {"dqoutmax", "dqoutmax_loc"}) adv_csv_column(*pakcsvtab, c, 15);
      }
    }
  } else if (icnvgmod == 0) {
    return;
  }
  const double delt = npkg_delt();
  for (int n = 1; n <= *nlakes; ++n) {
    if (iboundpak(n) <= 0) continue;
    const double hlak0 = s0(n);
    const double hlak = xnewpak(n);
    const double dh = hlak0 - hlak;
    const double sa = lak_calc_surface_area(n, hlak);
    const double dgwf = sa > 0.0 ? (qgwf0(n) - lak_calc_exchange(n, hlak)) * delt / sa : 0.0;
    double dqout = 0.0;
    if (outlets && sa > 0.0) {
      double ra = 0.0, ro = 0.0, qinf = 0.0, ex = 0.0;
      // The water the lake has includes what the outlets of other lakes bring; the check
      // leaves the outlets' rates as the stage solution set them.
      const double outinf = lak_calc_outlet_inflow(n);
      double avail0 = lak_calc_available(n, hlak0, ra, ro, qinf, ex) + outinf;
      const double qout0 = lak_outlet_discharge(n, hlak0, avail0);
      double avail_now = lak_calc_available(n, hlak, ra, ro, qinf, ex) + outinf;
      const double qout = lak_outlet_discharge(n, hlak, avail_now);
      dqout = (qout0 - qout) * delt / sa;
      // A lake whose outlets pass on what it receives (a dry lake, limited outlets) changes its
      // outlets' rates at the same stage as its inflows change, the mover's among them: the
      // change of the rates over the iteration counts then too (from the second iteration of
      // a step on: the first starts from the rates of the step before, or of none).
      double qnow = 0.0;
      for (int k = 1; k <= *noutlets; ++k) {
        if (lakein(k) == n) qnow += simoutrate(k);
      }
      const double booked = kiter > 1 && qout_start.size() == static_cast<std::size_t>(*nlakes)
                                ? (qout_start[static_cast<std::size_t>(n - 1)] - qnow) * delt / sa
                                : 0.0;
      if (std::abs(booked) > std::abs(dqout)) dqout = booked;
    }
    dhmax.track(n, dh);
    dgwfmax.track(n, dgwf);
    dqoutmax.track(n, dqout);
  }
  const AdvChange changes[] = {{dhmax, "-stage"}, {dgwfmax, "-gwf"}, {dqoutmax, "-outlet", outlets}};
  adv_offer_changes(changes, rtrim(packName), ipak, dpak, cpak);
  if (*ipakcsv != 0)
    adv_csv_row(*pakcsvtab, changes, innertot, npkg_totim(), npkg_kper(), npkg_kstp(), kiter, iend == 1);
}

}  // namespace qv
