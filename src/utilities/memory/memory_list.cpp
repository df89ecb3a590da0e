/*
 * Forwards the registry's add, get, count and clear operations to a generic list.
 */
#include "utilities/memory/memory_list.hpp"

namespace qv {

void MemoryListType::memlist_add(MemoryType* mt) {
  list.list_add(mt);
}

MemoryType* MemoryListType::memlist_get(int ipos) {
  return list.list_get_item<MemoryType>(ipos);
}

int MemoryListType::memlist_count() const {
  return list.list_count();
}

void MemoryListType::memlist_clear() {
  // Records must be deleted beforehand, as delete_records does, since this drops the list's
  // pointers to them.
  list.list_clear(false);
}

}  // namespace qv
