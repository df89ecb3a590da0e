// UZF flows: the model budget, the package budget object and the water-content output.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "discretization/connections.hpp"
#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_convergence.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_uzf.hpp"
#include "output/budget.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// Turns the solved state of the UZF cells into reported flows: rates per cell, the model budget,
// the package budget object and the saved water contents. bnd_cq comes first, because it solves
// once more as a trial, splits off the mover's share and stores the net rates that the later
// budget and output calls read. Model-budget rows are signed as flows into the aquifer, while the
// budget object takes the UZF cell's view, so recharge is positive in the first and negative in
// the second. The budget object's terms are found by position, which ties uzf_setup_budobj and
// uzf_fill_budobj to one order.
void UzfType::bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) {
  uzf_solve(true);
  BndType::bnd_cq(x, flowja_model, 1);
  const double delt = npkg_delt();
  for (int i = 1; i <= *nodes; ++i) {
    const int n = nodelist(i);
    if (ibound(n) <= 0) {
      // Not solved in this step: none of its rates reaches a budget.
      appliedinf(i) = infiltration(i) = rejinftomvr(i) = gwdtomvr(i) = gwet(i) = uzet(i) = 0.0;
      rejinf(i) = gwd(i) = rch(i) = qsto(i) = 0.0;
    } else {
      appliedinf(i) = cellgroup.sinf(i) * cellgroup.uzfarea(i);
      infiltration(i) = cellgroup.surflux(i) * cellgroup.uzfarea(i);
      // The total is taken before REJINF is reduced below, since both shares are fractions of the
      // full amount. With seepage 30, rejected infiltration 10 and 20 taken by the mover, the
      // shares are 0.75 and 0.25: the mover gets 15 and 5, leaving 15 and 5.
      const double total = cellgroup.surfseep(i) + rejinf(i);
      const double qtomvr = *imover == 1 ? mover_buffers->pakmvr_get_qtomvr(i) : 0.0;
      // A cell with neither seepage nor rejected infiltration gets a share of 0, which avoids
      // dividing by zero.
      double f = total > 0.0 ? rejinf(i) / total : 0.0;
      rejinftomvr(i) = f * qtomvr;
      rejinf(i) = std::max(0.0, rejinf(i) - rejinftomvr(i));
      gwd(i) = cellgroup.surfseep(i);
      f = total > 0.0 ? cellgroup.surfseep(i) / total : 0.0;
      gwdtomvr(i) = f * qtomvr;
      gwd(i) = std::max(0.0, gwd(i) - gwdtomvr(i));
      gwet(i) = cellgroup.gwet(i);
      // ETACT is a depth over the step, so area and step length turn it into a rate: 0.02 over an
      // area of 100 in a step of 2 gives 1.
      uzet(i) = cellgroup.etact(i) * cellgroup.uzfarea(i) / delt;
    }
    gwd_net[static_cast<std::size_t>(i - 1)] = gwd(i);
    rejinf_net[static_cast<std::size_t>(i - 1)] = rejinf(i);
  }
  // Runs last because it reads the rates just set, with REJINF already net of the mover.
  uzf_fill_budobj();
}

// The rows hold pointers into bdtxt and the rate arrays, not copies, so they are valid only while
// that storage stays in place. Both callers build them afresh and use them at once.
std::vector<UzfType::ModelBudgetRow> UzfType::uzf_model_budget_rows() const {
  auto row = [&](int text, const double* values, double sign) {
    return ModelBudgetRow{&bdtxt[static_cast<std::size_t>(text - 1)], values, sign};
  };
  std::vector<ModelBudgetRow> rows = {row(2, rch.data(), 1.0)};
  if (*iseepflag == 1) rows.push_back(row(3, gwd_net.data(), -1.0));
  if (*iseepflag == 1 && *imover == 1) rows.push_back(row(5, gwdtomvr.data(), -1.0));
  if (*igwetflag != 0) rows.push_back(row(4, gwet.data(), -1.0));
  return rows;
}

// The sign is applied to a scratch copy, so the stored rates stay positive magnitudes for other
// readers: seepage of 3 and 2 enters the sums as -3 and -2.
void UzfType::bnd_bd(BudgetType& model_budget) {
  const auto n = static_cast<std::size_t>(*nodes);
  const std::vector<ModelBudgetRow> rows = uzf_model_budget_rows();
  std::vector<double> q(n);
  for (const ModelBudgetRow& r : rows) {
    for (std::size_t k = 0; k < n; ++k) q[k] = r.sign * r.values[k];
    double ratin = 0.0, ratout = 0.0;
    budget_sum_in_out(q, ratin, ratout);
    model_budget.budget_add_single(ratin, ratout, npkg_delt(), *r.text, std::nullopt, packName);
  }
}

void UzfType::bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun) {
  const auto n = static_cast<std::size_t>(*nodes);
  const std::vector<ModelBudgetRow> rows = uzf_model_budget_rows();
  std::vector<double> q(n);
  Array1<double> view;
  // The view is bound to q's storage once, and each pass then refills q in place. Resizing q
  // inside the loop would leave the view pointing at old storage.
  view.reset(q.data(), *nodes);
  for (const ModelBudgetRow& r : rows) {
    for (std::size_t k = 0; k < n; ++k) q[k] = r.sign * r.values[k];
    const std::string& t = *r.text;
    const std::string title = trim(t) + " PACKAGE (" + trim(packName) + ") FLOW RATES";
    bnd_write_model_flows(view, title, t, icbcfl, ibudfl, icbcun);
  }
}

// ---- budget object and water content --------------------------------------------------------

int UzfType::count_vertical_connections() const {
  int c = 0;
  for (int i = 1; i <= *nodes; ++i)
    if (cellgroup.ivertcon(i) > 0) ++c;
  return c;
}

// Declares the terms and enters the fixed cell pairs with zero flow. The conditions and order here
// must match uzf_fill_budobj, or rates would land under the wrong term.
void UzfType::uzf_setup_budobj() {
  // Each connection needs two entries, one from either side: a column draining 1 to 2 to 3 has 2
  // connections and 4 entries.
  const int nconn = count_vertical_connections();
  const bool mvr = *imover == 1;
  auto own = [&](std::string_view text, int maxlist) { return budterm_row(text, name_model, packName, maxlist); };
  // The terms up to AUXILIARY (last); FLOW-JA-FACE and GWF are filled with their entries here.
  const BudgetTermRow rows[] = {
      own("FLOW-JA-FACE", 2 * nconn).with_aux({"FLOW-AREA"}).unordered().only_if(nconn > 0),
      own("GWF", *nodes).to_cells(name_model).with_aux({"FLOW-AREA"}),
      own("INFILTRATION", *nodes),
      own("REJ-INF", *nodes),
      own("UZET", *maxbound).only_if(*ietflag != 0),
      own("STORAGE", *nodes).with_aux({"VOLUME"}),
      own("FROM-MVR", *nodes).only_if(mvr),
      own("REJ-INF-TO-MVR", *nodes).only_if(mvr),
  };
  budobj = budobj_cr(packName);
  // The auxiliary term is not among the rows, so it is counted separately; next is then its index,
  // just after the rows that were set up.
  budobj->budobj_df(*maxbound, BudgetObjectType::budobj_count_terms(rows) + (*naux > 0 ? 1 : 0), 0, 0);
  const int next = budobj->budobj_setup_terms(rows);
  int idx = 0;
  auto term = [&]() -> BudgetTermType& { return budobj->terms[static_cast<std::size_t>(idx++)]; };
  if (nconn > 0) {
    BudgetTermType& t = term();
    t.budterm_reset(2 * nconn);
    for (int i = 1; i <= *nodes; ++i) {
      const int k = cellgroup.ivertcon(i);
      if (k <= 0) continue;
      t.budterm_update_term(i, k, 0.0);
      t.budterm_update_term(k, i, -0.0);
    }
  }
  {
    BudgetTermType& t = term();
    t.budterm_reset(*nodes);
    for (int i = 1; i <= *nodes; ++i) t.budterm_update_term(i, igwfnode(i), 0.0);
  }
  if (*naux > 0) adv_init_aux_term(budobj->terms.at(static_cast<std::size_t>(next)), *this, *maxbound);
  if (*iprflow != 0) budobj->budobj_flowtable_df(*iout, "GWF");
}

// Refills every term for the step. Optional terms that are absent shift the later ones down:
// without vertical connections and unsaturated ET, GWF is at index 0 and STORAGE at 3.
void UzfType::uzf_fill_budobj() {
  const int n = *nodes;
  const int nconn = count_vertical_connections();
  int idx = 0;
  auto term = [&](int nlist) -> BudgetTermType& {
    BudgetTermType& t = budobj->terms[static_cast<std::size_t>(idx++)];
    t.budterm_reset(nlist);
    return t;
  };
  // The span looks at QAUXCBC itself, so setting QAUXCBC(1) before an update changes the value
  // that update passes on.
  const std::span<const double> aux1(qauxcbc.data(), 1);
  if (nconn > 0) {
    BudgetTermType& t = term(2 * nconn);
    for (int i = 1; i <= n; ++i) {
      const int k = cellgroup.ivertcon(i);
      if (k <= 0) continue;
      // The upper cell loses what the lower one gains: a flux of 0.1 over an area of 50 gives -5
      // for i and +5 for k, so the pair cancels in the package total.
      const double q = -std::fabs(cellgroup.surfluxbelow(i) * cellgroup.uzfarea(i));
      qauxcbc(1) = cellgroup.uzfarea(i);
      t.budterm_update_term(i, k, q, aux1);
      t.budterm_update_term(k, i, -q, aux1);
    }
  }
  {
    BudgetTermType& t = term(n);
    for (int i = 1; i <= n; ++i) {
      qauxcbc(1) = cellgroup.uzfarea(i);
      t.budterm_update_term(i, igwfnode(i), -rch(i), aux1);
    }
  }
  {
    BudgetTermType& t = term(n);
    for (int i = 1; i <= n; ++i) t.budterm_update_term(i, i, appliedinf(i));
  }
  {
    BudgetTermType& t = term(n);
    for (int i = 1; i <= n; ++i) t.budterm_update_term(i, i, -std::fabs(rejinf(i)));
  }
  if (*ietflag != 0) {
    BudgetTermType& t = term(n);
    for (int i = 1; i <= n; ++i) t.budterm_update_term(i, i, -std::fabs(uzet(i)));
  }
  {
    BudgetTermType& t = term(n);
    for (int i = 1; i <= n; ++i) {
      // The water above residual between land surface and the water table (none when the
      // table stands at or above the top; below the cell bottom the profile ends there).
      const double top = cellgroup.celtop(i);
      // With top 10, bottom 0, water table at 4, water content 0.25, residual 0.05 and area 100,
      // the volume is 6 x 0.2 x 100 = 120.
      const double below = std::max(cellgroup.celbot(i), cellgroup.watab(i));
      const double d = top - below;
      qauxcbc(1) = d > 0.0 ? d * (wcnew(i) - cellgroup.thtr(i)) * cellgroup.uzfarea(i) : 0.0;
      // A storage gain takes water out of the cell's flow balance, hence the minus sign.
      t.budterm_update_term(i, i, -qsto(i), aux1);
    }
  }
  if (*imover == 1) {
    BudgetTermType& t1 = term(n);
    for (int i = 1; i <= n; ++i) t1.budterm_update_term(i, i, mover_buffers->pakmvr_get_qfrommvr(i));
    BudgetTermType& t2 = term(n);
    // Only the rejected-infiltration share appears here; the seepage share, GWDTOMVR, is reported
    // in the model budget.
    for (int i = 1; i <= n; ++i) t2.budterm_update_term(i, i, -std::fabs(rejinftomvr(i)));
  }
  if (*naux > 0) {
    adv_fill_aux_term(term(n), auxvar, n, *naux);
  }
  // The totals are accumulated only once all terms hold this step's entries.
  budobj->budobj_accumulate_terms();
}

void UzfType::bnd_ot_dv(int idvsave, int) {
  // A zero save flag or a zero unit both end in no output.
  const int ibinun = idvsave != 0 ? *iwcontout : 0;
  if (ibinun > 0) {
    adv_save_feature_values(wcnew, "   WATER-CONTENT", *nodes, ibinun);
  }
}

}  // namespace qv
