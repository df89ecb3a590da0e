#include "transport/gwf_gwt_exchange.hpp"

#include <memory>
#include <span>

#include "boundary/bnd.hpp"
#include "boundary/gwf_mvr.hpp"
#include "discretization/dis_base.hpp"
#include "flow/advanced/gwf_uzf.hpp"
#include "flow/gwf_buy.hpp"
#include "flow/gwf_npf.hpp"
#include "flow/gwf_sto.hpp"
#include "model/gwf.hpp"
#include "simulation/lists.hpp"
#include "transport/gwt.hpp"
#include "transport/gwt_fmi.hpp"
#include "utilities/constants.hpp"
#include "utilities/general.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {

std::span<const std::string> names_of(const Array1<std::string>& a) {
  return {a.data(), static_cast<std::size_t>(a.size())};
}

// The model-budget rows of a flow package beyond its first (its own exchange), as the flow
// run's budget file holds them: UZF6's UZF-GWD, UZF-GWD TO-MVR and UZF-GWET; none for others.
std::vector<UzfType::ModelBudgetRow> further_rows(const BndType& p) {
  const auto* uzf = dynamic_cast<const UzfType*>(&p);
  if (!uzf) return {};
  std::vector<UzfType::ModelBudgetRow> rows = uzf->uzf_model_budget_rows();
  rows.erase(rows.begin());
  return rows;
}

}  // namespace

void gwf_gwt_cr(const std::string&, int id, int m1, int m2) {
  GwfGwtExchangeType* exg = exg_add<GwfGwtExchangeType>("GWF-GWT", id);
  exg->gwf_gwt_allocate_scalars();
  *exg->m1id = m1;
  *exg->m2id = m2;
  exg->gwf_gwt_init_package_budgets();
}

void GwfGwtExchangeType::gwf_gwt_allocate_scalars() {
  mem_allocate(m1id, "M1ID", memoryPath);
  mem_allocate(m2id, "M2ID", memoryPath);
  *m1id = 0;
  *m2id = 0;
}

GwfModelType& GwfGwtExchangeType::flow_model() const {
  // Simulation creation gives the exchange a flow model first and a transport model second.
  auto* m = dynamic_cast<GwfModelType*>(model_list().list_get_item(*m1id));
  if (!m) sim_store_error("Programming error: exchange " + rtrim(name) + " has no flow model.", true);
  return *m;
}

GwtModelType& GwfGwtExchangeType::transport_model() const {
  auto* m = dynamic_cast<GwtModelType*>(model_list().list_get_item(*m2id));
  if (!m) sim_store_error("Programming error: exchange " + rtrim(name) + " has no transport model.", true);
  return *m;
}

void GwfGwtExchangeType::gwf_gwt_init_package_budgets(bool further_terms) {
  GwfModelType& gwf = flow_model();
  GwtFmiType& fmi = *transport_model().fmi;
  *fmi.flows_from_file = false;
  fmi.flow_package_list = &gwf.bndlist;
  const int n = gwf.bndlist.list_count();
  // The further terms follow the packages, in the order a flow run's budget file gives them.
  std::vector<std::pair<int, std::string>> further;
  for (int i = 1; further_terms && i <= n; ++i)
    for (const UzfType::ModelBudgetRow& r : further_rows(*bnd_get_from_list(gwf.bndlist, i)))
      further.emplace_back(i, *r.text);
  fmi.fmi_allocate_flow_packages(n + static_cast<int>(further.size()));
  for (int i = 1; i <= n; ++i) {
    const BndType* p = bnd_get_from_list(gwf.bndlist, i);
    const auto k = static_cast<std::size_t>(i - 1);
    fmi.package_budgets[k].pbud_initialize(p->packName);
    fmi.package_names[k] = fixed_len(p->packName, LENPACKAGENAME);
  }
  for (std::size_t e = 0; e < further.size(); ++e) {
    const auto k = static_cast<std::size_t>(n) + e;
    fmi.package_budgets[k].pbud_initialize(fmi.package_names[static_cast<std::size_t>(further[e].first - 1)]);
    fmi.package_names[k] = fmi.package_names[static_cast<std::size_t>(further[e].first - 1)];
    fmi.package_terms[k] = fixed_len(further[e].second, LENPACKAGENAME);
    fmi.term_owner[k] = further[e].first;
    // The package's own entry holds these flows until a transport package follows it.
    fmi.iatp(static_cast<int>(k) + 1) = 1;
  }
}

void GwfGwtExchangeType::exg_df() {
  GwfModelType& gwf = flow_model();
  GwtModelType& gwt = transport_model();
  GwtFmiType& fmi = *gwt.fmi;
  fmi.gwfflowja = gwf.flowja;
  // The flow packages' options are read now: their further model-budget terms are known.
  bool further = false;
  for (int i = 1; i <= gwf.bndlist.list_count(); ++i)
    further = further || !further_rows(*bnd_get_from_list(gwf.bndlist, i)).empty();
  if (further) gwf_gwt_init_package_budgets(true);
  // The flow model sizes its specific discharge in its allocate-and-read phase, which follows.
  if (*gwt.indsp > 0 && gwf.npf) *gwf.npf.get()->icalcspdis = 1;
  for (int i = 1; i <= gwf.bndlist.list_count(); ++i) {
    const BndType* p = bnd_get_from_list(gwf.bndlist, i);
    fmi.package_budgets[static_cast<std::size_t>(i - 1)].pbud_set_aux(*p->naux, names_of(p->auxname));
  }
}

void GwfGwtExchangeType::exg_ar() {
  GwfModelType& gwf = flow_model();
  GwtModelType& gwt = transport_model();
  GwtFmiType& fmi = *gwt.fmi;
  const DisBaseType& fdis = *gwf.dis;
  const DisBaseType& tdis = *gwt.dis;
  if (*tdis.nodes != *fdis.nodes || *tdis.nodesuser != *fdis.nodesuser) {
    // The transport grid is the one that has to copy the flow grid: its file is named.
    const bool named = *tdis.inunit > 0;
    sim_store_error("GWF and GWT Models do not have the same discretization for exchange " + rtrim(name) +
                        ".  GWF Model has " + itoa(*fdis.nodesuser) + " user nodes and " + itoa(*fdis.nodes) +
                        " reduced nodes.  GWT Model has " + itoa(*tdis.nodesuser) + " user nodes and " +
                        itoa(*tdis.nodes) +
                        " reduced nodes.  Ensure discretization packages, including IDOMAIN, are identical.",
                    !named);
    if (named) sim_store_error_unit(*tdis.inunit);
  }
  fmi.gwfhead = gwf.x;
  if (gwf.npf) {
    fmi.gwfsat = gwf.npf.get()->sat;
    fmi.gwfspdis = gwf.npf.get()->spdis;
  }
  if (*gwt.inmst > 0 && *gwf.insto > 0 && gwf.sto) {
    fmi.gwfstrgss = gwf.sto.get()->strgss;
    *fmi.igwfstrgss = 1;
    if (*gwf.sto.get()->iusesy == 1) {
      fmi.gwfstrgsy = gwf.sto.get()->strgsy;
      *fmi.igwfstrgsy = 1;
    }
  }
  if (*gwf.inbuy > 0 && gwf.buy) gwf.buy->buy_set_concentration_pointer(gwt.name, gwt.x, gwt.ibound);
  gwf_gwt_set_package_pointers();
  if (*gwf.inmvr != 0 && gwf.mvr) fmi.mover_budget = gwf.mvr.get()->budget_object.get();
}

void GwfGwtExchangeType::gwf_gwt_set_package_pointers() {
  GwfModelType& gwf = flow_model();
  GwtFmiType& fmi = *transport_model().fmi;
  const int n = gwf.bndlist.list_count();
  std::size_t k = static_cast<std::size_t>(n);
  for (int i = 1; i <= n; ++i) {
    BndType* p = bnd_get_from_list(gwf.bndlist, i);
    fmi.package_budgets[static_cast<std::size_t>(i - 1)].pbud_link(
        p->packName, names_of(p->auxname), p->nbound, *p->naux, p->nodelist, p->hcof, p->rhs, p->auxvar, p->xnew);
    // One rate per UZF cell, the cell's aquifer cell in the package's node list.
    auto* uzf = dynamic_cast<UzfType*>(p);
    for (const UzfType::ModelBudgetRow& r : further_rows(*p)) {
      if (k >= fmi.package_budgets.size() || !uzf) break;
      Array1<double> values;
      values.reset(const_cast<double*>(r.values), *uzf->nodes);
      fmi.package_budgets[k++].pbud_link_rates(p->packName, uzf->nodes, p->nodelist, values, r.sign);
    }
  }
}

void GwfGwtExchangeType::exg_da() {
  mem_deallocate(m1id);
  mem_deallocate(m2id);
}

}  // namespace qv
