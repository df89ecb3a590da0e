#pragma once
// What the lake, well, stream and unsaturated-zone packages do alike: observation types
// registered from one table and the values of a step stored index by index; the package's own
// budget object (its GWF and AUXILIARY terms, saved and printed) and feature table and binary
// records; its input (required data blocks and a row's values); the lists of its arrays of one
// length; and the release of its output objects. Each package keeps what is its own: the value of an observation type,
// the terms only it has, the meaning of its keywords.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "output/budget_object.hpp"
#include "output/budget_term.hpp"
#include "output/obs.hpp"
#include "output/observe.hpp"
#include "simulation/numerical_package.hpp"
#include "utilities/block_parser.hpp"
#include "utilities/memory/array_views.hpp"
#include "utilities/table.hpp"

namespace qv {

class BndType;
class DisBaseType;

// Arrays of nrow values each, starting at 0: the views with their names, in the order given,
// for npkg_add_arrays.
template <class T>
PackageArrays adv_arrays(int nrow, std::span<const std::pair<Array1<T>*, const char*>> arrays) {
  PackageArrays r;
  r.reserve(arrays.size());
  for (const auto& [a, name] : arrays) r.emplace_back(*a, name, nrow);
  return r;
}

// One observation type of a package: its name and whether values stored within a step add up.
struct AdvObsType {
  const char* name;
  bool cumulative;
};

// Registers every type of the table, each read by the package's ID reader.
void adv_store_obs_types(ObsType& obs, std::span<const AdvObsType> types, const ObsIdReader& process_id);

// The value of an observation (with its upper-case type) at the package's index j.
using AdvObsValue = std::function<double(const ObserveType& o, const std::string& type, int j)>;

// Stores out_of_range(j) as an error for each index j of the observation outside 1..limit.
void adv_check_obs_indices(const ObserveType& o, int limit, const std::function<std::string(int)>& out_of_range);

// The values of a step: the output lines reset, then each index of each observation stores
// value_of(o, type, j) in turn. An observation without an index stores the no-data value when
// nodata_without_index is set and nothing otherwise.
void adv_store_obs_values(ObsType& obs, const AdvObsValue& value_of, bool nodata_without_index);

// The package's own flows of a step: saved to the budget file ibudgetout (when there is one
// and the model saves budgets this step), then printed as a flow table when asked; cellids
// names the cells of the table's rows where the default names do not fit.
void adv_ot_package_flows(BudgetObjectType& budobj, DisBaseType* dis, int ibudgetout, int iout, bool save, bool print,
                          std::span<const std::string> cellids = {});

// The GWF term of the budget object of a package whose features connect to cells: one entry a
// connection (maxbound of them), feature n's connections from ia(n) to ia(n + 1) - 1 joining
// it to cells(j), each with a FLOW-AREA value.
void adv_setup_gwf_term(BudgetTermType& term, const BndType& pkg, int nfeatures, const Array1<int>& ia,
                        const Array1<int>& cells);

// Defines the AUXILIARY term of the budget object: maxlist entries, one value a package
// auxiliary.
void adv_init_aux_term(BudgetTermType& term, const BndType& pkg, int maxlist);

// The AUXILIARY term of the budget object: for each of the first n entries, the naux
// auxiliary values of its column of auxvar.
void adv_fill_aux_term(BudgetTermType& term, const Array2<double>& auxvar, int n, int naux);

// A value column of a package's table: heading, width and alignment as
// TableType::table_initialize_column takes them.
struct AdvColumn {
  const char* heading;
  int width;
  int alignment;
};

// The table of the package's features printed after a step: a NAME column name_width wide
// where the features have names (name_width > 0), the feature NUMBER, then the value columns.
void adv_setup_feature_table(std::unique_ptr<TableType>& table, std::string_view pakname, const std::string& title,
                             int nfeatures, int iout, int name_width, std::span<const AdvColumn> columns);

// One value of each feature saved to the binary file `unit` as one array record named text.
void adv_save_feature_values(const Array1<double>& values, std::string_view text, int nfeatures, int unit);

// Opens the required block `name` of the package's file. Found, the listing gets a blank line
// and " PROCESSING " + heading; not found, `missing` is stored as an error.
bool adv_open_data_block(BndType& pkg, std::string_view name, const std::string& heading, const std::string& missing);

// The keywords of the block just opened on the package's parser, each a count of counts (echoed
// as parser_count_keyword does), then " END OF " + heading; a keyword that is none of them
// stores unknown(keyword) as an error.
void adv_read_counts(BndType& pkg, std::span<const CountOption> counts, const std::string& heading,
                     const std::function<std::string(const std::string&)>& unknown);

// The next word of a row the package's parser reads: a number for the element elem (row, col
// of its kind, BND or AUX), or the name of a time series it then follows under the name var.
void adv_read_row_value(BndType& pkg, double* elem, int row, int col, std::string_view kind, std::string_view var);

}  // namespace qv
