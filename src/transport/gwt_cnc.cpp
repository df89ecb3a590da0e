#include "transport/gwt_cnc.hpp"

#include <cmath>
#include <span>

#include "discretization/dis_base.hpp"
#include "output/budget.hpp"
#include "utilities/constants.hpp"
#include "utilities/memory/memory_manager.hpp"
#include "utilities/number_format.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"

namespace qv {

namespace {
const BndLabels kLabels{{"CONCENTRATION"}, {"cnc"}, {"CONCENTRATION"}};
}  // namespace

void cnc_cr(std::unique_ptr<BndType>& packobj, int id, int ibcnum, int inunit, int iout, std::string_view namemodel,
            std::string_view pakname) {
  bnd_make<GwtCncType>(packobj, id, ibcnum, inunit, iout, namemodel, pakname, "CNC", 1, 1, kLabels);
}

long long GwtCncType::bnd_entry_bytes() const {
  return BndType::bnd_entry_bytes() + static_cast<long long>(2 * sizeof(double));
}

void GwtCncType::bnd_allocate_arrays(std::optional<Array1<int>> nodelist_in, std::optional<Array2<double>> auxvar_in) {
  BndType::bnd_allocate_arrays(std::move(nodelist_in), std::move(auxvar_in));
  npkg_add_arrays({{ratecncin, "RATECNCIN", *maxbound}, {ratecncout, "RATECNCOUT", *maxbound}});
}

void GwtCncType::cnc_release_marks() {
  // Unlike the flow model's constant heads (ChdType), which give each cell back the IBOUND it
  // had before it was marked, a released cell becomes active: whether it is dry is set again
  // from the flow at the start of the next step (GwtFmiType), so a saved earlier state would only
  // be stale.
  if (ibound.size() == 0) return;
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n >= 1 && n <= ibound.size()) ibound(n) = *ibcnum;
  }
}

void GwtCncType::bnd_rp() {
  // The marks of the last period were released by the model's pass over every CNC package, so
  // a cell another package held until now may be listed here.
  BndType::bnd_rp();
  int nerr = 0;
  for (int i = 1; i <= *nbound; ++i) {
    const int n = nodelist(i);
    if (n < 1 || n > ibound.size()) continue;
    if (ibound(n) < 0) {
      sim_store_error("Error.  Cell is already a constant concentration: " + cell_id(n));
      ++nerr;
    } else {
      ibound(n) = -*ibcnum;
    }
  }
  if (nerr > 0) parser.parser_store_error_unit();
}

void GwtCncType::bnd_ad() {
  ts_manager->tsmgr_ad();
  tas_manager->tasmgr_ad();
  int nerr = 0;
  for (int i = 1; i <= *nbound; ++i) {
    if (std::abs(bound(1, i)) > DMAXSOLVABLE) {
      sim_store_error("CNC BOUNDARY " + itoa(i) + " CONC (" + fmt_g0(bound(1, i)) +
                      ") IS BEYOND 1E150 IN MAGNITUDE FOR CELL" + cell_id(nodelist(i)));
      ++nerr;
    }
  }
  // Only this package's own errors name its file.
  if (nerr > 0) sim_store_error_unit(*inunit);
  bnd_ad_fixed_value();
  obs->obs_ad();
}

void GwtCncType::bnd_ck() {
  for (int i = 1; i <= *nbound; ++i) {
    if (bound(1, i) < 0.0) {
      sim_store_error("CNC BOUNDARY " + itoa(i) + " CONC (" + fmt_g0(bound(1, i)) + ") IS LESS THAN ZERO FOR CELL" +
                      cell_id(nodelist(i)));
    }
  }
  if (sim_count_errors() > 0) parser.parser_store_error_unit();
}

void GwtCncType::bnd_fc(const Array1<double>&, const Array1<int>&, const Array1<int>&, const Array1<double>&) {}

void GwtCncType::bnd_cq(const Array1<double>&, const Array1<double>& flowja_model) {
  bnd_cq_fixed_value(flowja_model, ratecncin, ratecncout);
}

void GwtCncType::bnd_bd(BudgetType& model_budget) {
  const auto nb = static_cast<std::size_t>(*nbound);
  double ratin = 0.0, ratout = 0.0, dummy = 0.0;
  budget_sum_in_out(std::span<const double>(ratecncin.data(), nb), ratin, dummy);
  budget_sum_in_out(std::span<const double>(ratecncout.data(), nb), ratout, dummy);
  model_budget.budget_add_single(ratin, ratout, npkg_delt(), text, std::nullopt, packName);
}

}  // namespace qv
