// Lake geometry at any stage (surface and wetted areas, volume, from the connections or the
// lake's table), the conductance and exchange of each lake connection with the matrix terms of
// its cell, the density correction of the exchange, the inversion of a volume into a stage,
// and the initial attributes (areas and saturated conductances of the connections).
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
constexpr double kTol = 2.220446049250313e-16;
}  // namespace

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
        volume += sat * sarea(j) * ((telev(j) - belev(j)) + (stage_in - telev(j)));
      }
    }
    return volume;
  }
  const int f = tab_first(ilak), l = tab_last(ilak);
  if (stage_in <= tabstage(f)) return tabvolume(f);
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

double LakType::lak_calc_cond_head(int iconn, double stage_in, double head) const {
  const double ss = std::min(stage_in, telev(iconn));
  const double hh = std::min(head, telev(iconn));
  return *inewton > 0 ? std::max(ss, hh) : 0.5 * (ss + hh);
}

double LakType::lak_calc_conn_conductance(int ilak, int iconn, double stage_in, double head) const {
  const double level = lak_calc_cond_head(iconn, stage_in, head);
  double factor = smooth_sat_quad(telev(iconn), belev(iconn), level);
  const int node = cellid(iconn);
  const bool confined = !(icelltype.size() >= node && node >= 1) || icelltype(node) == 0;
  switch (ictype(iconn)) {
    case 0:
      if (std::abs(telev(iconn) - belev(iconn)) < kTol) factor = 1.0;
      break;
    case 1:
      if (confined) factor = 1.0;
      break;
    default:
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
      count = 13;
    } else {
      ds = (s1v - s0v) * f1 / (f1 - f0);
    }
    if (i == 1) step_prev = ds;
    if (est < lakebot(ilak) || est > laketop(ilak)) count = 13;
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
    unit_write(*iout, " LAK_VOL2STAGE failed for lake " + fmt_i(ilak, 5) +
                          " volume error = " + fmt_g_frac(vol - lak_calc_volume(ilak, est), 15, 6) +
                          " finding stage ( " + fmt_g_frac(est, 15, 6) + " ) for volume = " + fmt_g_frac(vol, 15, 6) +
                          " final change in stage = " + fmt_g_frac(step_prev, 15, 6));
  }
  return est;
}

// ---- initial attributes ---------------------------------------------------------------------

void LakType::bnd_read_initial_attr() {
  const int nl = *nlakes;
  for (int n = 1; n <= nl; ++n) {
    xnewpak(n) = strt(n);
    // The stage starts as the starting stage written with 7 significant digits.
    read_value_or_time_series_adv(fmt_g_frac(strt(n), 15, 7), n, 1, &stage(n), packName, "BND", ts_manager.get(),
                                  *iprpak, "STAGE");
    const std::string& st = lakestatus[static_cast<std::size_t>(n - 1)];
    iboundpak(n) = st == "CONSTANT" ? -1 : st == "INACTIVE" ? 0 : 1;
  }
  if (*inamedbound != 0) {
    for (int n = 1; n <= nl; ++n) {
      for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
        boundname(j) = lakeboundname[static_cast<std::size_t>(n - 1)];
      }
    }
  }
  mem_setptr(k11, "K11", npf_path);
  mem_setptr(k33, "K33", npf_path);
  mem_setptr(sat, "SAT", npf_path);
  mem_setptr(ik33, "IK33", npf_path);

  const auto mb = static_cast<std::size_t>(std::max(*maxbound, 0));
  std::vector<double> clb(mb, 0.0), caq(mb, 0.0);
  for (int n = 1; n <= nl; ++n) {
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      const int node = cellid(j);
      const double top = dis->top(node);
      const double bot = dis->bot(node);
      double v = 0.0, k = 0.0, len = 0.0;
      switch (ictype(j)) {
        case 0:
          v = dis->get_area(node);
          sarea(j) = v;
          warea(j) = v;
          sareamax(n) += v;
          k = *ik33 != 0 ? k33(node) : k11(node);
          len = 0.5 * (top - bot);
          break;
        case 1:
          v = (telev(j) - belev(j)) * connwidth(j);
          if (top == telev(j) && bot == belev(j) && icelltype.size() >= node && icelltype(node) == 0) {
            v = (top - bot) * sat(node) * connwidth(j);
          }
          sarea(j) = 0.0;
          warea(j) = v;
          k = k11(node);
          len = connlength(j);
          break;
        default:
          v = 1.0;
          sarea(j) = 0.0;
          warea(j) = 1.0;
          k = (ictype(j) == 3 && *ik33 != 0) ? k33(node) : k11(node);
          len = connlength(j);
          break;
      }
      const auto i = static_cast<std::size_t>(j - 1);
      clb[i] = bedleak(j) > 0.0 ? 1.0 / bedleak(j) : bedleak(j) == 0.0 ? 0.0 : -1.0;
      caq[i] = k > 0.0 ? len / k : 0.0;
      const int c = j - idxlakeconn(n) + 1;
      if (bedleak(j) < 0.0) {
        if (caq[i] > 0.0) {
          satcond(j) = v / caq[i];
        } else if (k > 0.0) {
          // No lakebed and no aquifer length: the conductance would be infinite.
          sim_store_error("LAKE " + itoa(n) + " CONNECTION " + itoa(c) +
                          " HAS NO LAKEBED (BEDLEAK NONE) AND A CONNECTION LENGTH OF 0: ITS CONDUCTANCE IS INFINITE.");
          satcond(j) = 0.0;
        } else {
          satcond(j) = 0.0;
        }
      } else if (clb[i] * caq[i] > 0.0) {
        satcond(j) = v / (clb[i] + caq[i]);
      } else {
        satcond(j) = 0.0;
        if (clb[i] > 0.0 && len == 0.0) {
          sim_store_warning("LAKE " + itoa(n) + " CONNECTION " + itoa(c) +
                            " HAS A POSITIVE LAKEBED LEAKANCE AND A CONNECTION LENGTH OF 0: ITS CONDUCTANCE IS 0.");
        }
      }
    }
  }
  if (*iprpak > 0) lak_print_initial_attr(clb, caq);
  k11 = Array1<double>{};
  k33 = Array1<double>{};
  sat = Array1<double>{};
  ik33 = nullptr;
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
}

void LakType::lak_print_initial_attr(const std::vector<double>& clb, const std::vector<double>& caq) {
  static constexpr const char* kTypes[] = {"VERTICAL  ", "HORIZONTAL", "EMBEDDEDH ", "EMBEDDEDV "};
  const int u = *iout;
  unit_write(u, "");
  unit_write(u, "");
  unit_write(u, std::string(29, ' ') + "INTERFACE CONDUCTANCE BETWEEN LAKE AND AQUIFER CELLS");
  unit_write(u, "");
  unit_write(u,
             std::string(" ") +
                 "      LAKE CONNECTION                 CONNECTION    LAKEBED              C O N D U C T A N C E S   "
                 "     ");
  unit_write(u, std::string(" ") +
                    "    NUMBER     NUMBER CELLID          DIRECTION    LEAKANCE        LAKEBED        AQUIFER       "
                    "COMBINED");
  const std::string rule = " " + std::string(108, '-');
  unit_write(u, rule);
  const std::string none = "     NONE     ";
  for (int n = 1; n <= *nlakes; ++n) {
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      const auto i = static_cast<std::size_t>(j - 1);
      double f = 1.0;
      if (ictype(j) == 1) {
        const double d = telev(j) - belev(j);
        f = d != 0.0 ? 1.0 / d : 0.0;
      }
      std::string cid;
      dis->noder_to_string(cellid(j), cid);
      std::string line = " " + fmt_i(n, 10) + " " + fmt_i(j - idxlakeconn(n) + 1, 10) + " " + fixed_len(trim(cid), 15) +
                         " " + kTypes[std::clamp(ictype(j), 0, 3)];
      if (clb[i] < 0.0) {
        line += " " + none + " " + none;
      } else if (clb[i] > 0.0) {
        line += " " + fmt_g_frac(bedleak(j), 14, 5) + " " + fmt_g_frac(warea(j) * f / clb[i], 14, 5);
      } else {
        line += " " + fmt_g_frac(0.0, 14, 5) + " " + fmt_g_frac(0.0, 14, 5);
      }
      line += " " + fmt_g_frac(caq[i] > 0.0 ? warea(j) * f / caq[i] : 0.0, 14, 5);
      line += " " + fmt_g_frac(f * satcond(j), 14, 5);
      unit_write(u, line);
    }
  }
  unit_write(u, rule);
  unit_write(u, " IF VERTICAL CONNECTION, CONDUCTANCE (L^2/T) IS BETWEEN AQUIFER CELL AND OVERLYING LAKE CELL.");
  unit_write(u, " IF HORIZONTAL CONNECTION, CONDUCTANCES ARE PER UNIT SATURATED THICKNESS (L/T).");
  unit_write(u, " IF EMBEDDED CONNECTION, CONDUCTANCES ARE PER UNIT EXCHANGE AREA (1/T).");

  for (int n = 1; n <= *nlakes; ++n) {
    const double dx = (laketop(n) - lakebot(n)) / 150.0;
    unit_write(u, "");
    unit_write(u, "");
    unit_write(u, " STAGE/VOLUME RELATION FOR LAKE   " + fmt_i(n, 10));
    unit_write(u, "");
    unit_write(u, std::string(" ") + "         STAGE" + "  SURFACE AREA" + "   WETTED AREA" + "   CONDUCTANCE" +
                      "        VOLUME");
    unit_write(u, " " + std::string(70, '-'));
    for (int k = 0; k <= 150; ++k) {
      const double s = lakebot(n) + k * dx;
      unit_write(u, " " + fmt_e_frac(s, 14, 5) + fmt_e_frac(lak_calc_surface_area(n, s), 14, 5) +
                        fmt_e_frac(lak_calc_wetted_area(n, s, s), 14, 5) +
                        fmt_e_frac(lak_calc_total_conductance(n, s), 14, 5) + fmt_e_frac(lak_calc_volume(n, s), 14, 5));
    }
    unit_write(u, " " + std::string(70, '-'));
    unit_write(u, "");
    unit_write(u, "");
    unit_write(u, " STAGE/VOLUME RELATION FOR LAKE   " + fmt_i(n, 10));
    unit_write(u, "");
    unit_write(u, " " + std::string(28, ' ') + "    CALCULATED" + "         STAGE");
    unit_write(u, std::string(" ") + "         STAGE" + "        VOLUME" + "         STAGE" + "    DIFFERENCE");
    unit_write(u, " " + std::string(56, '-'));
    for (int k = -1; k <= 154; ++k) {
      const double s = lakebot(n) + k * dx;
      const double v = lak_calc_volume(n, s);
      const double sc = lak_vol2stage(n, v);
      unit_write(u,
                 " " + fmt_e_frac(s, 14, 5) + fmt_e_frac(v, 14, 5) + fmt_e_frac(sc, 14, 5) + fmt_e_frac(s - sc, 14, 5));
    }
    unit_write(u, " " + std::string(56, '-'));
  }
}

}  // namespace qv
