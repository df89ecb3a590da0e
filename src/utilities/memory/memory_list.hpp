#pragma once
// MemoryListType: the registry's records in the order in which they were added (positions from
// 1). The list refers to the records without owning them: the final release frees them one by
// one before the list is cleared. Walking positions 1, 2, 3, ... is one step each (the list's
// cursor).
#include "utilities/list.hpp"
#include "utilities/memory/memory_type.hpp"

namespace qv {

class MemoryListType {
 public:
  ListType list;

  void memlist_add(MemoryType* mt);
  // The record at the 1-based position, or nullptr.
  MemoryType* memlist_get(int ipos);
  int memlist_count() const;
  // Removes every entry without freeing the records.
  void memlist_clear();
};

}  // namespace qv
