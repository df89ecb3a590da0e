// The multi-aquifer well package after a solved step: the flows of every connection and well,
// the well budget object, the well-head record and table, and the rate-reduction file.
#include <algorithm>
#include <cmath>

#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_adv_shared.hpp"
#include "flow/advanced/gwf_maw.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/number_format.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// ---- flows ----------------------------------------------------------------------------------

void MawType::bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) {
  // This comes first because the base flow calculation and both loops below work from terms such
  // as hcof, rhs, ratesim and fwcondsim, which have to belong to the heads just solved.
  maw_update_well_terms();
  BndType::bnd_cq(x, flowja_model, 1);
  const double delt = npkg_delt();
  const bool fw = *iflowingwells > 0;
  for (int n = 1; n <= *nmawwells; ++n) {
    qout(n) = 0.0;
    qsto(n) = 0.0;
    if (fw) qfw(n) = 0.0;
    // An inactive well leaves here with its flows already zeroed, while xsto keeps the level it
    // had before.
    if (well_ibound(n) == 0) continue;
    xsto(n) = head(n);
    // qout gathers only outflow, as a negative number. maw_fill_budobj later divides by it to
    // split water sent to the mover, so an injection rate must stay out of it.
    if (ratesim(n) < 0.0) qout(n) = ratesim(n);
    if (fw && fwconds(n) > 0.0) {
      qfw(n) = fwcondsim(n) * (fwelev(n) - head(n));
      qout(n) += qfw(n);
      // While the well is discharging at the surface, its stored level is held at fwelev instead
      // of the solved head.
      if (fwcondsim(n) > 0.0) xsto(n) = fwelev(n);
    }
    // Negative while the level rises, since storage then takes water from the well: a rise of 2
    // over an area of 0.5 in a step of 10 gives -0.1.
    if (*imawiss != 1) qsto(n) = (xsto(n) - xoldsto(n)) * area(n) / (-delt);
  }
  for (int n = 1; n <= *nmawwells; ++n) {
    qconst(n) = 0.0;
    for (int ibnd = iaconn(n); ibnd < iaconn(n + 1); ++ibnd) {
      const int node = nodelist(ibnd);
      // A connection to a constant-head cell still carries water: the well's own balance takes
      // it from the connection's terms, while the model budget leaves it to the constant head.
      if (well_ibound(n) != 0 && node >= 1 && ibound(node) < 0) {
        qleak(ibnd) = -(hcof(ibnd) * x(node) - rhs(ibnd));
      } else {
        // simvals is positive into the aquifer and qleak positive into the well, hence the change
        // of sign.
        qleak(ibnd) = -simvals(ibnd);
      }
      if (well_ibound(n) < 0) {
        qconst(n) -= qleak(ibnd);
        // At a constant-head well, water arriving from a connection leaves through the constant
        // head, so it counts as outflow that the mover can draw on.
        if (-qleak(ibnd) < 0.0) qout(n) -= qleak(ibnd);
      }
    }
    // The constant head supplies whatever closes the well's balance. With 3 entering through the
    // connections, a rate of -5 and no storage, qconst is -3 + 5 = 2.
    if (well_ibound(n) < 0) {
      qconst(n) -= ratesim(n);
      if (fw) qconst(n) -= qfw(n);
      if (*imawiss != 1) qconst(n) -= qsto(n);
    }
  }
  maw_fill_budobj();
}

// ---- budget object --------------------------------------------------------------------------

void MawType::maw_setup_budobj() {
  const bool fw = *iflowingwells > 0;
  const bool mvr = *imover == 1;
  const int nw = *nmawwells;
  auto own = [&](std::string_view text) { return budterm_row(text, name_model, packName, nw); };
  // The terms between GWF (first) and AUXILIARY (last).
  const BudgetTermRow rows[] = {
      own("RATE"),
      own("FW-RATE").only_if(fw),
      own("STORAGE").with_aux({"VOLUME"}),
      own("CONSTANT"),
      own("FROM-MVR").only_if(mvr),
      own("RATE-TO-MVR").only_if(mvr),
      own("CONSTANT-TO-MVR").only_if(mvr),
      own("FW-RATE-TO-MVR").only_if(mvr && fw),
  };
  budobj = budobj_cr(packName);
  budobj->budobj_df(nw, 1 + BudgetObjectType::budobj_count_terms(rows) + (*naux > 0 ? 1 : 0), 0, 0);
  adv_setup_gwf_term(budobj->terms.at(0), *this, nw, iaconn, gwfnodes);
  // The aquifer term sits at position 0, so these rows start at 1, and the returned position is
  // where the auxiliary term goes.
  const int next = budobj->budobj_setup_terms(rows, 1);
  if (*naux > 0) adv_init_aux_term(budobj->terms.at(static_cast<std::size_t>(next)), *this, *maxbound);
  if (*iprflow != 0) budobj->budobj_flowtable_df(*iout);
}

// Terms are filled purely by position, so the sequence of blocks here, with the same conditions on
// fw and mvr, must match the rows in maw_setup_budobj. A term added to one and not the other
// shifts all the later values into the wrong terms.
void MawType::maw_fill_budobj() {
  const int nw = *nmawwells;
  const bool fw = *iflowingwells > 0;
  const bool mvr = *imover == 1;
  int idx = 0;
  auto term = [&]() -> BudgetTermType& { return budobj->terms[static_cast<std::size_t>(idx++)]; };
  auto qtomvr = [&](int n) { return mvr ? mover_buffers->pakmvr_get_qtomvr(n) : 0.0; };
  // The fraction of the well's outflow owed to one component. With ratesim -80 and qfw -20, qout
  // is -100 and the fractions are 0.8 and 0.2.
  auto share = [&](int n, double part) { return qout(n) < 0.0 ? part / qout(n) : 1.0; };
  {
    BudgetTermType& t = term();
    t.budterm_reset(*maxbound);
    for (int n = 1; n <= nw; ++n) {
      for (int j = 1; j <= ngwfnodes(n); ++j) {
        const int ibnd = maw_get_conn_index(n, j);
        const int node = gwfnodes(ibnd);
        // The auxiliary value is the wetted side area of the screen: circumference times screen
        // length times saturation.
        const double a[] = {6.283185307179586 * maw_calc_conn_saturation(n, j, node) * (topscrn(ibnd) - botscrn(ibnd)) *
                            radius(n)};
        t.budterm_update_term(n, node, qleak(ibnd), a);
      }
    }
  }
  auto per_well = [&](auto value_of) {
    BudgetTermType& t = term();
    t.budterm_reset(nw);
    for (int n = 1; n <= nw; ++n) t.budterm_update_term(n, n, value_of(n));
  };
  per_well([&](int n) {
    double q = ratesim(n);
    // Water handed to the mover is taken out of the rate here and reported in its own term below.
    // For a rate of -80 out of -100 with 50 moved, this leaves -80 + 0.8 * 50 = -40, and
    // RATE-TO-MVR shows the other -40.
    if (mvr && q < 0.0) q += share(n, ratesim(n)) * qtomvr(n);
    return q;
  });
  if (fw) {
    per_well([&](int n) {
      double q = qfw(n);
      if (mvr) q += share(n, qfw(n)) * qtomvr(n);
      return q;
    });
  }
  {
    BudgetTermType& t = term();
    t.budterm_reset(nw);
    for (int n = 1; n <= nw; ++n) {
      const double q = *imawissopt == 1 ? 0.0 : qsto(n);
      // The stored volume is clipped at zero for a level below the well bottom, and is written
      // even when the storage rate is zeroed.
      qauxcbc(1) = std::max(0.0, xsto(n) - bot(n)) * area(n);
      t.budterm_update_term(n, n, q, std::span<const double>(qauxcbc.data(), 1));
    }
  }
  per_well([&](int n) {
    double q = qconst(n);
    if (mvr && q < 0.0) q += share(n, qconst(n)) * qtomvr(n);
    return q;
  });
  if (mvr) {
    per_well([&](int n) { return well_ibound(n) != 0 ? mover_buffers->pakmvr_get_qfrommvr(n) : 0.0; });
    per_well([&](int n) {
      double q = qtomvr(n);
      if (q > 0.0) q = ratesim(n) < 0.0 ? -q * ratesim(n) / qout(n) : 0.0;
      return q;
    });
    per_well([&](int n) {
      double q = qtomvr(n);
      if (q > 0.0) q = qconst(n) < 0.0 ? -q * qconst(n) / qout(n) : 0.0;
      return q;
    });
    if (fw) {
      per_well([&](int n) {
        double q = qtomvr(n);
        if (q > 0.0) q = -q * share(n, qfw(n));
        return q;
      });
    }
  }
  if (*naux > 0) {
    BudgetTermType& t = term();
    t.budterm_reset(nw);
    for (int n = 1; n <= nw; ++n) {
      std::vector<double> a(static_cast<std::size_t>(*naux), 0.0);
      if (ngwfnodes(n) > 0) {
        // Auxiliary values are held per connection, so the well's first connection speaks for the
        // well.
        for (int k = 1; k <= *naux; ++k) a[static_cast<std::size_t>(k - 1)] = auxvar(k, iaconn(n));
      }
      t.budterm_update_term(n, n, 0.0, a);
    }
  }
  budobj->budobj_accumulate_terms();
}

// ---- output ---------------------------------------------------------------------------------

void MawType::bnd_ot_model_flows(int icbcfl, int ibudfl, int icbcun) {
  const std::string title = trim(text) + " PACKAGE (" + rtrim(packName) + ") FLOW RATES";
  // Passing imap lets the flows, which are listed by connection, be labelled with their well
  // number.
  bnd_write_model_flows(simvals, title, text, icbcfl, ibudfl, icbcun, &imap);
}

void MawType::maw_setup_head_table() {
  // bnd_ot_dv uses head_table only when iprhed is set, so both tests must agree or it would follow
  // a null pointer.
  if (*iprhed <= 0) return;
  const std::string title = package_text() + " PACKAGE (" + trim(packName) + ") HEADS FOR EACH CONTROL VOLUME";
  constexpr AdvColumn columns[] = {{"HEAD", 12, 1}};
  adv_setup_feature_table(head_table, packName, title, *nmawwells, *iout, *inamedbound != 0 ? 20 : 0, columns);
}

// The binary record marks wells without a usable head: 1e30 for an inactive well and -1e30 for a
// head at or below the well bottom. The printed table shows the solved head unchanged.
void MawType::bnd_ot_dv(int idvsave, int idvprint) {
  if (*iheadout != 0 && idvsave != 0) {
    for (int n = 1; n <= *nmawwells; ++n) {
      double v = head(n);
      if (well_ibound(n) == 0) {
        v = 1.0e30;
      } else if (head(n) - bot(n) <= 0.0) {
        v = -1.0e30;
      }
      dbuff(n) = v;
    }
    adv_save_feature_values(dbuff, "            HEAD", *nmawwells, *iheadout);
  }
  if (idvprint != 0 && *iprhed != 0) {
    head_table->table_set_kstpkper(npkg_kstp(), npkg_kper());
    for (int n = 1; n <= *nmawwells; ++n) {
      if (*inamedbound != 0) head_table->table_add_term_str(cmawname[static_cast<std::size_t>(n - 1)]);
      head_table->table_add_term_int(n);
      head_table->table_add_term_real(head(n));
    }
  }
}

void MawType::maw_write_redflow_csv() {
  if (*ioutredflowcsv == 0) return;
  for (int n = 1; n <= *nmawwells; ++n) {
    if (status[static_cast<std::size_t>(n - 1)] != "ACTIVE") continue;
    const double d = rate(n) - ratesim(n);
    // Differences this small are treated as no reduction. A requested -100 cut to -60 gives -40 in
    // the last column.
    if (std::abs(d) <= 1.0e-9) continue;
    unit_write(*ioutredflowcsv, fmt_g0(npkg_totim()) + "," + itoa(npkg_kper()) + "," + itoa(npkg_kstp()) + "," +
                                    itoa(n) + "," + fmt_g0(rate(n)) + "," + fmt_g0(ratesim(n)) + "," + fmt_g0(d));
  }
}

}  // namespace qv
