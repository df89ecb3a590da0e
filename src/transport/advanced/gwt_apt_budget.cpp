// The transport base's flows: the cell exchange, the package budget object, its tables and
// its binary output.
#include <algorithm>
#include <cmath>
#include <utility>

#include "discretization/dis_base.hpp"
#include "simulation/sim_control.hpp"
#include "timeseries/time_series_manager.hpp"
#include "transport/advanced/gwt_apt.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/constants.hpp"
#include "utilities/file_units.hpp"
#include "utilities/input_output.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/sparse.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

// Turns solved feature concentrations into solute flows and reports them. bnd_cq drives the work:
// it refreshes the terms, computes the cell exchange and storage rates, hands concentrations to
// the flow package and then fills the budget object, which the bnd_ot_ methods save or print.
// Budget terms are addressed by position, so apt_setup_budobj and apt_fill_budobj must keep the
// same order: feature connections, GWF, the variant's terms, storage, mover terms, constant,
// auxiliary.
void GwtAptType::apt_copy2flowp() {
  if (*iauxfpconc == 0 || flowpackage == nullptr) return;
  const BudgetTermType& gwf = flow_term(*idxbudgwf);
  // Auxiliary values are held per GWF entry, not per feature: if entries 3 and 4 both name feature
  // 2, both receive xnewpak(2).
  for (int j = 1; j <= gwf.budterm_get_nlist(); ++j)
    flowpackage->auxvar(*iauxfpconc, j) = xnewpak(gwf.budterm_get_id1(j));
}

// Saving needs both the caller's flag and a budget unit. Printing needs iprflow as well, because
// apt_setup_budobj defines the flow table only under that option.
void GwtAptType::bnd_ot_package_flows(int icbcfl, int ibudfl) {
  if (icbcfl != 0 && *ibudgetout > 0)
    budobj->budobj_save_flows(dis, *ibudgetout, npkg_kstp(), npkg_kper(), npkg_delt(), npkg_pertim(), npkg_totim(),
                              *iout);
  if (ibudfl != 0 && *iprflow != 0) budobj->budobj_write_flowtable(dis, npkg_kstp(), npkg_kper());
}

void GwtAptType::bnd_ot_dv(int idvsave, int idvprint) {
  if (idvsave != 0 && *iconcout > 0) {
    // Inactive features go to the file as 1.0e30, through dbuff so that the concentrations in
    // xnewpak stay as they are.
    for (int n = 1; n <= *ncv; ++n) dbuff(n) = iboundfeat(n) == 0 ? 1.0e30 : xnewpak(n);
    io_write_binary_array(std::span<const double>(dbuff.data(), static_cast<std::size_t>(dbuff.size())),
                          "   CONCENTRATION", npkg_kstp(), npkg_kper(), npkg_pertim(), npkg_totim(), *ncv, 1, 1,
                          *iconcout);
  }
  // The table shows the value held, also for an inactive feature.
  if (idvprint != 0 && *iprconc != 0 && conctab) {
    conctab->table_set_kstpkper(npkg_kstp(), npkg_kper());
    for (int n = 1; n <= *ncv; ++n) {
      // Values must be added in the column order set by apt_setup_tableobj: the name when
      // boundnames are on, then number, then concentration.
      if (*inamedbound == 1) conctab->table_add_term_str(featurename(n));
      conctab->table_add_term_int(n);
      conctab->table_add_term_real(xnewpak(n));
    }
  }
}

void GwtAptType::bnd_ot_bdsummary(int kstp, int kper, int iout_model) {
  budobj->budobj_write_budtable(kstp, kper, iout_model);
}

void GwtAptType::bnd_cq(const Array1<double>& x, const Array1<double>& flowja_model) {
  apt_cfupdate_terms();
  BndType::bnd_cq(x, flowja_model, 1);
  int n1 = 0, n2 = 0;
  for (int n = 1; n <= *ncv; ++n) {
    double rate = 0.0;
    // Only active features (iboundfeat above 0) get a storage rate; constant (-1) and inactive (0)
    // ones keep zero. apt_fill_budobj reads qsto, so this loop has to run before it.
    if (iboundfeat(n) > 0) apt_stor_term(n, n1, n2, &rate, nullptr, nullptr);
    qsto(n) = rate;
  }
  apt_copy2flowp();
  apt_fill_budobj(x);
}

void GwtAptType::apt_setup_budobj() {
  const int nfjf = flow_nlist(*idxbudfjf);
  const int nc = *ncv;
  auto own = [&](std::string_view text, int maxlist) { return budterm_row(text, name_model, packName, maxlist); };
  // FLOW-JA-FACE (when features connect) and GWF, then the variant's terms, then the rest.
  const BudgetTermRow head[] = {
      own("FLOW-JA-FACE", nfjf).only_if(nfjf > 0),
      own("GWF", *maxbound).to_cells(name_model),
  };
  BudgetTermRow aux = own("AUXILIARY", nc).only_if(*naux > 0);
  for (int i = 1; i <= *naux; ++i) aux.aux.push_back(auxname(i));
  aux.aux_from_input = true;
  const BudgetTermRow tail[] = {
      own("STORAGE", nc).with_aux({"MASS"}),
      own("TO-MVR", *idxbudtmvr != 0 ? flow_term(*idxbudtmvr).capacity : 0).only_if(*idxbudtmvr != 0),
      own("FROM-MVR", nc).only_if(*idxbudfmvr != 0),
      own("CONSTANT", nc),
      aux,
  };
  budobj = budobj_cr(packName);
  budobj->budobj_df(
      nc, BudgetObjectType::budobj_count_terms(head) + pak_get_nbudterms() + BudgetObjectType::budobj_count_terms(tail),
      0, 0, "M");
  // p comes back as the one-based position of the last head term, which is GWF: 2 with feature
  // connections, 1 without.
  int p = budobj->budobj_setup_terms(head);
  if (nfjf > 0) {
    BudgetTermType& t = budobj->terms.at(0);
    const BudgetTermType& f = flow_term(*idxbudfjf);
    t.budterm_reset(nfjf);
    for (int i = 1; i <= nfjf; ++i) t.budterm_update_term(f.budterm_get_id1(i), f.budterm_get_id2(i), 0.0);
  }
  {
    BudgetTermType& t = budobj->terms.at(static_cast<std::size_t>(p - 1));
    const BudgetTermType& g = flow_term(*idxbudgwf);
    t.budterm_reset(g.budterm_get_nlist());
    for (int i = 1; i <= g.budterm_get_nlist(); ++i)
      t.budterm_update_term(g.budterm_get_id1(i), g.budterm_get_id2(i), 0.0);
  }
  // The variant has to leave p at its own last term, since the tail is set up from there.
  pak_setup_budobj(p);
  budobj->budobj_setup_terms(tail, p);
  if (*iprflow != 0) budobj->budobj_flowtable_df(*iout);
}

void GwtAptType::apt_fill_budobj(const Array1<double>& x) {
  double ccratin = 0.0, ccratout = 0.0;
  for (int n = 1; n <= *ncv; ++n) ccterm(n) = 0.0;
  int p = 0;
  auto term = [&]() -> BudgetTermType& { return budobj->terms[static_cast<std::size_t>(p - 1)]; };
  int n1 = 0, n2 = 0;
  double q = 0.0;
  const int nfjf = flow_nlist(*idxbudfjf);
  if (nfjf > 0) {
    ++p;
    term().budterm_reset(nfjf);
    for (int i = 1; i <= nfjf; ++i) {
      apt_fjf_term(i, n1, n2, &q, nullptr, nullptr);
      term().budterm_update_term(n1, n2, q);
      apt_accumulate_ccterm(n1, q, ccratin, ccratout);
    }
  }
  ++p;
  const BudgetTermType& g = flow_term(*idxbudgwf);
  term().budterm_reset(g.budterm_get_nlist());
  for (int j = 1; j <= g.budterm_get_nlist(); ++j) {
    const int f = g.budterm_get_id1(j), c = g.budterm_get_id2(j);
    // The cell's rate is hcof * x - rhs, and the feature sees the opposite sign. With hcof = -2, x
    // = 5 and rhs = -30 the cell gains 20, so q is -20.
    q = iboundfeat(f) == 0 ? 0.0 : -(hcof(j) * x(c) - rhs(j));
    term().budterm_update_term(f, c, q);
    apt_accumulate_ccterm(f, q, ccratin, ccratout);
  }
  pak_fill_budobj(p, x, ccratin, ccratout);
  apt_warn_unread_terms();
  ++p;
  term().budterm_reset(*ncv);
  for (int n = 1; n <= *ncv; ++n) {
    double v1 = 0.0, v0 = 0.0;
    apt_get_volumes(n, v1, v0, npkg_delt());
    // MASS pairs the volume v1 with the new concentration: 4 times 2.5 gives 10. It travels as an
    // auxiliary value beside the storage rate.
    const double mass[1] = {v1 * xnewpak(n)};
    term().budterm_update_term(n, n, qsto(n), mass);
    apt_accumulate_ccterm(n, qsto(n), ccratin, ccratout);
  }
  if (*idxbudtmvr != 0) {
    ++p;
    const int m = flow_nlist(*idxbudtmvr);
    term().budterm_reset(m);
    for (int i = 1; i <= m; ++i) {
      apt_tmvr_term(i, n1, n2, &q, nullptr, nullptr);
      term().budterm_update_term(n1, n2, q);
      apt_accumulate_ccterm(n1, q, ccratin, ccratout);
    }
  }
  if (*idxbudfmvr != 0) {
    ++p;
    term().budterm_reset(*ncv);
    for (int n = 1; n <= *ncv; ++n) {
      term().budterm_update_term(n, n, qmfrommvr(n));
      apt_accumulate_ccterm(n, qmfrommvr(n), ccratin, ccratout);
    }
  }
  // CONSTANT follows the flowing terms because ccterm is complete only once their rates have been
  // accumulated.
  ++p;
  term().budterm_reset(*ncv);
  for (int n = 1; n <= *ncv; ++n) term().budterm_update_term(n, n, ccterm(n));
  if (*naux > 0) {
    ++p;
    term().budterm_reset(*ncv);
    std::vector<double> a(static_cast<std::size_t>(*naux));
    for (int n = 1; n <= *ncv; ++n) {
      for (int i = 1; i <= *naux; ++i) a[static_cast<std::size_t>(i - 1)] = lauxvar(i, n);
      // Auxiliary rows carry a flow of zero, so they pass values along without changing the
      // totals.
      term().budterm_update_term(n, n, 0.0, a);
    }
  }
  budobj->budobj_accumulate_terms();
}

}  // namespace qv
