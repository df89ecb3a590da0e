// The lake package after a solved step: the flows and the constant-stage balance, the lake
// budget object (term texts and order are read back by the lake transport), the stage record
// and table.
#include <algorithm>
#include <cmath>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_lak.hpp"
#include "output/obs.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/input_output.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

// Counts the outlets with a lake at both ends. Setup and fill both use this count to decide
// whether the FLOW-JA-FACE term exists, so the term positions agree between them.
int lake_to_lake_outlets(const LakType& p) {
  int m = 0;
  for (int k = 1; k <= *p.noutlets; ++k) {
    if (p.lakein(k) > 0 && p.lakeout(k) > 0) ++m;
  }
  return m;
}

}  // namespace

// ---- flows ----------------------------------------------------------------------------------

void LakType::bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) {
  // Evaluates the lake terms again at the final stages without moving them, so that the rates read
  // below belong to those stages.
  lak_solve(false);
  BndType::bnd_cq(x, flowja_model, 1);
  const double delt = npkg_delt();
  for (int n = 1; n <= *nlakes; ++n) {
    chterm(n) = 0.0;
    // An inactive lake's stage stands still: it stores nothing, whatever it did before.
    qsto(n) = 0.0;
    if (iboundpak(n) == 0) continue;
    double chin = 0.0, chout = 0.0;
    const double vnew = lak_calc_volume(n, xnewpak(n));
    for (double r : {precip(n), evap(n), runoff(n), inflow(n), withr(n)}) lak_accumulate_chterm(n, r, chin, chout);
    double s = 0.0;
    if (iboundpak(n) > 0 && *iss != 1) {
      // A gain in volume counts as a loss to the balance: going from 100 to 130 over a step of 10
      // gives -3. A constant-stage lake and a steady period keep s at 0.
      s = -(vnew - lak_calc_volume(n, xoldpak(n))) / delt;
      lak_accumulate_chterm(n, s, chin, chout);
    }
    qsto(n) = s;
    lak_accumulate_chterm(n, lak_get_external_outlet(n), chin, chout);
    // The lake's own outlets to other lakes and the inflow from theirs belong to its balance too.
    lak_accumulate_chterm(n, lak_get_internal_outlet(n), chin, chout);
    lak_accumulate_chterm(n, lak_calc_outlet_inflow(n), chin, chout);
    if (*imover == 1) lak_accumulate_chterm(n, mover_buffers->pakmvr_get_qfrommvr(n), chin, chout);
  }
  for (int n = 1; n <= *nlakes; ++n) {
    double chin = 0.0, chout = 0.0;
    for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
      // An inactive lake exchanges nothing with the aquifer, as the model's budget shows.
      if (iboundpak(n) == 0) {
        // Cleared explicitly, since QLEAK would otherwise keep the rate of an earlier step in
        // which the lake was active.
        qleak(j) = 0.0;
        continue;
      }
      // The sign turns from the cell's view to the lake's: a cell that loses 5 has -5 in simvals
      // and the lake gains 5.
      qleak(j) = -simvals(j);
      lak_accumulate_chterm(n, qleak(j), chin, chout);
    }
  }
  // Comes last because it copies QSTO, CHTERM and QLEAK, which the two loops above have just set.
  lak_fill_budobj();
}

// ---- budget object --------------------------------------------------------------------------

void LakType::lak_setup_budobj() {
  // Lays out the terms of the budget object. lak_fill_budobj finds them by position, not by name,
  // so a term added, moved or made conditional here needs the same change there.
  const int m = lake_to_lake_outlets(*this);
  const int nl = *nlakes;
  const bool mvr = *imover == 1;
  auto own = [&](std::string_view text, int maxlist) { return budterm_row(text, name_model, packName, maxlist); };
  // FLOW-JA-FACE (when lakes feed lakes), then GWF; the terms after GWF; AUXILIARY last.
  const BudgetTermRow fjf = own("FLOW-JA-FACE", 2 * *noutlets).only_if(m > 0);
  const BudgetTermRow rows[] = {
      own("RAINFALL", nl),
      own("EVAPORATION", nl),
      own("RUNOFF", nl),
      own("EXT-INFLOW", nl),
      own("WITHDRAWAL", nl),
      own("EXT-OUTFLOW", nl),
      own("STORAGE", nl).with_aux({"VOLUME"}),
      own("CONSTANT", nl),
      own("FROM-MVR", nl).only_if(mvr),
      own("TO-MVR", *noutlets).unordered().only_if(mvr),
  };
  budobj = budobj_cr(packName);
  // The term count is the optional FLOW-JA-FACE, one for GWF, the rows that apply, and one for
  // auxiliaries. Without lake-to-lake outlets, mover or auxiliaries that is 0 + 1 + 8 + 0 = 9;
  // with all of them it is 1 + 1 + 10 + 1 = 13.
  budobj->budobj_df(nl,
                    BudgetObjectType::budobj_count_terms(std::span(&fjf, 1)) + 1 +
                        BudgetObjectType::budobj_count_terms(rows) + (*naux > 0 ? 1 : 0),
                    0, 0);
  int idx = budobj->budobj_setup_terms(std::span(&fjf, 1));
  if (m > 0) {
    BudgetTermType& t = budobj->terms.at(0);
    // Each such outlet takes two entries, one seen from either lake. The zero flows set up the
    // lake pairs before any solution exists, in the order the fill uses.
    t.budterm_reset(2 * m);
    for (int k = 1; k <= *noutlets; ++k) {
      if (lakein(k) > 0 && lakeout(k) > 0) {
        t.budterm_update_term(lakein(k), lakeout(k), 0.0);
        t.budterm_update_term(lakeout(k), lakein(k), -0.0);
      }
    }
  }
  adv_setup_gwf_term(budobj->terms.at(static_cast<std::size_t>(idx++)), *this, nl, idxlakeconn, cellid);
  idx = budobj->budobj_setup_terms(rows, idx);
  if (*naux > 0) adv_init_aux_term(budobj->terms.at(static_cast<std::size_t>(idx)), *this, nl);
  if (*iprflow != 0) budobj->budobj_flowtable_df(*iout);
}

// Each call of term() hands out the next term, so every block must take exactly one and the tests
// on m, IMOVER and NAUX must match those of the setup. One skipped block would shift all later
// flows into the wrong terms.
void LakType::lak_fill_budobj() {
  const int nl = *nlakes;
  int idx = 0;
  auto term = [&]() -> BudgetTermType& { return budobj->terms[static_cast<std::size_t>(idx++)]; };
  const int m = lake_to_lake_outlets(*this);
  if (m > 0) {
    BudgetTermType& t = term();
    t.budterm_reset(2 * m);
    for (int k = 1; k <= *noutlets; ++k) {
      if (lakein(k) > 0 && lakeout(k) > 0) {
        double q = simoutrate(k);
        // SIMOUTRATE is negative out of the lake, and what the mover took is added back: -10 with
        // 4 moved leaves -6 for the draining lake and 6 for the receiving one. The 4 is reported
        // under TO-MVR instead.
        if (*imover == 1) q += mover_buffers->pakmvr_get_qtomvr(k);
        t.budterm_update_term(lakein(k), lakeout(k), q);
        t.budterm_update_term(lakeout(k), lakein(k), -q);
      }
    }
  }
  {
    BudgetTermType& t = term();
    t.budterm_reset(*maxbound);
    for (int n = 1; n <= nl; ++n) {
      for (int j = idxlakeconn(n); j < idxlakeconn(n + 1); ++j) {
        // The wetted area of the connection at the present stage and head.
        const int node = cellid(j);
        // A connection without a cell has no head to look up, so the lake's own stage stands in
        // for it and XNEW is not indexed with a node below 1.
        const double head = node >= 1 ? xnew(node) : xnewpak(n);
        const double area[] = {lak_calc_conn_wetted_area(n, j, xnewpak(n), head)};
        t.budterm_update_term(n, node, qleak(j), area);
      }
    }
  }
  // Fills a term with one entry per lake, zeros included. The lake is paired with itself because
  // these flows have no second feature.
  auto per_lake = [&](auto value_of) {
    BudgetTermType& t = term();
    t.budterm_reset(nl);
    for (int n = 1; n <= nl; ++n) t.budterm_update_term(n, n, value_of(n));
  };
  per_lake([this](int n) { return precip(n); });
  per_lake([this](int n) { return evap(n); });
  // The given runoff and inflow of an inactive lake do not reach it.
  per_lake([this](int n) { return iboundpak(n) != 0 ? runoff(n) : 0.0; });
  per_lake([this](int n) { return iboundpak(n) != 0 ? inflow(n) : 0.0; });
  per_lake([this](int n) { return withr(n); });
  // Adding the mover's share leaves only the outflow that really leaves the package by its
  // external outlets, as with the lake-to-lake flows above.
  per_lake([this](int n) { return lak_get_external_outlet(n) + lak_get_external_mover(n); });
  {
    BudgetTermType& t = term();
    t.budterm_reset(nl);
    for (int n = 1; n <= nl; ++n) {
      // QAUXCBC serves as a one-value buffer for the VOLUME auxiliary and is overwritten for each
      // lake. An inactive lake still reports its volume, with a storage flow of 0.
      qauxcbc(1) = lak_calc_volume(n, xnewpak(n));
      t.budterm_update_term(n, n, qsto(n), std::span<const double>(qauxcbc.data(), 1));
    }
  }
  per_lake([this](int n) { return chterm(n); });
  if (*imover == 1) {
    per_lake([this](int n) { return mover_buffers->pakmvr_get_qfrommvr(n); });
    BudgetTermType& t = term();
    t.budterm_reset(*noutlets);
    for (int k = 1; k <= *noutlets; ++k) {
      double q = mover_buffers->pakmvr_get_qtomvr(k);
      // Water handed to the mover leaves the lake, so a positive 4 is entered as -4; a value
      // already negative stays.
      if (q > 0.0) q = -q;
      // There is one entry per outlet, under the lake it drains, so a lake with several outlets
      // appears several times and in outlet order; the setup marks this term as unordered.
      t.budterm_update_term(lakein(k), lakein(k), q);
    }
  }
  if (*naux > 0) {
    BudgetTermType& t = term();
    t.budterm_reset(nl);
    adv_fill_aux_term(t, lauxvar, nl, *naux);
  }
  budobj->budobj_accumulate_terms();
}

void LakType::bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun) {
  const std::string title = ltrim(text) + " PACKAGE (" + rtrim(packName) + ") FLOW RATES";
  // These are the flows as the cells see them, opposite in sign to the QLEAK values of an active
  // lake in the budget object.
  bnd_write_model_flows(simvals, title, text, icbcfl, ibudfl, icbcun, &imap);
}

// ---- stage output ---------------------------------------------------------------------------

void LakType::lak_setup_stage_table() {
  if (*iprhed <= 0) return;
  const std::string title = package_text() + " PACKAGE (" + trim(packName) + ") STAGES FOR EACH CONTROL VOLUME";
  constexpr AdvColumn columns[] = {
      {"STAGE", 12, 1}, {"SURFACE AREA", 12, 1}, {"WETTED AREA", 12, 1}, {"VOLUME", 12, 1}};
  // The columns, and the name column present only with boundnames, must match the order in which
  // bnd_ot_dv adds its values.
  adv_setup_feature_table(stagetab, packName, title, *nlakes, *iout, *inamedbound == 1 ? 20 : 0, columns);
}

void LakType::bnd_ot_dv(int idvsave, int idvprint) {
  if (*istageout != 0 && idvsave != 0 && *istageout > 0) {
    for (int n = 1; n <= *nlakes; ++n) {
      double v = xnewpak(n);
      // The inactive test comes first, so such a lake is written as 1.0e30 whatever its stage.
      // Otherwise a stage at or below the bottom becomes -1.0e30: with LAKEBOT 10, a stage of 10
      // is replaced and 10.01 is kept. XNEWPAK itself is not changed.
      if (iboundpak(n) == 0) {
        v = 1.0e30;
      } else if (v <= lakebot(n)) {
        v = -1.0e30;
      }
      dbuff(n) = v;
    }
    adv_save_feature_values(dbuff, "           STAGE", *nlakes, *istageout);
  }
  if (idvprint != 0 && *iprhed != 0) {
    stagetab->table_set_kstpkper(npkg_kstp(), npkg_kper());
    for (int n = 1; n <= *nlakes; ++n) {
      const double s = xnewpak(n);
      if (*inamedbound == 1) stagetab->table_add_term_str(lakeboundname[static_cast<std::size_t>(n - 1)]);
      stagetab->table_add_term_int(n);
      stagetab->table_add_term_real(s);
      stagetab->table_add_term_real(lak_calc_surface_area(n, s));
      stagetab->table_add_term_real(lak_calc_wetted_area(n, s));
      stagetab->table_add_term_real(lak_calc_volume(n, s));
    }
  }
}

}  // namespace qv
