#include "utilities/hash_table.hpp"

#include "utilities/strings.hpp"

namespace qv {

ListDataType::~ListDataType() {
  std::unique_ptr<ListDataType> p = std::move(next);
  while (p) p = std::move(p->next);
}

std::unique_ptr<ListDataType> ht_new_node(std::string_view key, int index) {
  return std::make_unique<ListDataType>(key, index);
}

void ht_list_da(std::unique_ptr<ListDataType>& node) {
  node.reset();
}

int ht_hash(std::string_view key) {
  const std::string_view k = rtrim_view(key);
  int h = 0;
  for (char ch : k) h = (31 * h + static_cast<unsigned char>(ch)) % HASHTABLESIZE;
  return h == 0 ? HASHTABLESIZE : h;
}

void HashTableType::ListType::ht_list_add(std::string_view key, int index) {
  auto node = ht_new_node(key, index);
  if (!first) {
    first = std::move(node);
    return;
  }
  node->next = std::move(first->next);
  first->next = std::move(node);
}

HashTableType::HashTableType() : buckets_(HASHTABLESIZE) {}

ListDataType* HashTableType::ht_find_node(std::string_view key) const {
  const ListType& b = buckets_[static_cast<std::size_t>(ht_hash(key) - 1)];
  for (ListDataType* p = b.first.get(); p; p = p->next.get()) {
    if (same_text(p->key, key)) return p;
  }
  return nullptr;
}

void HashTableType::ht_add_entry(std::string_view key, int index) {
  if (ListDataType* p = ht_find_node(key)) {
    p->index = index;
    return;
  }
  buckets_[static_cast<std::size_t>(ht_hash(key) - 1)].ht_list_add(key, index);
}

int HashTableType::ht_get_value(std::string_view key) const {
  const ListDataType* p = ht_find_node(key);
  return p ? p->index : 0;
}

void hash_table_cr(std::unique_ptr<HashTableType>& ht) {
  ht = std::make_unique<HashTableType>();
}

void hash_table_da(std::unique_ptr<HashTableType>& ht) {
  ht.reset();
}

}  // namespace qv
