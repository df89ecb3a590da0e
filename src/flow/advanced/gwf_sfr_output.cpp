// The stream package's static network checks, flows, budget object and stage output.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_sfr.hpp"
#include "output/budget_object.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

// A reach or diversion number right-justified in five positions.
std::string c5(int n) {
  return fmt_i(n, 5);
}

}  // namespace

// ---- network checks -------------------------------------------------------------------------

void SfrType::sfr_check_reaches() {
  // Stays null unless printing is on, so later uses test it. The checks run either way and store
  // their errors, which lets one pass report every bad reach.
  std::unique_ptr<TableType> tab;
  if (*iprpak != 0) {
    table_cr(tab, packName, trim(text) + " PACKAGE (" + trim(packName) + ") STATIC REACH DATA");
    // Ten columns are the number, the cell and eight properties. The loop must add the same ten
    // terms in this order for each reach, or the rows shift.
    tab->table_df(*maxbound, 10, *iout);
    tab->table_initialize_column("NUMBER", 10, 1);
    tab->table_initialize_column("CELLID", 20, 0);
    for (const char* h : {"LENGTH", "WIDTH", "SLOPE", "TOP", "THICKNESS", "HK", "ROUGHNESS", "UPSTREAM FRACTION"})
      tab->table_initialize_column(h, 12, 1);
  }
  for (int n = 1; n <= *maxbound; ++n) {
    const int node = igwfnode(n);
    // A reach without a cell keeps these defaults and skips the thickness, bed bottom and
    // conductivity checks, which matter only for exchange with a cell.
    std::string cellid = "none";
    double bot = 0.0;
    if (node >= 1) {
      dis->noder_to_string(node, cellid);
      bot = dis->bot(node);
    }
    const std::string r = "Reach " + c5(n);
    if (length(n) <= 0.0) sim_store_error(r + " length must be greater than 0.0.");
    if (width(n) <= 0.0) sim_store_error(r + " width must be greater than 0.0.");
    if (slope(n) <= 0.0) sim_store_error(r + " slope must be greater than 0.0.");
    if (node >= 1) {
      // The streambed conductance and the stage table's gradient divide by the thickness.
      if (bthick(n) <= 0.0) sim_store_error(r + " streambed thickness must be greater than 0.0.");
      const double sbot = strtop(n) - bthick(n);
      // Equality is an error too: with a top of 10.0 and a thickness of 0.5 the bed bottom is 9.5,
      // and a cell bottom of 9.5 is rejected. A zero icheck turns off this comparison alone.
      if (*icheck != 0 && bot >= sbot) {
        sim_store_error(r + " bed bottom (rtp-rbth =" + fmt_f(sbot, 10, 4) +
                        ") must be greater than the bottom of cell (" + rtrim(cellid) + "=" + fmt_f(bot, 10, 4) + ").");
      }
      // Zero is accepted, unlike for thickness, because nothing divides by it; it simply gives no
      // exchange through the bed.
      if (hk(n) < 0.0) sim_store_error(r + " hk must be greater than or equal to 0.0.");
    }
    if (rough(n) <= 0.0) sim_store_error(r + " Manning's roughness coefficient must be greater than 0.0.");
    if (ustrf(n) < 0.0) sim_store_error(r + " upstream fraction must be greater than or equal to 0.0.");
    if (tab) {
      tab->table_add_term(n);
      tab->table_add_term(std::string_view(cellid));
      for (double v : {length(n), width(n), slope(n), strtop(n), bthick(n), hk(n), rough(n), ustrf(n)})
        tab->table_add_term(v);
    }
  }
  if (tab) tab->table_da();
}

// Runs its tests from basic to derived: every connection is named from both ends, no pair is
// upstream at both ends, each downstream connection has an upstream partner, and finally there is
// no loop. The later tests rely on the earlier ones.
void SfrType::sfr_check_connections() {
  const int nr = *maxbound;
  int nc = 0;
  for (int n = 1; n <= nr; ++n) nc = std::max(nc, nconnreach(n));
  // A table of one row per reach: the reach, the connected reaches selected, blank cells.
  auto connection_table = [&](const std::string& title_tail, const std::string& heading, auto select) {
    int ncols = 0;
    for (int n = 1; n <= nr; ++n) {
      int c = 0;
      // The connections of reach n lie from ia(n) + 1 to ia(n + 1) - 1; position ia(n) itself is
      // skipped. With ia(n) = 5 and ia(n + 1) = 8 they are positions 6 and 7. The other loops over
      // connections follow the same rule.
      for (int p = ia(n) + 1; p < ia(n + 1); ++p)
        if (select(p)) ++c;
      ncols = std::max(ncols, c);
    }
    std::unique_ptr<TableType> tab;
    table_cr(tab, packName, trim(text) + " PACKAGE (" + trim(packName) + ")" + title_tail);
    tab->table_df(nr, 1 + ncols, *iout);
    tab->table_initialize_column("REACH", 10, 1);
    for (int k = 1; k <= ncols; ++k) tab->table_initialize_column(heading + " " + fmt_i(k, 6), 10, 1);
    for (int n = 1; n <= nr; ++n) {
      tab->table_add_term(n);
      int c = 0;
      for (int p = ia(n) + 1; p < ia(n + 1); ++p) {
        if (!select(p)) continue;
        tab->table_add_term(ja(p));
        ++c;
      }
      // Rows of reaches with fewer selected connections are filled up with blanks, so that each
      // reach supplies exactly 1 + ncols terms and the next one starts a new row.
      for (; c < ncols; ++c) tab->table_add_term(" ");
    }
    tab->table_da();
  };
  // First position of reach m that names reach n, 0 when none.
  auto position_of = [&](int m, int n) {
    for (int q = ia(m) + 1; q < ia(m + 1); ++q)
      if (ja(q) == n) return q;
    return 0;
  };

  if (*iprpak != 0) connection_table(" STATIC REACH CONNECTION DATA", "CONN", [](int) { return true; });
  for (int n = 1; n <= nr; ++n) {
    for (int p = ia(n) + 1; p < ia(n + 1); ++p) {
      const int m = ja(p);
      if (position_of(m, n) == 0) {
        sim_store_error("Reach " + c5(n) + " is connected to reach " + c5(m) + " but reach " + c5(m) +
                        " is not connected to reach " + c5(n) + ".");
      }
    }
  }
  for (int n = 1; n <= nr; ++n) {
    for (int p = ia(n) + 1; p < ia(n + 1); ++p) {
      // A positive idir marks an upstream connection and a negative one a downstream connection.
      // If reach 4 lists 5 as upstream and 5 also lists 4 as upstream, no water could pass between
      // them. Such a pair is reported from both ends.
      if (idir(p) < 0) continue;
      const int m = ja(p);
      for (int q = ia(m) + 1; q < ia(m + 1); ++q) {
        if (idir(q) >= 0 && ja(q) == n) {
          sim_store_error("Reach " + c5(n) + " is connected to reach " + c5(m) + " but streamflow from reach " + c5(n) +
                          " to reach " + c5(m) + " is not permitted.");
          break;
        }
      }
    }
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
  for (int n = 1; n <= nr; ++n) {
    for (int p = ia(n) + 1; p < ia(n + 1); ++p) {
      if (idir(p) >= 1) continue;
      const int m = ja(p);
      const int q = position_of(m, n);
      // The partner must have the opposite sign: if reach 4 lists 5 as downstream, reach 5 must
      // list 4 as upstream. Equal signs mean both reaches claim to drain into the other.
      if (q == 0 || idir(q) == idir(p)) {
        sim_store_error("Reach " + c5(n) + " downstream connected reach is reach " + c5(m) + " but reach " + c5(n) +
                        " is not the upstream connected reach for reach " + c5(m) + ".");
      }
    }
  }
  // The search follows downstream connections from reach to reach, so it starts only when the
  // connections are known to be consistent.
  if (sim_count_errors() == 0) sfr_check_loops();
  if (*iprpak != 0) {
    connection_table(" STATIC UPSTREAM REACH CONNECTION DATA", "UPSTREAM CONN", [&](int p) { return idir(p) > 0; });
    connection_table(" STATIC DOWNSTREAM REACH CONNECTION DATA", "DOWNSTREAM CONN", [&](int p) { return idir(p) < 0; });
  }
}

// Water routed downstream has to leave the network: around a loop of downstream connections
// the reaches' inflows feed on each other and the stages never settle. A depth-first search
// over the downstream connections reports the first loop met, reach by reach.
void SfrType::sfr_check_loops() {
  const int nr = *maxbound;
  // The search keeps its own stack in path and next instead of recursing, so a long chain of
  // reaches does not deepen the call stack. The two vectors must be pushed and popped together.
  std::vector<int> state(static_cast<std::size_t>(nr) + 1, 0);  // 0 unseen, 1 on the path, 2 done
  std::vector<int> path, next;  // the reaches of the path, and the next position of each
  for (int first = 1; first <= nr; ++first) {
    if (state[static_cast<std::size_t>(first)] != 0) continue;
    state[static_cast<std::size_t>(first)] = 1;
    path.assign(1, first);
    next.assign(1, ia(first) + 1);
    while (!path.empty()) {
      const int n = path.back();
      int p = next.back();
      while (p < ia(n + 1) && idir(p) >= 0) ++p;
      if (p >= ia(n + 1)) {
        // Everything downstream of this reach has been followed without meeting a loop, so marking
        // it done spares later starts from walking it again.
        state[static_cast<std::size_t>(n)] = 2;
        path.pop_back();
        next.pop_back();
        continue;
      }
      // The resume position is saved before going down to m. Otherwise the search would take the
      // same connection again on its return and never finish.
      next.back() = p + 1;
      const int m = ja(p);
      if (state[static_cast<std::size_t>(m)] == 1) {
        std::string loop;
        // The path may hold reaches leading up to the loop, which are left out. For a path of 1,
        // 3, 5, 8 where 8 drains to 3, the message reads "3 -> 5 -> 8 -> 3".
        const auto from = std::find(path.begin(), path.end(), m);
        for (auto it = from; it != path.end(); ++it) loop += itoa(*it) + " -> ";
        sim_store_error("Reaches " + loop + itoa(m) +
                        " form a loop of downstream connections: streamflow must leave the network.");
        parser.parser_store_error_unit();
        return;
      }
      // A reach in state 2 is passed over: two branches that split and join again downstream meet
      // at a finished reach, and this is not a loop.
      if (state[static_cast<std::size_t>(m)] == 0) {
        state[static_cast<std::size_t>(m)] = 1;
        path.push_back(m);
        next.push_back(ia(m) + 1);
      }
    }
  }
}

void SfrType::sfr_check_diversions() {
  std::unique_ptr<TableType> tab;
  if (*iprpak != 0) {
    table_cr(tab, packName, trim(text) + " PACKAGE (" + trim(packName) + ") REACH DIVERSION DATA");
    // The diversions of reach n start at iadiv(n), so the last entry less one is their total. For
    // three reaches with iadiv = 1, 3, 3, 4 there are 3 rows: reach 1 owns positions 1 and 2,
    // reach 2 none and reach 3 position 3.
    tab->table_df(iadiv(*maxbound + 1) - 1, 4, *iout);
    for (const char* h : {"REACH", "DIVERSION", "REACH 2", "CPRIOR"}) tab->table_initialize_column(h, 10, 1);
  }
  for (int n = 1; n <= *maxbound; ++n) {
    for (int i = 1; i <= ndiv(n); ++i) {
      const int j = iadiv(n) + i - 1;
      const int m = divreach(j);
      if (m < 1 || m > *maxbound) {
        sim_store_error("Diversion " + itoa(i) + " of reach " + itoa(n) + " is invalid or has not been defined.");
        // Going on would index ia with a reach number outside its range.
        continue;
      }
      int q = 0;
      for (int k = ia(m) + 1; k < ia(m + 1); ++k) {
        if (ja(k) == n) {
          q = k;
          break;
        }
      }
      // Water can be diverted only along an existing connection, so the receiving reach must list
      // n, and list it as upstream.
      if (q == 0 || idir(q) <= 0) {
        sim_store_error("Reach " + c5(n) + " is not a upstream reach for reach " + c5(m) + " as a result diversion " +
                        c5(i) + " from reach " + c5(n) + " to reach " + c5(m) +
                        " is not possible. Check reach connectivity.");
      }
      if (tab) {
        tab->table_add_term(n);
        tab->table_add_term(i);
        tab->table_add_term(m);
        // The priorities are held in a zero-based container, while divreach uses the one-based j
        // directly.
        tab->table_add_term(std::string_view(diversion_priority[static_cast<std::size_t>(j - 1)]));
      }
    }
  }
  if (tab) tab->table_da();
}

// ---- flows and budget object ----------------------------------------------------------------

void SfrType::sfr_setup_budobj() {
  // The eight fixed terms are the reach connections, the cell exchange, five external flows and
  // storage. The mover adds two and auxiliary variables one, giving at most 11. This count must
  // agree with the calls to term below, which index budobj->terms in turn.
  int nbudterm = *imover == 1 ? 10 : 8;
  if (*naux > 0) ++nbudterm;
  budobj = budobj_cr(packName);
  budobj->budobj_df(*maxbound, nbudterm, 0, 0);
  const std::string m = name_model;
  const std::string p = packName;
  const std::vector<std::string> area{bnd_rjust("FLOW-AREA", LENBUDTXT)};
  const std::vector<std::string> volume{bnd_rjust("VOLUME", LENBUDTXT)};
  int idx = 0;
  auto term = [&](std::string_view type, bool gwf, int maxlist, std::span<const std::string> aux) {
    budobj->terms[static_cast<std::size_t>(idx++)].budterm_initialize(
        bnd_rjust(type, LENBUDTXT), m, p, m, gwf ? m : p, maxlist, false, gwf, static_cast<int>(aux.size()), aux);
  };
  // The terms are found later by position, not by name: sfr_fill_budobj walks them in this same
  // order under the same mover and auxiliary conditions. A term added or moved here must be added
  // or moved there.
  term("FLOW-JA-FACE", false, *nconn, area);
  // ianynone counts the reaches without a cell, so 10 reaches of which 2 have none give 8 entries.
  // The loops that fill this term skip the same reaches.
  term("GWF", true, *maxbound - *ianynone, area);
  for (const char* t : {"RAINFALL", "EVAPORATION", "RUNOFF", "EXT-INFLOW", "EXT-OUTFLOW"})
    term(t, false, *maxbound, {});
  term("STORAGE", false, *maxbound, volume);
  if (*imover == 1) {
    term("FROM-MVR", false, *maxbound, {});
    term("TO-MVR", false, *maxbound, {});
  }
  if (*naux > 0) {
    const std::vector<std::string> names(auxname.begin(), auxname.end());
    term("AUXILIARY", false, *maxbound, names);
  }
  // The connection and cell lists are entered with zero flows so that their reach and cell pairs
  // exist before the flow table is defined. They are in the order used later by sfr_fill_budobj.
  BudgetTermType& fja = budobj->terms[0];
  fja.budterm_reset(*nconn);
  for (int n = 1; n <= *maxbound; ++n)
    for (int i = ia(n) + 1; i < ia(n + 1); ++i) fja.budterm_update_term(n, ja(i), 0.0);
  BudgetTermType& gwf = budobj->terms[1];
  gwf.budterm_reset(*maxbound - *ianynone);
  for (int n = 1; n <= *maxbound; ++n)
    if (igwfnode(n) > 0) gwf.budterm_update_term(n, igwfnode(n), 0.0);
  if (*iprflow != 0) budobj->budobj_flowtable_df(*iout, "GWF");
}

// Gives zero when no mover is active, so callers can add the result without testing for one.
double SfrType::mover_outflow(int n) const {
  if (*imover != 1 || !mover_buffers) return 0.0;
  return mover_buffers->pakmvr_get_qtomvr(n);
}

// Splits the flow leaving the end of each reach into flow to other reaches and flow out of the
// network. One downstream connection is enough to make qext zero and put all of dsflow into qout.
void SfrType::bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) {
  BndType::bnd_cq(x, flowja_model, 1);
  for (int n = 1; n <= *maxbound; ++n) {
    const double qtomvr = -std::abs(mover_outflow(n));
    double qext = -std::abs(dsflow(n));
    for (int i = ia(n) + 1; i < ia(n + 1); ++i) {
      if (idir(i) <= 0) {
        qext = 0.0;
        break;
      }
    }
    double qout = 0.0;
    if (qext < 0.0) {
      // Both values are negative, so subtracting removes the mover's share from the external
      // outflow. With dsflow 10 and 4 taken by the mover, qext becomes -10 - (-4) = -6.
      if (qtomvr < 0.0) qext -= qtomvr;
    } else {
      qout = -std::abs(dsflow(n));
    }
    qextoutflow(n) = qext;
    qoutflow(n) = qout;
  }
  sfr_fill_budobj();
}

void SfrType::sfr_fill_budobj() {
  const int nr = *maxbound;
  int idx = 0;
  // Each call moves on to the next budget term and resets its list, so the calls must follow the
  // order of sfr_setup_budobj, and nlist must match the entries added.
  auto next = [&](int nlist) -> BudgetTermType& {
    BudgetTermType& t = budobj->terms[static_cast<std::size_t>(idx++)];
    t.budterm_reset(nlist);
    return t;
  };
  auto depth_for = [&](int n, double q) {
    double d = 0.0;
    sfr_calc_manning_depth(n, q, d);
    return d;
  };
  BudgetTermType& fja = next(*nconn);
  for (int n = 1; n <= nr; ++n) {
    for (int i = ia(n) + 1; i < ia(n + 1); ++i) {
      const int m = ja(i);
      double q = 0.0, qt = 0.0;
      // A connection's flow is held at the downstream position of the reach that sends it. The
      // sender reports it negated and the receiver looks it up from the sender's side: a flow of
      // 3.0 from reach 1 to 2 gives -3.0 for reach 1 and 3.0 for reach 2.
      if (idir(i) <= 0) {
        q = -qconn(i);
        qt = dsflow(n);
      } else {
        for (int k = ia(m) + 1; k < ia(m + 1); ++k) {
          if (idir(k) <= 0 && ja(k) == n) {
            q = qconn(k);
            break;
          }
        }
        qt = usflow(n);
      }
      // The flow area uses the Manning depth for the reach's own total, dsflow at its lower end or
      // usflow at its upper end, not for the flow of this one connection.
      qauxcbc(1) = width(n) * depth_for(n, qt);
      fja.budterm_update_term(n, m, q, std::span<const double>(qauxcbc.data(), 1));
    }
  }
  BudgetTermType& gwf = next(nr - *ianynone);
  for (int n = 1; n <= nr; ++n) {
    if (igwfnode(n) <= 0) continue;
    qauxcbc(1) = width(n) * length(n);
    // The budget term takes the opposite sign of gwflow, and the wetted area is given as plain
    // width times length.
    gwf.budterm_update_term(n, igwfnode(n), -gwflow(n), std::span<const double>(qauxcbc.data(), 1));
  }
  BudgetTermType& rainfall = next(nr);
  for (int n = 1; n <= nr; ++n) rainfall.budterm_update_term(n, n, rain(n) * sfr_calc_surface_area(n));
  BudgetTermType& evaporation = next(nr);
  for (int n = 1; n <= nr; ++n) evaporation.budterm_update_term(n, n, -simevap(n));
  BudgetTermType& runoff_term = next(nr);
  for (int n = 1; n <= nr; ++n) runoff_term.budterm_update_term(n, n, simrunoff(n));
  BudgetTermType& extinflow = next(nr);
  for (int n = 1; n <= nr; ++n) extinflow.budterm_update_term(n, n, inflow(n));
  BudgetTermType& extoutflow = next(nr);
  for (int n = 1; n <= nr; ++n) {
    double qds = 0.0;
    for (int i = ia(n) + 1; i < ia(n + 1); ++i) {
      if (idir(i) > 0) continue;
      // What remains after the routed flows is the external outflow. With dsflow 10, a routed 6
      // and a mover share of 4, the term is 6 - 10 + 4 = 0. With nothing routed it is -10 + 4 =
      // -6, the value bnd_cq gives qextoutflow. Connections that are diversions take their flow
      // from divq.
      qds += idiv(i) > 0 ? divq(iadiv(n) + idiv(i) - 1) : qconn(i);
    }
    extoutflow.budterm_update_term(n, n, qds - dsflow(n) + mover_outflow(n));
  }
  BudgetTermType& storage = next(nr);
  for (int n = 1; n <= nr; ++n) {
    qauxcbc(1) = depth(n) * width(n) * length(n);
    // The storage flow is entered as zero; the term serves to carry the reach's water volume as
    // its auxiliary value.
    storage.budterm_update_term(n, n, 0.0, std::span<const double>(qauxcbc.data(), 1));
  }
  if (*imover == 1) {
    BudgetTermType& frommvr = next(nr);
    for (int n = 1; n <= nr; ++n) frommvr.budterm_update_term(n, n, mover_inflow(n));
    BudgetTermType& tomvr = next(nr);
    for (int n = 1; n <= nr; ++n) tomvr.budterm_update_term(n, n, -std::abs(mover_outflow(n)));
  }
  if (*naux > 0) {
    adv_fill_aux_term(next(nr), auxvar, nr, *naux);
  }
  // Totals are gathered only after all terms have been refilled for the step.
  budobj->budobj_accumulate_terms();
}

void SfrType::bnd_ot_package_flows(int icbcfl, int ibudfl) {
  const bool print = ibudfl != 0 && *iprflow != 0;
  // A reach without a cell is named NONE in the flow table.
  std::vector<std::string> cellids;
  // The list stays empty when printing is off or every reach has a cell. Once needed, it covers
  // all reaches, with reach n at index n - 1.
  if (print && *ianynone > 0) {
    cellids.resize(static_cast<std::size_t>(*maxbound));
    for (int n = 1; n <= *maxbound; ++n) {
      std::string s = "NONE";
      if (igwfnode(n) > 0) dis->noder_to_string(igwfnode(n), s);
      cellids[static_cast<std::size_t>(n - 1)] = fixed_len(s, 20);
    }
  }
  adv_ot_package_flows(*budobj, dis, *ibudgetout, *iout, icbcfl != 0, print, cellids);
}

// ---- stage output ---------------------------------------------------------------------------

void SfrType::sfr_setup_stage_table() {
  if (*iprhed <= 0) return;
  const std::string title = trim(text) + " PACKAGE (" + trim(packName) + ") STAGES FOR EACH CONTROL VOLUME";
  constexpr AdvColumn columns[] = {{"CELLID", 20, 0},
                                   {"STAGE", 12, 1},
                                   {"DEPTH", 12, 1},
                                   {"WIDTH", 12, 1},
                                   {"GWF HEAD", 12, 1},
                                   {"STREAMBED CONDUCTANCE", 12, 1},
                                   {"STREAMBED GRADIENT", 12, 1}};
  // A length of zero stands for no boundary name column. bnd_ot_dv adds the name under the same
  // inamedbound test, then the reach number and these columns in order, so the two must change
  // together.
  adv_setup_feature_table(stage_table, packName, title, *maxbound, *iout, *inamedbound == 1 ? LENBOUNDNAME : 0,
                          columns);
}

void SfrType::bnd_ot_dv(int idvsave, int idvprint) {
  const int ibinun = *istageout != 0 && idvsave != 0 ? *istageout : 0;
  if (ibinun > 0) {
    for (int n = 1; n <= *maxbound; ++n) {
      // An inactive reach is saved as DHNOFLO and an active one with a depth of exactly zero as
      // DHDRY, so that neither is read as a real stage.
      if (iboundpak(n) == 0) {
        dbuff(n) = DHNOFLO;
      } else if (depth(n) != 0.0) {
        dbuff(n) = stage(n);
      } else {
        dbuff(n) = DHDRY;
      }
    }
    adv_save_feature_values(dbuff, "           STAGE", *maxbound, ibinun);
  }
  if (idvprint == 0 || *iprhed == 0 || !stage_table) return;
  stage_table->table_set_kstpkper(npkg_kstp(), npkg_kper());
  for (int n = 1; n <= *maxbound; ++n) {
    const int node = igwfnode(n);
    std::string cellid = "NONE";
    double h = 0.0;
    if (node > 0) {
      dis->noder_to_string(node, cellid);
      h = xnew(node);
    }
    if (*inamedbound == 1) stage_table->table_add_term(std::string_view(boundname(n)));
    stage_table->table_add_term(n);
    stage_table->table_add_term(std::string_view(fixed_len(cellid, 20)));
    stage_table->table_add_term(stage(n));
    stage_table->table_add_term(depth(n));
    stage_table->table_add_term(sfr_calc_wetted_top_width(n, depth(n)));
    double cond = 0.0;
    sfr_calc_streambed_cond(n, cond);
    if (node > 0) {
      const double sbot = strtop(n) - bthick(n);
      // When the head is below the bed bottom, the bed bottom replaces it, so the gradient stops
      // growing as the head falls. With a top of 10, thickness 1 and stage 11, a head of 10 gives
      // (11 - 10) / 1 = 1, while a head of 5 gives (11 - 9) / 1 = 2.
      const double grad = sbot > h ? (stage(n) - sbot) / bthick(n) : (stage(n) - h) / bthick(n);
      stage_table->table_add_term(h);
      stage_table->table_add_term(cond);
      stage_table->table_add_term(grad);
    } else {
      // Head, conductance and gradient have no meaning without a cell; three placeholders keep the
      // row complete.
      for (int k = 0; k < 3; ++k) stage_table->table_add_term("--");
    }
  }
}

}  // namespace qv
