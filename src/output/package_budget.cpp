/*
 * Holds a flow package's entries behind one interface, whether read live through a pointer and
 * views, taken from per-entry rates with a sign, or copied into vectors of this object. Each setup
 * method points entry_count and nodes at its source, and pbud_get_flow chooses its formula from
 * the flags they leave. Entry numbers are set after a copy, since they are paired with its
 * positions and the next copy drops them.
 */
#include "output/package_budget.hpp"

#include <algorithm>

#include "utilities/strings.hpp"

namespace qv {

void PackageBudgetType::pbud_initialize(std::string_view name) {
  package_name = fixed_len(name, 16);
}

void PackageBudgetType::pbud_set_aux(int naux, std::span<const std::string> auxname) {
  aux_count = naux;
  if (naux >= 1) {
    aux_names.assign(static_cast<std::size_t>(naux), std::string(16, ' '));
    for (std::size_t k = 0; k < aux_names.size() && k < auxname.size(); ++k) aux_names[k] = fixed_len(auxname[k], 16);
  }
}

void PackageBudgetType::pbud_link(std::string_view name, std::span<const std::string> auxname, int* nbound, int naux,
                                  Array1<int> nodelist, Array1<double> hcof, Array1<double> rhs, Array2<double> auxvar,
                                  Array1<double> xnew) {
  pbud_initialize(name);
  pbud_set_aux(naux, auxname);
  // Kept as a pointer, so a count the package changes later is seen without linking again; it must
  // outlive its use here.
  entry_count = nbound;
  nodes = nodelist;
  coefficients = hcof;
  right_hand_side = rhs;
  aux_values = auxvar;
  heads = xnew;
}

void PackageBudgetType::pbud_link_rates(std::string_view name, int* count, Array1<int> nodelist, Array1<double> values,
                                        double sign) {
  pbud_initialize(name);
  pbud_set_aux(0, {});
  entry_count = count;
  nodes = nodelist;
  rates_ = values;
  rate_sign_ = sign;
  rates_linked_ = true;
}

void PackageBudgetType::pbud_copy_values(std::string_view name, std::span<const std::string> auxname, int n, int naux,
                                         std::span<const int> nodelist, std::span<const double> flow,
                                         std::span<const double> auxvar) {
  pbud_initialize(name);
  if (aux_names.empty() && naux > 0) aux_names.assign(static_cast<std::size_t>(naux), std::string(16, ' '));
  for (std::size_t k = 0; k < aux_names.size() && k < auxname.size(); ++k) aux_names[k] = fixed_len(auxname[k], 16);
  aux_count = naux;
  if (n < 0) n = 0;
  copied_ = true;
  own_count_ = n;
  entry_count = &own_count_;
  const auto un = static_cast<std::size_t>(n);
  const auto na = static_cast<std::size_t>(std::max(naux, 0));
  // The vectors only grow: after 5 entries a record of 3 leaves entries 4 and 5 behind, so
  // entry_count, not the size of the views, says what is valid.
  if (own_nodes_.size() < un) own_nodes_.resize(un);
  if (own_flows_.size() < un) own_flows_.resize(un);
  if (own_aux_.size() < un * na) own_aux_.resize(un * na);
  std::copy_n(nodelist.begin(), std::min(un, nodelist.size()), own_nodes_.begin());
  std::copy_n(flow.begin(), std::min(un, flow.size()), own_flows_.begin());
  std::copy_n(auxvar.begin(), std::min(un * na, auxvar.size()), own_aux_.begin());
  // Resizing may have moved the storage, so the views are set anew.
  nodes.reset(own_nodes_.data(), static_cast<int>(own_nodes_.size()));
  flows.reset(own_flows_.data(), static_cast<int>(own_flows_.size()));
  // For example, 12 stored values with naux 3 form 4 columns; naux 0 would divide by zero.
  aux_values.reset(own_aux_.data(), static_cast<int>(na), na == 0 ? 0 : static_cast<int>(own_aux_.size() / na));
  entry_ids_.clear();
}

void PackageBudgetType::pbud_set_entry_ids(std::span<const int> ids) {
  const int n = entry_count ? *entry_count : 0;
  entry_ids_.clear();
  for (int j = 1; j <= n && j <= static_cast<int>(ids.size()); ++j)
    entry_ids_.emplace_back(ids[static_cast<std::size_t>(j - 1)], j);
  // In the order of the numbers (the entries of a number in their own order) for the search.
  std::stable_sort(entry_ids_.begin(), entry_ids_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool PackageBudgetType::pbud_has_entry_ids() const {
  return copied_ && !entry_ids_.empty();
}

int PackageBudgetType::pbud_find_entry(int id) const {
  if (!pbud_has_entry_ids()) {
    const int n = entry_count ? std::min(*entry_count, nodes.size()) : 0;
    return id >= 1 && id <= n ? id : 0;
  }
  // Ids 7, 3, 7 are held as (3,2), (7,1), (7,3): searching 7 stops at position 1, while 5 lands on
  // (7,1) and gives 0.
  const auto it = std::lower_bound(entry_ids_.begin(), entry_ids_.end(), id,
                                   [](const std::pair<int, int>& e, int v) { return e.first < v; });
  return it != entry_ids_.end() && it->first == id ? it->second : 0;
}

double PackageBudgetType::pbud_get_flow(int i) const {
  if (copied_) return flows(i);
  if (rates_linked_) return rate_sign_ * rates_(i);
  // Heads are indexed by node number, not by entry: coefficient 2, head 10 and right-hand side 5
  // give 15.
  return coefficients(i) * heads(nodes(i)) - right_hand_side(i);
}

}  // namespace qv
