#pragma once
// Registers `name` under `path` as sharing the storage of `target` (the current and
// start-of-step thicknesses and porosities without material updates).
#include <string_view>

#include "utilities/memory/memory_manager.hpp"

namespace qv {

inline void share_storage(Array1<double>& a, std::string_view name, std::string_view target, std::string_view path) {
  mem_allocate(a, 0, name, path);
  mem_reassignptr(a, name, path, target, path);
}

inline void share_storage(Array2<double>& a, std::string_view name, std::string_view target, std::string_view path) {
  mem_allocate(a, 0, 0, name, path);
  mem_reassignptr(a, name, path, target, path);
}

}  // namespace qv
