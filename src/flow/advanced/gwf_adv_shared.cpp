/*
 * Does the observation, budget, table and input work that advanced packages have in common, with
 * what differs between them passed in as callbacks, tables or labels. Budget terms are defined
 * first and given their entries afterwards. Saving and printing take the step and times from
 * static functions of NumericalPackageType, so those must be current when output is written. Input
 * faults are stored as errors and control returns to the caller.
 */
#include "flow/advanced/gwf_adv_shared.hpp"

#include "boundary/bnd.hpp"
#include "simulation/numerical_package.hpp"
#include "timeseries/time_series_manager.hpp"
#include "utilities/binary_records.hpp"
#include "utilities/sim_messages.hpp"
#include "utilities/strings.hpp"
#include "utilities/unit_table.hpp"

namespace qv {

void adv_store_obs_types(ObsType& obs, std::span<const AdvObsType> types, const ObsIdReader& process_id) {
  for (const AdvObsType& t : types) {
    int indx = 0;
    // The call hands back through indx the entry it registered, which is where the ID reader is
    // then attached.
    obs.store_obs_type(t.name, t.cumulative, indx);
    obs.obs_data(indx).process_id = process_id;
  }
}

void adv_check_obs_indices(const ObserveType& o, int limit, const std::function<std::string(int)>& out_of_range) {
  for (int k = 1; k <= o.index_count; ++k) {
    const int j = o.index_list[static_cast<std::size_t>(k - 1)];
    if (j < 1 || j > limit) sim_store_error(out_of_range(j));
  }
}

void adv_store_obs_values(ObsType& obs, const AdvObsValue& value_of, bool nodata_without_index) {
  obs.obs_reset_output_lines();
  for (int i = 1; i <= obs.npakobs; ++i) {
    ObserveType* o = obs.obs_get_item(i);
    // Trimmed so that value_of can compare the type with plain names, free of padding.
    const std::string type = trim(o->type_id);
    // The loop below does not run for such an observation, so this no-data value is the only one
    // it stores.
    if (nodata_without_index && o->index_count == 0) obs.obs_store_value(*o, 3.0e30);
    for (int k = 1; k <= o->index_count; ++k) {
      obs.obs_store_value(*o, value_of(*o, type, o->index_list[static_cast<std::size_t>(k - 1)]));
    }
  }
}

void adv_ot_package_flows(BudgetObjectType& budobj, DisBaseType* dis, int ibudgetout, int iout, bool save, bool print,
                          std::span<const std::string> cellids) {
  using P = NumericalPackageType;
  if (save && ibudgetout > 0) {
    budobj.budobj_save_flows(dis, ibudgetout, P::npkg_kstp(), P::npkg_kper(), P::npkg_delt(), P::npkg_pertim(),
                             P::npkg_totim(), iout);
  }
  if (print) budobj.budobj_write_flowtable(dis, P::npkg_kstp(), P::npkg_kper(), cellids);
}

void adv_setup_gwf_term(BudgetTermType& term, const BndType& pkg, int nfeatures, const Array1<int>& ia,
                        const Array1<int>& cells) {
  const std::string& mdl = pkg.name_model;
  BudgetObjectType::budobj_setup_term(
      term, budterm_row("GWF", mdl, pkg.packName, *pkg.maxbound).to_cells(mdl).with_aux({"FLOW-AREA"}));
  term.budterm_reset(*pkg.maxbound);
  for (int n = 1; n <= nfeatures; ++n) {
    // With ia = 1, 3, 4, feature 1 owns connections 1 and 2 and feature 2 owns connection 3; ia
    // therefore needs nfeatures + 1 entries. Flow and area are zero here, as this pass only
    // settles which feature and cell each entry joins.
    for (int j = ia(n); j < ia(n + 1); ++j) {
      const double a[] = {0.0};
      term.budterm_update_term(n, cells(j), 0.0, a);
    }
  }
}

void adv_init_aux_term(BudgetTermType& term, const BndType& pkg, int maxlist) {
  BudgetTermRow row = budterm_row("AUXILIARY", pkg.name_model, pkg.packName, maxlist);
  row.aux.assign(pkg.auxname.begin(), pkg.auxname.end());
  row.aux_from_input = true;
  BudgetObjectType::budobj_setup_term(term, row);
}

void adv_fill_aux_term(BudgetTermType& term, const Array2<double>& auxvar, int n, int naux) {
  // The span takes naux values starting at auxvar(1, i), which relies on the first index running
  // fastest in memory. The flow is zero because the term carries auxiliary values alone.
  for (int i = 1; i <= n; ++i)
    term.budterm_update_term(i, i, 0.0, std::span<const double>(&auxvar(1, i), static_cast<std::size_t>(naux)));
}

void adv_setup_feature_table(std::unique_ptr<TableType>& table, std::string_view pakname, const std::string& title,
                             int nfeatures, int iout, int name_width, std::span<const AdvColumn> columns) {
  // The count must match the columns initialized below: a name column, the number and 4 value
  // columns make 6.
  const int ncol = (name_width > 0 ? 1 : 0) + 1 + static_cast<int>(columns.size());
  table_cr(table, pakname, title);
  table->table_df(nfeatures, ncol, iout, true);
  if (name_width > 0) table->table_initialize_column("NAME", name_width, 0);
  table->table_initialize_column("NUMBER", 10, 1);
  for (const AdvColumn& c : columns) table->table_initialize_column(c.heading, c.width, c.alignment);
}

void adv_save_feature_values(const Array1<double>& values, std::string_view text, int nfeatures, int unit) {
  using P = NumericalPackageType;
  // The record is described as nfeatures by 1 by 1 while the data is the whole of values, so the
  // two lengths have to agree.
  io_write_binary_array(std::span<const double>(values.data(), static_cast<std::size_t>(values.size())), text,
                        P::npkg_kstp(), P::npkg_kper(), P::npkg_pertim(), P::npkg_totim(), nfeatures, 1, 1, unit);
}

bool adv_open_data_block(BndType& pkg, std::string_view name, const std::string& heading, const std::string& missing) {
  if (!pkg.parser.parser_open_block(name, true, true)) {
    // The error is only stored, so on false the caller must not read on as if the block were open.
    pkg.parser.parser_store_missing_block(missing);
    return false;
  }
  unit_write(*pkg.iout, "");
  unit_write(*pkg.iout, " PROCESSING " + heading);
  return true;
}

void adv_read_counts(BndType& pkg, std::span<const CountOption> counts, const std::string& heading,
                     const std::function<std::string(const std::string&)>& unknown) {
  std::string keyword;
  while (pkg.parser.parser_next_keyword(keyword)) {
    if (!pkg.parser.parser_count_keyword(keyword, counts, *pkg.iout)) {
      // The loop continues after an unknown keyword, so one pass reports them all.
      sim_store_error(unknown(keyword));
      pkg.parser.parser_store_keywords_note(keywords_of(counts));
    }
  }
  unit_write(*pkg.iout, " END OF " + heading);
}

// When the word names a time series, elem goes on following it, so it must point at storage that
// outlives this read.
void adv_read_row_value(BndType& pkg, double* elem, int row, int col, std::string_view kind, std::string_view var) {
  const std::string word = pkg.parser.parser_get_value_word();
  read_value_or_time_series_adv(word, row, col, elem, pkg.packName, kind, pkg.ts_manager.get(), *pkg.iprpak, var);
}

}  // namespace qv
