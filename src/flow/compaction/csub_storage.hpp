#pragma once
// Registers `name` under `path` as sharing the storage of `target` (the current and
// start-of-step thicknesses and porosities without material updates).
#include <string>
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

// The current and start-of-step values of one property, `name` and `name`0, of n entries: their
// own storage when the material properties are updated (`update`), else the storage of
// `name`INI shared.
inline void share_or_allocate(bool update, Array1<double>& a, Array1<double>& a0, int n, const std::string& name,
                              std::string_view path) {
  if (update) {
    mem_allocate(a, n, name, path);
    mem_allocate(a0, n, name + "0", path);
  } else {
    share_storage(a, name, name + "INI", path);
    share_storage(a0, name + "0", name + "INI", path);
  }
}

// The same for values of ncol x nrow entries.
inline void share_or_allocate(bool update, Array2<double>& a, Array2<double>& a0, int ncol, int nrow,
                              const std::string& name, std::string_view path) {
  if (update) {
    mem_allocate(a, ncol, nrow, name, path);
    mem_allocate(a0, ncol, nrow, name + "0", path);
  } else {
    share_storage(a, name, name + "INI", path);
    share_storage(a0, name + "0", name + "INI", path);
  }
}

}  // namespace qv
