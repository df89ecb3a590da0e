// The static blocks of a MAW6 file (OPTIONS, DIMENSIONS, PACKAGEDATA, CONNECTIONDATA), the
// attribute checks, the initial attributes with the saturated conductances, allocate-and-read
// and the list label.
#include <algorithm>
#include <cmath>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_maw.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/output_files.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/smoothing.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Indexed by ieqn, so the order must follow the codes 0 to 4 that maw_read_wells assigns.
const char* const kCondeqn[] = {"SPECIFIED", "THIEM", "SKIN", "CUMULATIVE", "MEAN"};

std::string range_message(int nw) {
  return "IMAW must be greater than 0 and less than or equal to " + itoa(nw) + ".";
}

}  // namespace

// ---- DIMENSIONS -----------------------------------------------------------------------------

void MawType::bnd_read_dimensions() {
  const std::string t = package_text();
  *nmawwells = -1;
  *maxbound = -1;
  // Both counts were just set to -1, so a block that never names NMAWWELLS is caught by the test
  // for a negative value further down.
  if (!parser.parser_open_block("DIMENSIONS", true, true)) {
    parser.parser_store_missing_block("Required dimensions block not found.");
    parser.parser_store_error_unit();
  }
  unit_write(*iout, "");
  unit_write(*iout, " PROCESSING " + t + " DIMENSIONS");
  const CountOption counts[] = {{"NMAWWELLS", nmawwells, "    NMAWWELLS = "}};
  adv_read_counts(*this, counts, t + " DIMENSIONS", [this](const std::string& keyword) {
    return "Unknown " + rtrim(text) + " dimension: " + keyword + ".";
  });
  if (*nmawwells < 0) sim_store_error("NMAWWELLS was not specified or was specified incorrectly.");
  // Every well's arrays and the texts read for it, before any of them is filled (IACONN holds
  // one position more than the wells).
  const long long well_bytes = 5 * sizeof(int) + 27 * sizeof(double) + 5 * sizeof(std::string) +
                               static_cast<long long>(std::max(*naux, 1)) * (sizeof(double) + sizeof(std::string));
  if (sim_count_errors() == 0) mem_check_count("NMAWWELLS", *nmawwells, well_bytes, kLargestArray - 1);
  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  // The order matters: the wells give the connection counts and iaconn, which the connection lines
  // are checked against and stored by, and the budget object then needs iaconn, gwfnodes and
  // maxbound.
  maw_read_wells();
  maw_read_well_connections();
  bnd_define_listlabel();
  maw_setup_budobj();
  maw_setup_head_table();
}

// ---- PACKAGEDATA ----------------------------------------------------------------------------

void MawType::maw_read_wells() {
  const std::string t = package_text();
  const int nw = *nmawwells;
  *npakeq = nw;
  const auto nws = static_cast<std::size_t>(std::max(nw, 0));
  // Input is collected in local vectors first because the package's arrays are allocated only once
  // the total number of connections is known. nboundchk counts the lines per well, so missing and
  // repeated wells can both be reported after the block.
  std::vector<int> nboundchk(nws, 0);
  std::vector<std::string> strttext(nws), names(nws), auxtext(nws * static_cast<std::size_t>(*naux));
  // The value 1e20 marks a radius that was never given; maw_check_attributes looks for exactly
  // this number.
  std::vector<double> rad(nws, 1.0e20), bottom(nws, 1.0e20);
  std::vector<int> eqn(nws, 0), nconn(nws, 0);
  long long ntotal = 0;  // the wells' connections, summed beyond the largest count
  if (adv_open_data_block(*this, "PACKAGEDATA", t + " PACKAGEDATA", "Required packagedata block not found.")) {
    for (int n = 0; parser.parser_next_numbered_line(n, nw, [&](int) { return range_message(nw); });) {
      const auto k = static_cast<std::size_t>(n - 1);
      nboundchk[k] += 1;
      rad[k] = parser.parser_get_double();
      if (rad[k] <= 0.0) sim_store_error("Radius for well " + itoa(n) + " must be greater than zero.");
      bottom[k] = parser.parser_get_double();
      // Kept as text because it may name a time series, which is resolved below against the well's
      // place in well_head once that array exists.
      strttext[k] = parser.parser_get_value_word();
      std::string word;
      parser.parser_get_string_caps(word);
      // THEIM is taken for THIEM.
      const FlagOption condeqns[] = {{"SPECIFIED", &eqn[k], 0, {}},  {"THIEM", &eqn[k], 1, {}},
                                     {"THEIM", &eqn[k], 1, {}},      {"SKIN", &eqn[k], 2, {}},
                                     {"CUMULATIVE", &eqn[k], 3, {}}, {"MEAN", &eqn[k], 4, {}}};
      // An unknown word is an error and leaves the code at 0, so reading can go on and gather
      // further errors.
      if (!parser.parser_flag_keyword(word, condeqns, *iout)) {
        sim_store_error("CONDEQN for well " + itoa(n) +
                        " must be 'SPECIFIED', 'THIEM', 'SKIN', 'CUMULATIVE', or 'MEAN'.");
      }
      const int c = parser.parser_get_integer();
      if (c < 1) {
        sim_store_error("NGWFNODES for well " + itoa(n) + " must be greater than zero.");
        // Any count from an earlier line for the same well is withdrawn, so the total stays the
        // sum of nconn.
        ntotal -= nconn[k];
        nconn[k] = 0;
      } else {
        // A well listed twice counts its connections once, from its last line.
        ntotal += c - nconn[k];
        nconn[k] = c;
      }
      for (int a = 1; a <= *naux; ++a) {
        const std::string w = parser.parser_get_value_word();
        auxtext[k * static_cast<std::size_t>(*naux) + static_cast<std::size_t>(a - 1)] = w.substr(0, 50);
      }
      const std::string digits = itoa(n);
      // The default name pads the number to nine digits, so well 12 becomes MAWWELL000000012. A
      // name that is not blank replaces it when boundary names are in use.
      std::string name = "MAWWELL" + std::string(9 - std::min<std::size_t>(9, digits.size()), '0') + digits;
      if (*inamedbound == 1) {
        std::string bname;
        parser.parser_get_string_caps(bname);
        bname = bname.substr(0, LENBOUNDNAME);
        if (!is_blank(bname)) name = bname;
      }
      names[k] = name;
    }
    unit_write(*iout, " END OF " + t + " PACKAGEDATA");
    sim_store_line_count_errors(
        nboundchk, [](int n) { return "No data specified for maw well " + itoa(n) + "."; },
        [](int n, int c) { return "Data for maw well " + itoa(n) + " specified " + itoa(c) + " times."; });
  }
  // The connections' own arrays and their entries in the package's list; IACONN counts up to
  // one past the last connection.
  const long long conn_bytes = 3 * sizeof(int) + (7 + *ncolbnd + *naux + 3) * sizeof(double);
  if (sim_count_errors() == 0)
    mem_check_count("The sum of NGWFNODES over all wells", ntotal, conn_bytes, kLargestArray - 1);
  if (sim_count_errors() > 0) parser.parser_store_error_unit();

  *maxbound = static_cast<int>(ntotal);
  unit_write(*iout, "");
  unit_write(*iout, "");
  unit_write(*iout, "    MAXBOUND = " + fmt_i(ntotal, 7));
  // maxbound has to be set before this point, since the arrays made here include those sized by
  // connection.
  maw_allocate_well_arrays();
  for (int n = 1; n <= nw; ++n) {
    const auto k = static_cast<std::size_t>(n - 1);
    radius(n) = rad[k];
    // Cross-section of the casing, which turns a change of well level into a volume in the storage
    // term. A radius of 0.15 gives about 0.0707.
    area(n) = DPI * rad[k] * rad[k];
    bot(n) = bottom[k];
    ieqn(n) = eqn[k];
    ngwfnodes(n) = nconn[k];
    cmawname[k] = names[k];
    read_value_or_time_series_adv(strttext[k], n, 1, &well_head(n), packName, "BND", ts_manager.get(), *iprpak,
                                  "WELL_HEAD");
    // The starting head is the value just resolved, including one that came from a time series. It
    // is compared with the bottom from PACKAGEDATA, before CONNECTIONDATA may lower that bottom.
    strt(n) = well_head(n);
    if (std::abs(strt(n)) > DMAXSOLVABLE) {
      maw_check_duplicate_value(
          n, "STRT",
          "well head (" + fmt_g0(strt(n)) + ") is beyond 1e150 in magnitude, more than the " + "solution can take.");
    } else if (strt(n) < bot(n)) {
      maw_check_duplicate_value(n, "STRT",
                                "well head (" + fmt_g0(strt(n)) +
                                    ") must be greater than or equal to the               BOTTOM_ELEVATION (" +
                                    fmt_g0(bot(n)) + ").");
    }
    for (int a = 1; a <= *naux; ++a) {
      read_value_or_time_series_adv(auxtext[k * static_cast<std::size_t>(*naux) + static_cast<std::size_t>(a - 1)], n,
                                    a, &mauxvar(a, n), packName, "AUX", ts_manager.get(), *iprpak, auxname(a));
    }
  }
  iaconn(1) = 1;
  for (int n = 1; n <= nw; ++n) {
    // Connections are stored well by well. Wells with 3 and 2 connections give iaconn 1, 4, 6, so
    // connection 2 of well 2 is entry 4 + 2 - 1 = 5, and the extra last entry closes the range of
    // the last well.
    iaconn(n + 1) = iaconn(n) + ngwfnodes(n);
    for (int p = iaconn(n); p < iaconn(n + 1); ++p) imap(p) = n;
  }
}

// ---- CONNECTIONDATA -------------------------------------------------------------------------

void MawType::maw_read_well_connections() {
  const std::string t = package_text();
  const int nw = *nmawwells;
  const int mb = *maxbound;
  std::vector<int> nboundchk(static_cast<std::size_t>(std::max(mb, 0)), 0);
  int ntop = 0;
  int nbot = 0;
  int nwbot = 0;
  if (adv_open_data_block(*this, "CONNECTIONDATA", t + " CONNECTIONDATA", "Required connectiondata block not found.")) {
    for (int n = 0; parser.parser_next_numbered_line(n, nw, [&](int) { return range_message(nw); });) {
      const int j = parser.parser_get_integer();
      if (j < 1 || j > ngwfnodes(n)) {
        sim_store_error("JCONN for well  " + itoa(n) + " must be greater than 1 and less than or equal to " +
                        itoa(ngwfnodes(n)) + ".");
        // The line is dropped before an index is formed, because a connection number out of range
        // would land in another well's entries or outside the arrays.
        continue;
      }
      const int p = maw_get_conn_index(n, j);
      nboundchk[static_cast<std::size_t>(p - 1)] += 1;
      std::string cid;
      parser.parser_get_cellid(*dis->ndim, cid);
      const int node = dis->dis_noder_from_cellid(cid, parser.parser_get_unit(), *iout);
      gwfnodes(p) = node;
      // A cell number outside the grid must not be used to look up elevations. The zeros used in
      // its place are kept out of the clipping and bottom checks by testing valid there too.
      const bool valid = node >= 1 && node <= *dis->nodes;
      const double top = valid ? dis->top(node) : 0.0;
      const double bottom = valid ? dis->bot(node) : 0.0;
      const bool mean = ieqn(n) == 4;
      const double stop = parser.parser_get_double();
      // A MEAN well keeps its own screen, clipped to the cell. In a cell from 0 to 10, a screen
      // from -1 to 12 becomes 0 to 10, and each end that moved is counted for the warnings below.
      if (mean) {
        topscrn(p) = stop;
        if (valid && stop > top) {
          topscrn(p) = top;
          ++ntop;
        }
      } else {
        topscrn(p) = top;
      }
      const double sbot = parser.parser_get_double();
      if (mean) {
        botscrn(p) = sbot;
        if (valid && sbot < bottom) {
          botscrn(p) = bottom;
          ++nbot;
        }
      } else {
        botscrn(p) = bottom;
        // Only a MEAN well uses its screen; the others take the cell's top and bottom.
        if (sbot > stop) {
          sim_store_warning("Screen top (" + fmt_g0(stop) + ") of maw well " + itoa(n) + " connection " + itoa(j) +
                            " in file '" + trim(unit_file_name(*inunit)) + "' is below its screen bottom (" +
                            fmt_g0(sbot) + "); the screen is not used, the cell's top and bottom are.");
        }
      }
      // A screen below the well bottom is an error for MEAN, where the user chose the screen. For
      // the other equations the cell bottom was imposed, so the well is deepened to it instead: a
      // bottom of 5 in a cell ending at 0 becomes 0. Over several connections the lowest cell
      // bottom wins.
      if (valid && botscrn(p) < bot(n)) {
        if (mean) {
          sim_store_error("Screen bottom for maw well " + itoa(n) + " connection " + itoa(j) + " (" +
                          fmt_g0(botscrn(p)) + ") is less than the well bottom (" + fmt_g0(bot(n)) + ").");
        } else {
          bot(n) = botscrn(p);
          ++nwbot;
        }
      }
      // The same column means different things: for SPECIFIED it is the conductance itself, for
      // SKIN, CUMULATIVE and MEAN the skin conductivity. THIEM ignores it, but it must still be
      // read to reach the screen radius.
      const double hkskin = parser.parser_get_double();
      if (ieqn(n) == 0) {
        satcond(p) = hkskin;
      } else if (ieqn(n) >= 2) {
        hk(p) = hkskin;
      }
      const double sr = parser.parser_get_double();
      if (ieqn(n) >= 2) {
        sradius(p) = sr;
        // The conductance formulas take the logarithm of sradius / radius or divide by sradius -
        // radius, so the screen radius has to be strictly larger.
        if (sr <= radius(n)) {
          sim_store_error("Screen radius for maw well " + itoa(n) + " connection " + itoa(j) + " (" + fmt_g0(sr) +
                          ") is less than or equal to the well radius (" + fmt_g0(radius(n)) + ").");
        }
      }
    }
    unit_write(*iout, " END OF " + t + " CONNECTIONDATA");
    for (int n = 1; n <= nw; ++n) {
      for (int j = 1; j <= ngwfnodes(n); ++j) {
        // Every connection needs exactly one line. A gap would leave its cell and screen unset,
        // and a repeat would silently overwrite the first line.
        const int c = nboundchk[static_cast<std::size_t>(maw_get_conn_index(n, j) - 1)];
        if (c == 0) {
          sim_store_error("No data specified for maw well " + itoa(n) + " connection " + itoa(j) + ".");
        } else if (c > 1) {
          sim_store_error("Data for maw well " + itoa(n) + " connection " + itoa(j) + " specified " + itoa(c) +
                          " times.");
        }
      }
    }
  }
  // One connection per cell unless the well uses the MEAN equation.
  for (int n = 1; n <= nw; ++n) {
    if (ieqn(n) == 4) continue;
    for (int j = 1; j <= ngwfnodes(n); ++j) {
      const int nj = maw_get_conn_node(n, j);
      if (nj < 1) continue;
      for (int k = 1; k <= ngwfnodes(n); ++k) {
        // Each pair is met from both sides, so connections 1 and 3 in the same cell give two
        // errors, one naming each.
        if (k == j || maw_get_conn_node(n, k) != nj) continue;
        std::string cid;
        dis->noder_to_string(nj, cid);
        sim_store_error("Only one connection can be specified for maw well " + itoa(n) + " connection " + itoa(j) +
                        " to gwf cell " + trim(cid.substr(0, 30)) + " unless the mean condeqn is specified.");
      }
    }
  }
  const std::string pn = rtrim(packName);
  // Clipped screens and lowered bottoms are summed up in one warning per kind, however many
  // connections were changed.
  if (ntop > 0) {
    sim_store_warning("The screen tops in multi-aquifer well package " + pn +
                      " were reset to the top of the connected cell " + itoa(ntop) + " times.");
  }
  if (nbot > 0) {
    sim_store_warning("The screen bottoms in multi-aquifer well package " + pn +
                      " were reset to the bottom of the connected cell " + itoa(nbot) + " times.");
  }
  if (nwbot > 0) {
    sim_store_warning("The well bottoms in multi-aquifer well package " + pn +
                      " were reset to the bottom of the connected cell " + itoa(nwbot) + " times.");
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

// ---- checks ---------------------------------------------------------------------------------

void MawType::maw_check_duplicate_value(int n, std::string_view keyword, std::string_view message) {
  const std::string m = message.empty() ? std::string("has already been set.") : std::string(message);
  sim_store_error(std::string(keyword) + "  for MAW well " + itoa(n) + " " + m);
}

// Runs from bnd_read_initial_attr before the conductances are computed, because those divide by
// and take logarithms of the values tested here. It only stores errors; the caller acts on them
// after its tables are printed.
void MawType::maw_check_attributes() {
  for (int n = 1; n <= *nmawwells; ++n) {
    if (ngwfnodes(n) < 1) maw_check_duplicate_value(n, "NGWFNODES", "must be greater than 0.");
    if (radius(n) == 1.0e20) maw_check_duplicate_value(n, "RADIUS", "has not been specified.");
    // A shutoffmin of zero or less skips the comparison, so wells without shutoff limits pass.
    if (shutoffmin(n) > 0.0 && shutoffmin(n) >= shutoffmax(n)) {
      maw_check_duplicate_value(n, "SHUT_OFF", "shutoffmax must be greater than shutoffmin.");
    }
    for (int j = 1; j <= ngwfnodes(n); ++j) {
      const int p = maw_get_conn_index(n, j);
      const std::string cell = "gwfnode(" + itoa(j) + ")";
      // For wells other than MEAN the screen is the whole cell, so this also catches a connected
      // cell without thickness.
      if (botscrn(p) >= topscrn(p)) {
        maw_check_duplicate_value(n, "SCREEN_TOP", "screen bottom must be less tha screen top. " + cell);
      }
      if (ieqn(n) >= 2 && hk(p) <= 0.0) {
        maw_check_duplicate_value(n, "HK_SKIN", "skin hyraulic conductivity must be greater than zero. " + cell);
      }
      // Zero is accepted for a SPECIFIED conductance and simply gives a connection that carries no
      // water; only a negative value is refused.
      if (ieqn(n) == 0 && satcond(p) < 0.0) {
        maw_check_duplicate_value(n, "HK_SKIN",
                                  "skin hyraulic conductivity must be greater than or equal to zero when using "
                                  "SPECIFIED condeqn. " +
                                      cell);
      }
    }
  }
  *check_attr = 0;
}

// ---- initial attributes and conductances ----------------------------------------------------

void MawType::bnd_read_initial_attr() {
  const int nw = *nmawwells;
  // The head and ibound slices are written only if they already cover all the wells. Otherwise
  // just the package's own arrays are started.
  const bool have_heads = head.size() == nw && well_ibound.size() == nw;
  for (int n = 1; n <= nw; ++n) {
    if (have_heads) head(n) = strt(n);
    xsto(n) = strt(n);
    const std::string& s = status[static_cast<std::size_t>(n - 1)];
    // These codes drive the later phases: bnd_cq, for example, skips a well at 0 and treats a
    // negative one as holding its head.
    if (have_heads) well_ibound(n) = s == "CONSTANT" ? -1 : (s == "INACTIVE" ? 0 : 1);
  }
  if (*inamedbound != 0) {
    for (int n = 1; n <= nw; ++n) {
      for (int p = iaconn(n); p < iaconn(n + 1); ++p) {
        // Each connection takes the name of its well, so one name covers all the connections of
        // that well.
        boundname(p) = cmawname[static_cast<std::size_t>(n - 1)];
        imap(p) = n;
      }
    }
  } else {
    for (auto& s : cmawname) s.clear();
  }
  mem_setptr(k11, "K11", npf_path);
  mem_setptr(k22, "K22", npf_path);
  mem_setptr(ik22, "IK22", npf_path);
  mem_setptr(sat, "SAT", npf_path);
  maw_check_attributes();
  for (int n = 1; n <= nw; ++n) {
    // A SPECIFIED well already has its conductance from CONNECTIONDATA, and computing one here
    // would overwrite it.
    if (ieqn(n) == 0) continue;
    for (int j = 1; j <= ngwfnodes(n); ++j) maw_calc_satcond(n, j, maw_get_conn_node(n, j));
  }
  // The tables read K11 and K22, so they must be printed before the borrowed arrays are let go
  // below. Printing also comes before the error stop, so the listing still shows the data.
  if (*iprpak != 0) maw_print_static_tables();
  k11 = Array1<double>();
  k22 = Array1<double>();
  sat = Array1<double>();
  ik22 = nullptr;
  if (sim_count_errors() > 0) sim_store_error_unit(*inunit);
}

// Builds a conductance from resistances in series: lc1 for flow through the aquifer towards the
// well and lc2 for the skin, with C = 1 / (lc1 + lc2). THIEM uses the first, SKIN the second and
// CUMULATIVE both. MEAN instead treats the skin as a thin cylinder wall crossed by the flow.
void MawType::maw_calc_satcond(int n, int j, int node) {
  const int jpos = maw_get_conn_index(n, j);
  const double k11n = k11(node);
  const double k22n = *ik22 != 0 ? k22(node) : k11n;
  double tthka = dis->top(node) - dis->bot(node);
  double tthkw = topscrn(jpos) - botscrn(jpos);
  // In a cell with icelltype 0, maw_calc_conn_saturation returns 1 during the solution, so a
  // partly filled cell has to be accounted for here, once. The exact comparison is reliable
  // because full-cell screens were copied from these same elevations.
  if (dis->top(node) == topscrn(jpos) && dis->bot(node) == botscrn(jpos) && icelltype(node) == 0) {
    tthka *= sat(node);
    tthkw *= sat(node);
  }
  // Horizontal anisotropy enters through the geometric mean: K11 of 16 and K22 of 4 act as 8.
  const double sqrtk = std::sqrt(k11n * k22n);
  const double t2pi = kTwoPi * tthka * sqrtk;
  double reff = 0.0;
  if (*dis->ndim == 3 && *ieffradopt != 0) {
    const double txx = k11n * tthka;
    const double tyy = k22n * tthka;
    const double yx4 = std::pow(tyy / txx, 0.25);
    const double xy4 = std::pow(txx / tyy, 0.25);
    const double d = std::sqrt(dis->get_area(node));
    reff = 0.28 * std::sqrt((yx4 * d) * (yx4 * d) + (xy4 * d) * (xy4 * d)) / (yx4 + xy4);
  } else {
    // The radius at which the cell's head is taken to apply grows with the square root of its
    // area: an area of 10000 gives about 19.95.
    reff = std::sqrt(dis->get_area(node) / 25.132741228718345);
  }
  double lc1 = 0.0;
  double lc2 = 0.0;
  // With K 10, thickness 20, a cell area of 10000 and a well radius of 0.1, t2pi is about 1256.6
  // and ln(19.95 / 0.1) about 5.296, so THIEM alone gives C of about 237.3.
  if (ieqn(n) == 1 || ieqn(n) == 3) lc1 = std::log(reff / radius(n)) / t2pi;
  bool contrast_error = false;
  if ((ieqn(n) == 2 || ieqn(n) == 3) && tthkw * hk(jpos) > 0.0) {
    const double tcontrast = sqrtk * tthka / (hk(jpos) * tthkw);
    // Continuing that case with a skin K of 2 over the same thickness and a skin radius of 0.2,
    // tcontrast is 200 / 40 = 5 and skin is 4 * ln 2 = 2.773. SKIN then gives about 453.2 and
    // CUMULATIVE about 155.7.
    const double skin = (tcontrast - 1.0) * std::log(sradius(jpos) / radius(n));
    // A contrast of 1 or less makes the skin resistance zero or negative, which SKIN cannot use on
    // its own. CUMULATIVE may accept it, as long as the aquifer part keeps the sum positive.
    if (tcontrast <= 1.0 && ieqn(n) == 2) {
      sim_store_error("Invalid calculated transmissivity contrast (" + fmt_g0(tcontrast) + ") for maw well " + itoa(n) +
                      " connection " + itoa(j) +
                      ". This happens when the skin transmissivity equals or exceeds the aquifer transmissivity. "
                      "Consider decreasing HK_SKIN for the connection or using the CUMULATIVE or MEAN conductance "
                      "equations.");
      contrast_error = true;
    } else {
      lc2 = skin / t2pi;
    }
  }
  double c = 0.0;
  if (ieqn(n) == 4) {
    // Mean circumference times length times skin K over skin thickness. Radii of 0.1 and 0.2, K 2
    // and length 20 give 0.15 * 2 pi * 40 / 0.1, about 377.
    c = (radius(n) + sradius(jpos)) * 0.5 * kTwoPi * hk(jpos) * tthkw / (sradius(jpos) - radius(n));
  } else {
    // A total resistance of exactly zero has no inverse, so a large negative marker is stored,
    // which the next test turns into an error.
    c = lc1 + lc2 != 0.0 ? 1.0 / (lc1 + lc2) : -3.0e30;
  }
  // The contrast error leaves both resistances at zero and so also ends in the negative marker;
  // the flag keeps one cause from being reported twice.
  if (c < 0.0 && !contrast_error) {
    sim_store_error("Invalid calculated negative conductance (" + fmt_g0(c) + ") for maw well " + itoa(n) +
                    " connection " + itoa(j) +
                    ". this happens when the skin transmissivity equals or exceeds the aquifer transmissivity. "
                    "consider decreasing hk_skin for the connection or using the mean conductance equation.");
  }
  satcond(jpos) = c;
}

double MawType::maw_calc_conn_saturation(int n, int j, int node) const {
  if (icelltype(node) == 0) return 1.0;
  const int jpos = maw_get_conn_index(n, j);
  const double hmaw = head(n);
  const double hgwf = xnew(node);
  const double top = topscrn(jpos);
  const double bt = botscrn(jpos);
  // Newton runs take the higher of the two heads, others the average after raising each to the
  // screen bottom. For a screen from 0 to 10, a well head of 4 and a cell head of -2, h is 4 with
  // Newton and 0.5 * (4 + 0) = 2 without.
  const double h = *inewton == 1 ? std::max(bt, std::max(hmaw, hgwf)) : 0.5 * (std::max(bt, hmaw) + std::max(bt, hgwf));
  return smooth_sat_quad(top, bt, h, *satomega);
}

void MawType::maw_print_static_tables() {
  const std::string t = package_text();
  const int nw = *nmawwells;
  const bool names = *inamedbound != 0;
  std::unique_ptr<TableType> wtp;
  table_cr(wtp, packName, t + " PACKAGE (" + trim(packName) + ") STATIC WELL DATA");
  TableType& wt = *wtp;
  // The column count must equal the headings set up and the values added per row, so an added
  // column has to be changed in all three places.
  wt.table_df(nw, names ? 8 : 7, *iout);
  for (const char* h :
       {"NUMBER", "RADIUS", "AREA", "WELL BOTTOM", "STARTING HEAD", "NUMBER OF GWF NODES", "CONDUCT. EQUATION"}) {
    wt.table_initialize_column(h, 10, 1);
  }
  if (names) wt.table_initialize_column("NAME", 20, 0);
  for (int n = 1; n <= nw; ++n) {
    wt.table_add_term_int(n);
    wt.table_add_term(radius(n));
    wt.table_add_term(area(n));
    wt.table_add_term(bot(n));
    wt.table_add_term(strt(n));
    wt.table_add_term_int(ngwfnodes(n));
    wt.table_add_term(std::string(kCondeqn[ieqn(n)]));
    if (names) wt.table_add_term(cmawname[static_cast<std::size_t>(n - 1)]);
  }
  wt.table_da();
  std::unique_ptr<TableType> ctp;
  table_cr(ctp, packName, t + " PACKAGE (" + trim(packName) + ") STATIC WELL CONNECTION DATA");
  TableType& ct = *ctp;
  ct.table_df(*maxbound, 10, *iout);
  ct.table_initialize_column("NUMBER", 10, 1);
  ct.table_initialize_column("WELL CONNECTION", 10, 1);
  ct.table_initialize_column("CELLID", 20, 0);
  for (const char* h :
       {"TOP OF SCREEN", "BOTTOM OF SCREEN", "SKIN RADIUS", "SKIN K", "K11", "K22", "SATURATED WELL CONDUCT."}) {
    ct.table_initialize_column(h, 10, 1);
  }
  for (int n = 1; n <= nw; ++n) {
    for (int j = 1; j <= ngwfnodes(n); ++j) {
      const int p = maw_get_conn_index(n, j);
      const int node = gwfnodes(p);
      std::string cid;
      dis->noder_to_string(node, cid);
      ct.table_add_term_int(n);
      ct.table_add_term_int(j);
      ct.table_add_term(trim(cid).substr(0, 30));
      ct.table_add_term(topscrn(p));
      ct.table_add_term(botscrn(p));
      if (ieqn(n) >= 2) {
        ct.table_add_term(sradius(p));
        ct.table_add_term(hk(p));
      } else {
        // Blank entries keep the row at ten columns when the equation has no skin values; leaving
        // them out would move the later values under the wrong headings.
        ct.table_add_term(std::string(" "));
        ct.table_add_term(std::string(" "));
      }
      // K11 and K22 are listed only where the conductance was derived from them, which excludes
      // SPECIFIED and MEAN. Without a separate K22 the table repeats K11, as the calculation does.
      if (ieqn(n) >= 1 && ieqn(n) <= 3) {
        ct.table_add_term(k11(node));
        ct.table_add_term(*ik22 != 0 ? k22(node) : k11(node));
      } else {
        ct.table_add_term(std::string(" "));
        ct.table_add_term(std::string(" "));
      }
      ct.table_add_term(satcond(p));
    }
  }
  ct.table_da();
}

// ---- OPTIONS, allocate and read, list label ------------------------------------------------

void MawType::bnd_options(const std::string& option, bool& found) {
  const FlagOption flags[] = {{"FLOWING_WELLS", iflowingwells, 1, "    FLOWING WELLS WILL BE SIMULATED."},
                              {"MOVER", imover, 1, "    MOVER OPTION ENABLED"},
                              {"NO_WELL_STORAGE", imawissopt, 1, "    WELL STORAGE WILL NOT BE SIMULATED."}};
  // Every branch but the last recognises its keyword, so found is set first and withdrawn only at
  // the end for a word this package does not know.
  found = true;
  if (parser.parser_flag_keyword(option, flags, *iout)) return;
  if (option == "PRINT_HEAD") {
    *iprhed = 1;
    unit_write(*iout, "    " + package_text() + " heads will be printed to listing file.");
  } else if (option == "HEAD") {
    parser.parser_open_fileout(*iout, *iheadout, true, "MAW  HEAD",
                               "Optional maw stage keyword must be followed by fileout.");
  } else if (option == "BUDGET") {
    parser.parser_open_fileout(*iout, *ibudgetout, true, "MAW  BUDGET",
                               "Optional maw budget keyword must be followed by fileout.");
  } else if (option == "SHUTDOWN_THETA" || option == "SHUTDOWN_KAPPA") {
    const bool th = option == "SHUTDOWN_THETA";
    const double v = parser.parser_get_double();
    *(th ? theta : kappa) = v;
    unit_write(*iout, std::string("    SHUTDOWN ") + (th ? "THETA" : "KAPPA") + " VALUE (" + fmt_g_frac(v, 15, 7) +
                          ") SPECIFIED.");
  } else if (option == "FLOW_CORRECTION") {
    *correct_flow = true;
    unit_write(*iout, "    MAW-GWF FLOW CORRECTIONS WILL BE APPLIED WHEN MAW HEADS ARE BELOW");
    unit_write(*iout, "    OR GWF HEADS IN CONNECTED CELLS ARE BELOW THE CELL BOTTOM.");
  } else if (option == "MAW_FLOW_REDUCE_CSV") {
    std::string fname;
    if (!parser.parser_get_file_after("FILEOUT", fname)) {
      sim_store_error("OPTIONAL MAW_FLOW_REDUCE_CSV KEYWORD MUST BE FOLLOWED BY FILEOUT");
    } else {
      maw_open_redflow_csv(fname);
    }
  } else if (option == "DEV_PEACEMAN_EFFECTIVE_RADIUS") {
    parser.parser_store_invalid_keyword(bnd_option_keywords());
  } else {
    found = false;
  }
}

std::vector<std::string> MawType::bnd_option_words() const {
  return {"FLOWING_WELLS", "MOVER",          "NO_WELL_STORAGE", "PRINT_HEAD",      "HEAD",
          "BUDGET",        "SHUTDOWN_THETA", "SHUTDOWN_KAPPA",  "FLOW_CORRECTION", "MAW_FLOW_REDUCE_CSV"};
}

void MawType::maw_open_redflow_csv(const std::string& fname) {
  // The file name is claimed before a unit is taken, so a clash with another output is reported
  // before anything is opened with REPLACE.
  if (!output_file_claim_among_outputs(fname, "MAW  FLOW REDUCTION")) parser.parser_store_error_unit(true);
  *ioutredflowcsv = io_next_free_unit();
  openfile(*ioutredflowcsv, *iout, fname, "CSV", std::nullopt, std::nullopt, "REPLACE");
  unit_write(*iout, "    MAW REDUCED FLOW INFORMATION WILL BE SAVED TO FILE: " + trim(fname));
  unit_write(*iout, "    OPENED ON UNIT: " + itoa(*ioutredflowcsv));
  // The column names are no record: the file is created with the first reduction written.
  unit_write_heading(*ioutredflowcsv, "time,period,step,MAWnumber,rate-requested,rate-actual,maw-reduction");
}

void MawType::bnd_ar() {
  obs->obs_ar();
  // Under Newton the saturation curve needs a small smoothing interval at its ends, so that its
  // derivative stays continuous. maw_calc_conn_saturation passes this value on.
  if (*inewton > 0) *satomega = 1.0e-6;
  // The arrays have to exist before the initial attributes are set, because those read the status
  // texts and fill per-well state.
  maw_allocate_arrays();
  bnd_read_initial_attr();
  if (*imover != 0) {
    mover_buffers = std::make_unique<PackageMoverType>();
    // Wells can both give and receive water, so provider and receiver counts are each the number
    // of wells, and the mover is addressed by well rather than by connection.
    mover_buffers->pakmvr_ar(*nmawwells, *nmawwells, memoryPath);
    // The wells' status is their rows of the model's IBOUND.
    if (well_ibound.size() == *nmawwells) {
      mover_buffers->pakmvr_set_receiver_status(well_ibound, "IBOUND", create_mem_path(name_model));
    }
  }
}

void MawType::bnd_define_listlabel() {
  bnd_build_listlabel({"STRESS RATE"});
}

}  // namespace qv
