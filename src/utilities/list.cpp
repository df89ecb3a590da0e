/*
 * Keeps a doubly linked chain of nodes together with a cursor, the pair current and current_index,
 * which sequential steps and lookups by position share. Positions count from 1, and a null cursor
 * with index 0 means before the first node. Lookups by index move the cursor, so they disturb a
 * walk made with list_next or list_previous. Operations that relink nodes must keep first, last,
 * node_count and the cursor in agreement.
 */
#include "utilities/list.hpp"

#include "utilities/general.hpp"

namespace qv {

void ListNodeType::listnode_dealloc_value(bool destroy) {
  if (!item) return;
  if (destroy)
    item.destroy();
  else
    item = ListItem{};
}

ListType::~ListType() {
  free_nodes();
}

void ListType::free_nodes() {
  ListNodeType* n = first;
  while (n) {
    ListNodeType* nx = n->next;
    delete n;
    n = nx;
  }
  first = last = current = nullptr;
  current_index = 0;
  node_count = 0;
}

void ListType::list_add(ListItem item) {
  auto* n = new ListNodeType;
  n->item = item;
  if (!last) {
    first = last = n;
  } else {
    last->next = n;
    n->prev = last;
    last = n;
  }
  ++node_count;
}

void ListType::list_clear(bool destroy) {
  if (!first) return;
  ListNodeType* n = first;
  while (n) {
    ListNodeType* nx = n->next;
    n->listnode_dealloc_value(destroy);
    delete n;
    --node_count;
    n = nx;
  }
  first = last = nullptr;
  list_reset();
}

// Removes the given node and all nodes before it, destroying their items, and nulls the caller's
// pointer. With five nodes, the third given and the cursor on the fifth, three go and the cursor's
// index becomes 2.
void ListType::list_remove_up_to_node(ListNodeType*& node) {
  if (!node) return;
  // Taken before the loop, because node is deleted in its first pass.
  ListNodeType* successor = node->next;
  bool cursor_removed = false;
  int removed = 0;
  for (ListNodeType* n = node; n;) {
    ListNodeType* pv = n->prev;
    if (n == current) cursor_removed = true;
    n->listnode_dealloc_value(true);
    delete n;
    ++removed;
    n = pv;
  }
  node_count -= removed;
  node = nullptr;
  if (!successor) {
    first = last = nullptr;
    list_reset();
    return;
  }
  successor->prev = nullptr;
  first = successor;
  // The cursor never refers to a removed node; a surviving cursor keeps its node and position.
  if (cursor_removed)
    list_reset();
  else if (current)
    current_index -= removed;
}

ListItem ListType::list_get_next_item() {
  list_next();
  return list_get_current_item();
}

ListItem ListType::list_get_previous_item() {
  list_previous();
  return list_get_current_item();
}

// Appends when index is at or beyond the count, which also covers an empty list. Otherwise the
// lookup leaves the cursor on the node before the new one, so its index stays right.
void ListType::insert_after(ListItem item, int index) {
  if (index >= node_count) {
    list_add(item);
    return;
  }
  ListNodeType* at = list_get_node_by_index(index);
  if (!at || !at->next) {
    util_write_message("Programming error in ListType%insert_after");
    util_stop_with_code(1);
  }
  auto* n = new ListNodeType;
  n->item = item;
  n->prev = at;
  n->next = at->next;
  at->next->prev = n;
  at->next = n;
  ++node_count;
}

void ListType::InsertBefore(ListItem item, ListNodeType* target) {
  if (!target) {
    util_write_message("Programming error, likely in call to ListType%InsertBefore");
    util_stop_with_code(1);
  }
  // A cursor at or after the target moves one position down; find out before linking.
  bool shifts_cursor = false;
  // With the cursor at position 3 and the target at 2, the walk from the target meets the cursor,
  // whose index becomes 4.
  if (current) {
    for (ListNodeType* n = target; n; n = n->next) {
      if (n == current) {
        shifts_cursor = true;
        break;
      }
    }
  }
  auto* n = new ListNodeType;
  n->item = item;
  n->next = target;
  n->prev = target->prev;
  if (target->prev)
    target->prev->next = n;
  else
    first = n;
  target->prev = n;
  ++node_count;
  if (shifts_cursor) ++current_index;
}

// Stepping past the last node resets the cursor, so the call after that starts again at the first
// node.
void ListType::list_next() {
  if (!current) {
    if (first) {
      current = first;
      current_index = 1;
    } else {
      list_reset();
    }
  } else if (current->next) {
    current = current->next;
    ++current_index;
  } else {
    list_reset();
  }
}

void ListType::list_previous() {
  if (current_index < 2 || !current) {
    list_reset();
  } else {
    current = current->prev;
    --current_index;
  }
}

void ListType::list_reset() {
  current = nullptr;
  current_index = 0;
}

ListItem ListType::list_get_current_item() const {
  return current ? current->item : ListItem{};
}

ListItem ListType::list_get_item(int index) {
  ListNodeType* n = list_get_node_by_index(index);
  return n ? n->item : ListItem{};
}

// Walks on from the cursor when index is at or after it, else restarts at the first node: from
// position 5, index 7 takes two steps, and so does index 3. An index below 1 or past the end
// returns nullptr and leaves the cursor on the last node.
ListNodeType* ListType::list_get_node_by_index(int index) {
  if (!current) {
    current_index = 0;
    if (!first) return nullptr;
    current = first;
    current_index = 1;
  }
  if (index < current_index) {
    current = first;
    current_index = 1;
  }
  while (current_index != index) {
    if (!current->next) return nullptr;
    current = current->next;
    ++current_index;
  }
  return current;
}

void ListType::list_remove_by_index(int index, bool destroy) {
  ListNodeType* n = list_get_node_by_index(index);
  if (n) list_remove_node(n, destroy);
}

// Resets the cursor whichever node is removed, so a following list_next begins at the first node.
void ListType::list_remove_node(ListNodeType*& node, bool destroy) {
  if (!node) return;
  if (node->prev)
    node->prev->next = node->next;
  else
    first = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    last = node->prev;
  if (first) first->prev = nullptr;
  node->listnode_dealloc_value(destroy);
  delete node;
  node = nullptr;
  --node_count;
  list_reset();
}

}  // namespace qv
