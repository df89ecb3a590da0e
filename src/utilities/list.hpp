#pragma once
// ListType: the general container, a doubly linked list of references to items of any type with
// a cursor that remembers the node last visited and its position, so that a walk by increasing
// index costs one step per item. The list owns its nodes; it owns the items only when a removing
// operation is asked to destroy them, which runs the item's own destructor.
//
// Items are type-erased references (ListItem): the pointer, the static type it was added as and
// its deleter. Retrieve an item as the type it was added as (for a class hierarchy add and read
// the base pointer the list is of, then dynamic_cast); any other type gives nullptr.
#include <string>
#include <typeinfo>

#include "utilities/no_copy.hpp"

namespace qv {

class ListItem {
 public:
  ListItem() = default;
  template <class T>
  static ListItem of(T* p) {
    ListItem it;
    it.ptr_ = const_cast<void*>(static_cast<const void*>(p));
    it.type_ = p ? &typeid(T) : nullptr;
    it.destroy_ = p ? &destroy_as<T> : nullptr;
    return it;
  }
  explicit operator bool() const { return ptr_ != nullptr; }
  void* get() const { return ptr_; }
  // The item as T when it was added as T, else nullptr.
  template <class T>
  T* as() const {
    return (ptr_ && *type_ == typeid(T)) ? static_cast<T*>(ptr_) : nullptr;
  }
  // Runs the item's destructor and frees it; the reference becomes empty.
  void destroy() {
    if (ptr_) destroy_(ptr_);
    *this = ListItem{};
  }

 private:
  template <class T>
  static void destroy_as(void* p) {
    delete static_cast<T*>(p);
  }
  void* ptr_ = nullptr;
  const std::type_info* type_ = nullptr;
  void (*destroy_)(void*) = nullptr;
};

struct ListNodeType {
  ListNodeType* next = nullptr;
  ListNodeType* prev = nullptr;
  ListItem item;

  void listnode_dealloc_value(bool destroy = false);
};

class ListType : private NoCopy {
 public:
  ListNodeType* first = nullptr;
  std::string name;
  ListNodeType* last = nullptr;
  ListNodeType* current = nullptr;
  int current_index = 0;
  int node_count = 0;

  // Frees the nodes that are left, never the items.
  ~ListType();

  void list_add(ListItem item);
  template <class T>
  void list_add(T* item) {
    list_add(ListItem::of(item));
  }
  void list_clear(bool destroy = false);
  int list_count() const { return node_count; }
  void list_remove_up_to_node(ListNodeType*& node);
  ListItem list_get_next_item();
  ListItem list_get_previous_item();
  void insert_after(ListItem item, int index);
  template <class T>
  void insert_after(T* item, int index) {
    insert_after(ListItem::of(item), index);
  }
  void InsertBefore(ListItem item, ListNodeType* target);
  template <class T>
  void InsertBefore(T* item, ListNodeType* target) {
    InsertBefore(ListItem::of(item), target);
  }
  void list_next();
  void list_previous();
  void list_reset();
  ListItem list_get_current_item() const;
  ListItem list_get_item(int index);
  ListNodeType* list_get_node_by_index(int index);
  void list_remove_by_index(int index, bool destroy);
  void list_remove_node(ListNodeType*& node, bool destroy);

  // Typed helpers: the item as T, or nullptr when absent or of another type.
  template <class T>
  T* list_get_item(int index) {
    return list_get_item(index).as<T>();
  }
  template <class T>
  T* list_get_next_item() {
    return list_get_next_item().as<T>();
  }
  template <class T>
  T* list_get_previous_item() {
    return list_get_previous_item().as<T>();
  }
  template <class T>
  T* list_get_current_item() const {
    return list_get_current_item().as<T>();
  }

 private:
  void free_nodes();
};

}  // namespace qv
