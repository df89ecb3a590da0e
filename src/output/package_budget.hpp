#pragma once
// PackageBudgetType: the flows of one flow package as a transport model sees them. Either
// linked to a running flow package (its bound count, node list, matrix coefficients, right-hand
// side and auxiliary values, and the model's heads, none of them copied: the flow of entry i is
// HCOF(i) * X(NODELIST(i)) - RHS(i)), or copied from a record of the package's budget file.
// Copies always go into storage of this object, never through a link, so copying after linking
// leaves the flow package's arrays untouched; once flows are copied they are the answer.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utilities/memory/array_views.hpp"

namespace qv {

class PackageBudgetType {
 public:
  std::string package_name;            // 16 characters
  std::vector<std::string> aux_names;  // 16 characters each
  int aux_count = 0;
  int* entry_count = nullptr;  // own count or the package's bound count
  Array1<int> nodes;
  Array1<double> coefficients;     // linked only
  Array1<double> right_hand_side;  // linked only
  Array2<double> aux_values;       // (aux_count, n)
  Array1<double> flows;            // copied only
  Array1<double> heads;            // linked only

  void pbud_initialize(std::string_view name);
  void pbud_set_aux(int naux, std::span<const std::string> auxname);
  void pbud_link(std::string_view name, std::span<const std::string> auxname, int* nbound, int naux,
                 Array1<int> nodelist, Array1<double> hcof, Array1<double> rhs, Array2<double> auxvar,
                 Array1<double> xnew);
  // Linked to rates a running package keeps per entry (one of its model-budget terms): the flow
  // of entry i is sign * VALUES(i), without auxiliary values.
  void pbud_link_rates(std::string_view name, int* count, Array1<int> nodelist, Array1<double> values, double sign);
  // auxvar holds naux values per entry, entry after entry.
  void pbud_copy_values(std::string_view name, std::span<const std::string> auxname, int n, int naux,
                        std::span<const int> nodelist, std::span<const double> flow, std::span<const double> auxvar);
  double pbud_get_flow(int i) const;
  // Copied entries only: the number of each entry in its package (the second ids of the budget
  // file's record), which differs from its position when the package wrote no entry for some of
  // its numbers (a stream reach without a cell). Cleared by the next copy.
  void pbud_set_entry_ids(std::span<const int> ids);
  bool pbud_has_entry_ids() const;
  // Position of the entry numbered id (its first such entry), 0 when there is none. Without
  // entry numbers, position and number are the same.
  int pbud_find_entry(int id) const;

 private:
  bool copied_ = false;
  Array1<double> rates_;  // pbud_link_rates only
  double rate_sign_ = 0.0;
  bool rates_linked_ = false;
  int own_count_ = 0;
  std::vector<int> own_nodes_;
  std::vector<double> own_flows_;
  std::vector<double> own_aux_;
  std::vector<std::pair<int, int>> entry_ids_;  // (number, position), by number
};

}  // namespace qv
