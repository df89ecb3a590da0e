#pragma once
// Entries of a package fed from outside (API6), written as a caller outside the simulation
// writes them: NBOUND, NODELIST, HCOF and RHS through the memory manager under the package's
// memory path.
#include <string_view>
#include <vector>

#include "utilities/memory/array_views.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv::test {

struct ApiEntry {
  int node;
  double hcof;
  double rhs;
};

inline void api_write_entries(std::string_view path, const std::vector<ApiEntry>& entries) {
  int* nbound = nullptr;
  Array1<int> nodelist;
  Array1<double> hcof, rhs;
  mem_setptr(nbound, "NBOUND", path);
  mem_setptr(nodelist, "NODELIST", path);
  mem_setptr(hcof, "HCOF", path);
  mem_setptr(rhs, "RHS", path);
  *nbound = static_cast<int>(entries.size());
  for (int i = 1; i <= *nbound; ++i) {
    const ApiEntry& e = entries[static_cast<std::size_t>(i - 1)];
    nodelist(i) = e.node;
    hcof(i) = e.hcof;
    rhs(i) = e.rhs;
  }
}

}  // namespace qv::test
