#pragma once
// SimList<T>: one of the four simulation-wide lists (models, exchanges, solutions, solution
// groups). Items keep their creation order and are found by position from 1, the item's id.
// The list owns its objects: the run driver destroys them (destroy_items) only after every
// deallocation phase has run, and list_clear then removes the emptied nodes.
#include <memory>
#include <vector>

namespace qv {

template <class T>
class SimList {
 public:
  // Appends the object; returns it.
  T* list_add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
  }
  int list_count() const { return static_cast<int>(items_.size()); }
  // The item at a 1-based index; nullptr outside 1..count or after destroy_items.
  T* list_get_item(int idx) const {
    if (idx < 1 || idx > list_count()) return nullptr;
    return items_[static_cast<std::size_t>(idx - 1)].get();
  }
  // Destroys every object, in list order, and keeps the (now empty) nodes.
  void destroy_items() {
    for (auto& p : items_) p.reset();
  }
  // Removes every node (objects still present are destroyed with them).
  void list_clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace qv
