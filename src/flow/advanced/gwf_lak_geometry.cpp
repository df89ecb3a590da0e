// Lake geometry at any stage (surface and wetted areas, volume, from the connections or the
// lake's table), the conductance and exchange of each lake connection with the matrix terms of
// its cell, the density correction of the exchange and the inversion of a volume into a stage.
#include <algorithm>
#include <cmath>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_lak.hpp"
#include "flow/advanced/surface_density_exchange.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {
// The spacing of doubles next to 1. It is the limit below which a connection counts as having no
// thickness, and below which the product of two steps counts against the stage search.
constexpr double kTol = 2.220446049250313e-16;
}  // namespace

// Linear lookup whose ends differ: below row 1 it holds the first value, above row n it extends
// the last segment. With x rows 0, 10 and y rows 0, 100, z = 4 gives 40 and z = 15 gives 150. The
// extension reads rows n-1 and n, so it needs two rows; the lookups below return at both ends of
// the table before calling.
double LakType::lak_interpolate(int n, const double* x, const double* y, double z) {
  // x and y are 1-based rows 1..n seen through 0-based pointers.
  auto X = [x](int i) { return x[i - 1]; };
  auto Y = [y](int i) { return y[i - 1]; };
  if (n < 1) return 0.0;
  if (z <= X(1)) return Y(1);
  if (z > X(n)) {
    const double dx = X(n) - X(n - 1);
    const double slope = std::abs(dx) > 0.0 ? (Y(n) - Y(n - 1)) / dx : 0.0;
    return Y(n) + (z - X(n)) * slope;
  }
  for (int i = 1; i < n; ++i) {
    if (X(i) <= z && z <= X(i + 1)) {
      const double dx = X(i + 1) - X(i);
      const double slope = std::abs(dx) > 0.0 ? (Y(i + 1) - Y(i)) / dx : 0.0;
      return Y(i) + (z - X(i)) * slope;
    }
  }
  return 0.0;
}

// Without a table the area comes from the VERTICAL connections alone, because
// bnd_read_initial_attr sets sarea to 0 for the other types. With a table it is held at the first
// or last row's value beyond the ends.
double LakType::lak_calc_surface_area(int ilak, double stage_in) const {
  if (ntabrow(ilak) < 1) {
    double sa = 0.0;
    for (int j = idxlakeconn(ilak); j < idxlakeconn(ilak + 1); ++j) {
      sa += smooth_sat_quad(telev(j), belev(j), stage_in) * sarea(j);
    }
    return sa;
  }
  const int f = tab_first(ilak), l = tab_last(ilak);
  if (stage_in <= tabstage(f)) return tabsarea(f);
  if (stage_in >= tabstage(l)) return tabsarea(l);
  return lak_interpolate(ntabrow(ilak), &tabstage(f), &tabsarea(f), stage_in);
}

// A given head stands for the head in each connected cell, which lets the listing tables work
// without a flow solution; otherwise the current heads are used.
double LakType::lak_calc_wetted_area(int ilak, double stage_in, std::optional<double> head) const {
  double wa = 0.0;
  for (int j = idxlakeconn(ilak); j < idxlakeconn(ilak + 1); ++j) {
    const double h = head ? *head : xnew(cellid(j));
    wa += lak_calc_conn_wetted_area(ilak, j, stage_in, h);
  }
  return wa;
}

double LakType::lak_calc_conn_wetted_area(int ilak, int iconn, double stage_in, double head) const {
  double level = lak_calc_cond_head(iconn, stage_in, head);
  if (ictype(iconn) <= 1) {
    const int node = cellid(iconn);
    double factor = 1.0;
    // A convertible cell scales the area by its saturation; a confined cell, or a node beyond the
    // icelltype array, keeps it whole.
    if (icelltype.size() >= node && icelltype(node) != 0) factor = smooth_sat_quad(telev(iconn), belev(iconn), level);
    return factor * warea(iconn);
  }
  level = std::min(level, telev(iconn));
  if (ntabrow(ilak) < 1) return 0.0;
  const int f = tab_first(ilak), l = tab_last(ilak);
  if (level <= tabstage(f)) return tabwarea(f);
  if (level >= tabstage(l)) return tabwarea(l);
  return lak_interpolate(ntabrow(ilak), &tabstage(f), &tabwarea(f), level);
}

double LakType::lak_calc_volume(int ilak, double stage_in) const {
  if (ntabrow(ilak) < 1) {
    double volume = 0.0;
    for (int j = idxlakeconn(ilak); j < idxlakeconn(ilak + 1); ++j) {
      const double sat = smooth_sat_quad(telev(j), belev(j), stage_in);
      if (stage_in < belev(j)) continue;
      if (belev(j) < stage_in && stage_in < telev(j)) {
        volume += sat * sarea(j) * (stage_in - belev(j));
      } else {
        // Depth above telev is added to the full thickness: with saturation 1, belev 10, telev
        // 10.5, stage 12 and area 100, the volume is 100 * (0.5 + 1.5) = 200.
        volume += sat * sarea(j) * ((telev(j) - belev(j)) + (stage_in - telev(j)));
      }
    }
    return volume;
  }
  const int f = tab_first(ilak), l = tab_last(ilak);
  if (stage_in <= tabstage(f)) return tabvolume(f);
  // Unlike the area, the volume keeps growing above the last row: 1000 there with an area of 50
  // becomes 1100 at 2 above it.
  if (stage_in >= tabstage(l)) return tabvolume(l) + (stage_in - tabstage(l)) * tabsarea(l);
  return lak_interpolate(ntabrow(ilak), &tabstage(f), &tabvolume(f), stage_in);
}

double LakType::lak_calc_total_conductance(int ilak, double stage_in) const {
  double tc = 0.0;
  for (int j = idxlakeconn(ilak); j < idxlakeconn(ilak + 1); ++j) {
    tc += lak_calc_conn_conductance(ilak, j, stage_in, stage_in);
  }
  return tc;
}

// Both levels are capped at telev, then Newton takes the higher one and the standard formulation
// the mean. Stage 12, head 8 and telev 10 give 10 with Newton and 9 without.
double LakType::lak_calc_cond_head(int iconn, double stage_in, double head) const {
  const double ss = std::min(stage_in, telev(iconn));
  const double hh = std::min(head, telev(iconn));
  return *inewton > 0 ? std::max(ss, hh) : 0.5 * (ss + hh);
}

// For VERTICAL and HORIZONTAL connections satcond already contains the area, so the factor is a
// saturation. For embedded ones satcond is per unit area, so the factor is the exchange area
// itself.
double LakType::lak_calc_conn_conductance(int ilak, int iconn, double stage_in, double head) const {
  const double level = lak_calc_cond_head(iconn, stage_in, head);
  double factor = smooth_sat_quad(telev(iconn), belev(iconn), level);
  const int node = cellid(iconn);
  const bool confined = !(icelltype.size() >= node && node >= 1) || icelltype(node) == 0;
  switch (ictype(iconn)) {
    case 0:
      // With SURFDEP 0 a vertical connection has telev equal to belev and no range to smooth over,
      // so it conducts fully.
      if (std::abs(telev(iconn) - belev(iconn)) < kTol) factor = 1.0;
      break;
    case 1:
      if (confined) factor = 1.0;
      break;
    default:
      // In a confined cell the exchange area is the one at telev, whatever the stage and head.
      factor = confined ? lak_calc_conn_wetted_area(ilak, iconn, telev(iconn), telev(iconn))
                        : lak_calc_conn_wetted_area(ilak, iconn, stage_in, head);
      break;
  }
  return factor * satcond(iconn);
}

double LakType::lak_calc_exchange(int ilak, double stage_in) const {
  double total = 0.0;
  for (int j = idxlakeconn(ilak); j < idxlakeconn(ilak + 1); ++j) {
    total += lak_calc_conn_exchange(ilak, j, stage_in, xnew(cellid(j)));
  }
  return total;
}

// Positive flow enters the lake. Stage and head are both floored at the connection bottom, so a
// cell head below it no longer drives the flow. Before any density correction, hcof * head - rhs
// equals -flow: with cond 5, stage 12 and bottom 10, head 11 gives flow -5, hcof -5 and rhs -60;
// head 7 gives flow -10, hcof 0 and rhs -10.
double LakType::lak_calc_conn_exchange(int ilak, int iconn, double stage_in, double head, double* cell_hcof,
                                       double* cell_rhs) const {
  const double cond = lak_calc_conn_conductance(ilak, iconn, stage_in, head);
  const double botl = belev(iconn);
  const double ss = std::max(stage_in, botl);
  const double hh = std::max(head, botl);
  double flow = (hh - ss) * cond;
  double gwfhcof = 0.0, gwfrhs = 0.0;
  if (head >= botl) {
    gwfhcof = -cond;
    gwfrhs = -cond * ss;
  } else {
    gwfhcof = 0.0;
    gwfrhs = flow;
  }
  if (*idense != 0) lak_calc_density_exchange(iconn, stage_in, head, cond, botl, flow, gwfhcof, gwfrhs);
  if (cell_hcof) *cell_hcof = gwfhcof;
  if (cell_rhs) *cell_rhs = gwfrhs;
  return flow;
}

// Mode 1 adds inflows to source and mode 2 draws outflows from it, so mode 1 has to run over the
// connections first. With source 8, a flow of -10 becomes -8, source 0 and cut 1. The cell terms
// still describe the uncut flow.
double LakType::lak_estimate_conn_exchange(int mode, int ilak, int iconn, double stage_in, double head, double& source,
                                           int& cut, double* cell_hcof, double* cell_rhs) const {
  cut = 0;
  double flow = lak_calc_conn_exchange(ilak, iconn, stage_in, head, cell_hcof, cell_rhs);
  if (mode == 1) {
    if (flow > 0.0) source += flow;
  } else if (mode == 2) {
    if (-flow > source) {
      flow = -source;
      source = 0.0;
      cut = 1;
    } else if (flow < 0.0) {
      source += flow;
    }
  }
  return flow;
}

void LakType::lak_calc_density_exchange(int iconn, double stage_in, double head, double cond, double botl, double& flow,
                                        double& gwfhcof, double& gwfrhs) const {
  // A vertical connection (and an embedded one) has its lake side at the lake bottom.
  const double elevcell = denseterms(3, iconn);
  const double elevlak = (ictype(iconn) == 0 || ictype(iconn) == 3) ? botl : elevcell;
  surface_density_exchange({denseterms(1, iconn), denseterms(2, iconn), elevlak, elevcell}, stage_in, head, cond, botl,
                           flow, gwfhcof, gwfrhs);
}

// Secant search between lakebot and laketop, with halving steps when it stalls. For an area of 100
// from 0 to 10 and a volume of 400, f0 is 400 and f1 is -600; the secant step is 6, giving stage
// 4.
double LakType::lak_vol2stage(int ilak, double vol) const {
  double s0v = lakebot(ilak);
  double s1v = laketop(ilak);
  const double vbot = lak_calc_volume(ilak, s0v);
  const double vtop = lak_calc_volume(ilak, s1v);
  if (vol <= vbot) return lakebot(ilak);
  if (vol >= vtop) {
    // Without a surface area at the top the volume cannot rise above it.
    const double sa = lak_calc_surface_area(ilak, laketop(ilak));
    return sa > 0.0 ? laketop(ilak) + (vol - vtop) / sa : laketop(ilak);
  }
  double f0 = vol - vbot, f1 = vol - vtop;
  double est = 0.0, step_prev = 0.0;
  int count = 0;
  for (int i = 1; i <= 150; ++i) {
    double ds = 0.0;
    if (f1 == f0) {
      ds = step_prev;
      // Equal residuals would divide by zero; 13 exceeds the limit of 12 and forces a halving
      // step.
      count = 13;
    } else {
      ds = (s1v - s0v) * f1 / (f1 - f0);
    }
    if (i == 1) step_prev = ds;
    if (est < lakebot(ilak) || est > laketop(ilak)) count = 13;
    // Steps that change sign or grow are counted; the thirteenth is replaced by half the current
    // interval.
    if (ds * step_prev < kTol || std::abs(ds) > std::abs(step_prev)) ++count;
    step_prev = ds;
    if (count > 12) {
      count = 0;
      step_prev = 0.5 * (s1v - s0v);
    }
    est = s1v - step_prev;
    if (std::abs(step_prev) < 1.0e-6) break;
    s0v = s1v;
    s1v = est;
    f0 = f1;
    f1 = vol - lak_calc_volume(ilak, est);
  }
  if (std::abs(step_prev) >= 1.0e-6) {
    // Running out of passes is only written to the listing; the last estimate is still returned.
    unit_write(*iout, " LAK_VOL2STAGE failed for lake " + fmt_i(ilak, 5) +
                          " volume error = " + fmt_g_frac(vol - lak_calc_volume(ilak, est), 15, 6) +
                          " finding stage ( " + fmt_g_frac(est, 15, 6) + " ) for volume = " + fmt_g_frac(vol, 15, 6) +
                          " final change in stage = " + fmt_g_frac(step_prev, 15, 6));
  }
  return est;
}

}  // namespace qv
