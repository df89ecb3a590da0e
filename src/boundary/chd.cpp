#include "boundary/chd.hpp"

#include "discretization/dis_base.hpp"
#include "output/budget.hpp"
#include "simulation/tdis.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {
// Value headings of the list label, observation types, time-series columns.
const BndLabels kLabels{{"HEAD"}, {"chd"}, {"HEAD"}};
}  // namespace

void chd_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<ChdType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "CHD", 1, 1, kLabels);
}

void ChdType::bnd_allocate_arrays(std::optional<Array1<int>> nodelist_in, std::optional<Array2<double>> auxvar_in) {
  BndType::bnd_allocate_arrays(nodelist_in, auxvar_in);
  npkg_add_arrays({{ratechdin, "RATECHDIN", *maxbound}, {ratechdout, "RATECHDOUT", *maxbound}});
  ibound_before_.assign(static_cast<std::size_t>(*maxbound), 0);
}

long long ChdType::bnd_entry_bytes() const {
  return BndType::bnd_entry_bytes() + static_cast<long long>(2 * sizeof(double) + sizeof(int));
}

void ChdType::bnd_rp() {
  // The cells of the last list get back the state they had before they were marked, so a cell
  // that was inactive or dry stays so when it leaves the list. The transport model's constant
  // concentrations (GwtCncType) hold cells the same way but release them differently: there a
  // released cell simply becomes active, because the flow-model interface sets every cell's
  // dry or wet state again at the start of each step, while in the flow model an inactive or
  // dry cell's IBOUND is state no later phase rebuilds, so it must be kept here. Each package
  // releases its own cells as it reads, in the flow model's package order (the transport model
  // releases every CNC package before any reads), so a cell that passes from one constant-head
  // package to another between two periods is accepted only when the one it leaves reads first.
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n >= 1 && ibound(n) == -*ibcnum) ibound(n) = ibound_before_[static_cast<std::size_t>(i - 1)];
  }
  BndType::bnd_rp();
  bool marked_twice = false;
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n < 1) continue;
    if (ibound(n) < 0) {
      sim_store_error("Cell is already a constant head (" + cell_id(n) + ").");
      marked_twice = true;
    } else {
      ibound_before_[static_cast<std::size_t>(i - 1)] = ibound(n);
      ibound(n) = -*ibcnum;
    }
  }
  if (marked_twice) parser.parser_store_error_unit();
}

void ChdType::bnd_ad() {
  ts_manager->tsmgr_ad();
  bnd_ad_fixed_value();
  obs->obs_ad();
}

void ChdType::bnd_ck() {
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n < 1) continue;
    const double bt = dis->bot(n);
    if (bt > bound(1, i) && bnd_convertible(n)) {
      std::string cellid;
      dis->noder_to_string(n, cellid);
      sim_store_error("CHD BOUNDARY " + itoa(i) + " HEAD (" + fmt_g0(bound(1, i)) + ") IS LESS THAN CELL BOTTOM (" +
                      fmt_g0(bt) + ")" + " FOR CELL " + rtrim(cellid));
    }
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

void ChdType::bnd_fc(const Array1<double>&, const Array1<int>&, const Array1<int>&, const Array1<double>&) {}

void ChdType::bnd_cq(const Array1<double>&, const Array1<double>& flowja_model) {
  bnd_cq_fixed_value(flowja_model, ratechdin, ratechdout);
}

void ChdType::bnd_bd(BudgetType& model_budget) {
  double ratin = 0.0, ratout = 0.0;
  for (int i = 1; i <= *nbound; ++i) {
    ratin += ratechdin(i);
    ratout += ratechdout(i);
  }
  model_budget.budget_add_single(ratin, ratout, *tdis().DELT, text, std::nullopt, packName);
}

}  // namespace qv
