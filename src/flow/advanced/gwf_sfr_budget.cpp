// The stream package's flows, budget object and stage output.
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

// ---- flows and budget object ----------------------------------------------------------------

void SfrType::sfr_setup_budobj() {
  // The order of the rows below is a contract with sfr_fill_budobj, which takes the terms by a
  // running index. A row added, moved or made conditional here needs the same change there: the
  // mover rows hang on IMOVER and the auxiliary row on NAUX in both places.
  const int nr = *maxbound;
  const bool mvr = *imover == 1;
  auto own = [&](std::string_view text, int maxlist) { return budterm_row(text, name_model, packName, maxlist); };
  BudgetTermRow aux = own("AUXILIARY", nr).only_if(*naux > 0);
  aux.aux.assign(auxname.begin(), auxname.end());
  aux.aux_from_input = true;
  // FLOW-JA-FACE and GWF come first: they are filled with their entries below.
  const BudgetTermRow rows[] = {
      own("FLOW-JA-FACE", *nconn).with_aux({"FLOW-AREA"}),
      own("GWF", nr - *ianynone).to_cells(name_model).with_aux({"FLOW-AREA"}),
      own("RAINFALL", nr),
      own("EVAPORATION", nr),
      own("RUNOFF", nr),
      own("EXT-INFLOW", nr),
      own("EXT-OUTFLOW", nr),
      own("STORAGE", nr).with_aux({"VOLUME"}),
      own("FROM-MVR", nr).only_if(mvr),
      own("TO-MVR", nr).only_if(mvr),
      aux,
  };
  budobj = budobj_cr(packName);
  budobj->budobj_df(nr, BudgetObjectType::budobj_count_terms(rows), 0, 0);
  budobj->budobj_setup_terms(rows);
  BudgetTermType& fja = budobj->terms[0];
  // The reach pairs are entered with zero flow so that the terms know their entries before the
  // flow table is set up. Starting at ia(n) + 1 passes over the reach's own entry, which leaves
  // NCONN entries in all.
  fja.budterm_reset(*nconn);
  for (int n = 1; n <= *maxbound; ++n)
    for (int i = ia(n) + 1; i < ia(n + 1); ++i) fja.budterm_update_term(n, ja(i), 0.0);
  BudgetTermType& gwf = budobj->terms[1];
  // Only reaches with a cell get an entry, so the list is shorter than the reach count: 10 reaches
  // of which 2 were read as NONE give 8. The test on igwfnode has to agree with the count in
  // IANYNONE.
  gwf.budterm_reset(*maxbound - *ianynone);
  for (int n = 1; n <= *maxbound; ++n)
    if (igwfnode(n) > 0) gwf.budterm_update_term(n, igwfnode(n), 0.0);
  if (*iprflow != 0) budobj->budobj_flowtable_df(*iout, "GWF");
}

// The buffers are made in bnd_ar, so the pointer is tested as well as the option.
double SfrType::mover_outflow(int n) const {
  if (*imover != 1 || !mover_buffers) return 0.0;
  return mover_buffers->pakmvr_get_qtomvr(n);
}

void SfrType::bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) {
  BndType::bnd_cq(x, flowja_model, 1);
  // Splits the outflow of each reach into water leaving the network and water going on downstream,
  // both stored as negative numbers. With DSFLOW 5 and 2 taken by the mover, a last reach gets
  // QEXTOUTFLOW -5 + 2 = -3 and QOUTFLOW 0; a reach with a downstream connection gets 0 and -5,
  // the mover's share still included.
  for (int n = 1; n <= *maxbound; ++n) {
    const double qtomvr = -std::abs(mover_outflow(n));
    double qext = -std::abs(dsflow(n));
    for (int i = ia(n) + 1; i < ia(n + 1); ++i) {
      // One downstream connection is enough to make the external outflow zero, so the scan stops
      // at the first.
      if (idir(i) <= 0) {
        qext = 0.0;
        break;
      }
    }
    double qout = 0.0;
    if (qext < 0.0) {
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
  // Hands out the terms in the order of sfr_setup_budobj and resets each to its new list length.
  // Every call moves the index on, so a term may be neither skipped nor asked for twice.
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
    // Each connection appears twice, once from either end, with opposite signs. If reach 3 sends
    // 2.5 to reach 4, the entry of 3 is -2.5 from its own QCONN, and the entry of 4 is +2.5,
    // looked up in the row of 3 because QCONN is kept only on the downstream position.
    for (int i = ia(n) + 1; i < ia(n + 1); ++i) {
      const int m = ja(i);
      double q = 0.0, qt = 0.0;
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
      // The flow area uses the Manning depth of the reach's whole inflow or outflow, not of this
      // connection's share. QAUXCBC is a one-value buffer reused by several terms, so it must be
      // set before each update.
      qauxcbc(1) = width(n) * depth_for(n, qt);
      fja.budterm_update_term(n, m, q, std::span<const double>(qauxcbc.data(), 1));
    }
  }
  BudgetTermType& gwf = next(nr - *ianynone);
  for (int n = 1; n <= nr; ++n) {
    if (igwfnode(n) <= 0) continue;
    qauxcbc(1) = width(n) * length(n);
    // GWFLOW is positive for a loss to the aquifer, while the budget counts what the reach gains:
    // a loss of 1.2 is entered as -1.2.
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
  // What DSFLOW does not pass on to connected reaches or the mover leaves the model. With DSFLOW
  // 10, 6 sent on, 3 diverted and 1 moved, the term is 9 - 10 + 1 = 0; a last reach with DSFLOW 5
  // and 2 moved gives 0 - 5 + 2 = -3, the same as its QEXTOUTFLOW.
  for (int n = 1; n <= nr; ++n) {
    double qds = 0.0;
    for (int i = ia(n) + 1; i < ia(n + 1); ++i) {
      if (idir(i) > 0) continue;
      // A positive IDIV is the diversion's number within reach n, turned into a position in the
      // diversion arrays: with iadiv(n) = 4, diversion 2 is at 4 + 2 - 1 = 5.
      qds += idiv(i) > 0 ? divq(iadiv(n) + idiv(i) - 1) : qconn(i);
    }
    extoutflow.budterm_update_term(n, n, qds - dsflow(n) + mover_outflow(n));
  }
  BudgetTermType& storage = next(nr);
  for (int n = 1; n <= nr; ++n) {
    qauxcbc(1) = depth(n) * width(n) * length(n);
    // The storage flow is zero; the term is there to carry the water volume of the reach.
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
  budobj->budobj_accumulate_terms();
}

void SfrType::bnd_ot_package_flows(int icbcfl, int ibudfl) {
  const bool print = ibudfl != 0 && *iprflow != 0;
  // A reach without a cell is named NONE in the flow table.
  std::vector<std::string> cellids;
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
  // Without PRINT_STAGE no table is made, which is why bnd_ot_dv tests the pointer before
  // printing.
  if (*iprhed <= 0) return;
  const std::string title = trim(text) + " PACKAGE (" + trim(packName) + ") STAGES FOR EACH CONTROL VOLUME";
  constexpr AdvColumn columns[] = {{"CELLID", 20, 0},
                                   {"STAGE", 12, 1},
                                   {"DEPTH", 12, 1},
                                   {"WIDTH", 12, 1},
                                   {"GWF HEAD", 12, 1},
                                   {"STREAMBED CONDUCTANCE", 12, 1},
                                   {"STREAMBED GRADIENT", 12, 1}};
  adv_setup_feature_table(stage_table, packName, title, *maxbound, *iout, *inamedbound == 1 ? LENBOUNDNAME : 0,
                          columns);
}

void SfrType::bnd_ot_dv(int idvsave, int idvprint) {
  const int ibinun = *istageout != 0 && idvsave != 0 ? *istageout : 0;
  if (ibinun > 0) {
    for (int n = 1; n <= *maxbound; ++n) {
      // The file marks reaches without a usable stage: DHNOFLO for an inactive reach and DHDRY for
      // one with zero depth, even though STAGE itself may hold a number.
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
    // Terms go in strictly by column, so their order must follow the column list in
    // sfr_setup_stage_table, with the boundary name in front when names are in use.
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
      // Once the head is below the streambed bottom, the bottom takes its place and the gradient
      // stops growing. With top 10, thickness 1 and stage 10.5, a head of 9.8 gives 0.7, and any
      // head below 9 gives 1.5.
      const double grad = sbot > h ? (stage(n) - sbot) / bthick(n) : (stage(n) - h) / bthick(n);
      stage_table->table_add_term(h);
      stage_table->table_add_term(cond);
      stage_table->table_add_term(grad);
    } else {
      // Three dashes stand in for head, conductance and gradient, so that the row still fills all
      // its columns.
      for (int k = 0; k < 3; ++k) stage_table->table_add_term("--");
    }
  }
}

}  // namespace qv
