#pragma once
// HashTableType: maps text keys to positive integer indices (the time-series manager finds a
// series' file by the series name). 4993 buckets of chained entries; a key's bucket comes from
// its characters without trailing blanks, and keys compare as blank-padded texts, so trailing
// blanks never matter while leading blanks and letter case do. Adding a present key replaces its
// index. The table owns its entries.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr int HASHTABLESIZE = 4993;

// One entry: the key as the caller gave it (trailing blanks included), its index, the next entry
// of the bucket.
struct ListDataType {
  std::string key;
  int index = 0;
  std::unique_ptr<ListDataType> next;
  ListDataType() = default;
  ListDataType(std::string_view k, int i) : key(k), index(i) {}
  ~ListDataType();  // releases the chain behind it without recursion
};

class HashTableType {
 public:
  // One bucket: the chain of its entries.
  struct ListType {
    std::unique_ptr<ListDataType> first;
    // Links a new entry directly after the first one (as the first one when the bucket is empty).
    void ht_list_add(std::string_view key, int index);
  };

  HashTableType();
  void ht_add_entry(std::string_view key, int index);
  ListDataType* ht_find_node(std::string_view key) const;
  // The index of key, 0 when it is not present.
  int ht_get_value(std::string_view key) const;

  // Bucket b, 1 to HASHTABLESIZE.
  const ListType& bucket(int b) const { return buckets_[static_cast<std::size_t>(b - 1)]; }

 private:
  std::vector<ListType> buckets_;
};

void hash_table_cr(std::unique_ptr<HashTableType>& ht);
void hash_table_da(std::unique_ptr<HashTableType>& ht);

// A single entry with no next entry.
std::unique_ptr<ListDataType> ht_new_node(std::string_view key, int index);
// Releases the chain that starts at node; node becomes empty.
void ht_list_da(std::unique_ptr<ListDataType>& node);
// The bucket of a key: 1 to HASHTABLESIZE.
int ht_hash(std::string_view key);

}  // namespace qv
