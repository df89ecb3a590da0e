#pragma once
// The current and start-of-step values of one property, `name` and `name`0 (thicknesses and
// porosities): their own storage when the material properties are updated, else the storage of
// `name`INI shared, so that without updates the three are one array.
#include <string>
#include <string_view>

#include "simulation/numerical_package.hpp"
#include "utilities/memory/memory_manager.hpp"

namespace qv {

// The records of the pair: entries of their own each when `update`, none otherwise (to be
// shared through share_initial once registered).
template <class V, class... Shape>
void add_property_pair(PackageArrays& arrays, bool update, V& a, V& a0, const std::string& name, Shape... shape) {
  arrays.push_back({a, name, (update ? shape : 0)...});
  arrays.push_back({a0, name + "0", (update ? shape : 0)...});
}

// Points the registered pair at the storage of `name`INI.
template <class V>
void share_initial(V& a, V& a0, const std::string& name, std::string_view path) {
  mem_reassignptr(a, name, path, name + "INI", path);
  mem_reassignptr(a0, name + "0", path, name + "INI", path);
}

}  // namespace qv
