/*
 * Checks a hash table from string keys to integer indexes: the bucket number of a key, adding,
 * replacing and finding entries, and the order and release of the chains. Index 0 is the answer
 * for a key that is not found. Trailing blanks do not distinguish keys, but case and leading
 * blanks do.
 */
#include "utilities/hash_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

std::vector<std::string> chain(const HashTableType& ht, int b) {
  std::vector<std::string> keys;
  // Walks the chain through raw pointers, so the bucket keeps ownership of its nodes.
  for (const ListDataType* p = ht.bucket(b).first.get(); p; p = p->next.get()) keys.push_back(p->key);
  return keys;
}

TEST(HashTable, BucketOfAKey) {
  struct Case {
    std::string key;
    int bucket;
  };
  // The expected buckets follow h = h * 31 + byte, modulo 4993, with 0 mapped to 4993: "Ab" gives
  // 65 * 31 + 98 = 2113 and "BC" gives 66 * 31 + 67 = 2113, a collision the chain tests use. Bytes
  // count as unsigned, so e9 is 233 and not negative.
  for (const auto& c : {Case{"A", 65}, Case{"A   ", 65}, Case{"", 4993}, Case{"    ", 4993}, Case{" A", (31 * 32 + 65)},
                        Case{"Ab", 2113}, Case{"BC", 2113}, Case{"\xe9", 233},
                        // 31 * 161 = 4991, + 2 = 4993: a key whose sum wraps to 0 lies in the last bucket.
                        Case{std::string("\xa1\x02"), 4993}}) {
    EXPECT_EQ(ht_hash(c.key), c.bucket) << '"' << c.key << '"';
  }
  // Long keys stay in range.
  const int b = ht_hash(std::string(10000, '\xff'));
  EXPECT_GE(b, 1);
  EXPECT_LE(b, 4993);
}

TEST(HashTable, FindsAddsAndMisses) {
  std::unique_ptr<HashTableType> ht;
  hash_table_cr(ht);
  ASSERT_TRUE(ht);
  EXPECT_EQ(ht->ht_get_value("ABC"), 0);
  EXPECT_EQ(ht->ht_find_node("ABC"), nullptr);
  ht->ht_add_entry("ABC", 7);
  EXPECT_EQ(ht->ht_get_value("ABC"), 7);
  EXPECT_EQ(ht->ht_get_value("ABC     "), 7);
  EXPECT_EQ(ht->ht_get_value("abc"), 0);
  EXPECT_EQ(ht->ht_get_value(" ABC"), 0);
  ht->ht_add_entry("ABC  ", 9);  // the same key: its index is replaced
  EXPECT_EQ(ht->ht_get_value("ABC"), 9);
  EXPECT_EQ(chain(*ht, ht_hash("ABC")), (std::vector<std::string>{"ABC"}));
  ht->ht_add_entry("abc", 3);
  EXPECT_EQ(ht->ht_get_value("abc"), 3);
  EXPECT_EQ(ht->ht_get_value("ABC"), 9);
  hash_table_da(ht);
  EXPECT_FALSE(ht);
}

TEST(HashTable, KeysSharingABucketChainBehindTheFirst) {
  HashTableType ht;
  ht.ht_add_entry("Ab", 1);
  ht.ht_add_entry("BC ", 2);
  EXPECT_EQ(chain(ht, 2113), (std::vector<std::string>{"Ab", "BC "}));  // keys stored as given
  ht.ht_add_entry("C$", 3);
  // A new key goes right behind the first node, so "C$" comes before the older "BC ".
  EXPECT_EQ(chain(ht, 2113), (std::vector<std::string>{"Ab", "C$", "BC "}));
  EXPECT_EQ(ht.ht_get_value("Ab"), 1);
  EXPECT_EQ(ht.ht_get_value("BC"), 2);
  EXPECT_EQ(ht.ht_get_value("C$"), 3);
  // "BC" matches the stored "BC ", so its index is replaced and the chain keeps three nodes.
  ht.ht_add_entry("BC", 5);
  EXPECT_EQ(ht.ht_get_value("BC"), 5);
  EXPECT_EQ(chain(ht, 2113).size(), 3u);
}

TEST(HashTable, EmptyKeyIsAKeyToo) {
  HashTableType ht;
  ht.ht_add_entry("", 4);
  EXPECT_EQ(ht.ht_get_value("   "), 4);
  EXPECT_EQ(chain(ht, 4993).size(), 1u);
}

TEST(HashTable, BucketListAndNodes) {
  HashTableType::ListType bucket;
  bucket.ht_list_add("first", 1);  // an empty bucket takes the entry as its first
  bucket.ht_list_add("second", 2);
  bucket.ht_list_add("third", 3);
  ASSERT_TRUE(bucket.first);
  EXPECT_EQ(bucket.first->key, "first");
  EXPECT_EQ(bucket.first->next->key, "third");
  EXPECT_EQ(bucket.first->next->next->key, "second");
  ht_list_da(bucket.first);
  EXPECT_FALSE(bucket.first);
  auto node = ht_new_node("x ", 8);
  EXPECT_EQ(node->key, "x ");
  EXPECT_EQ(node->index, 8);
  EXPECT_FALSE(node->next);
}

TEST(HashTable, LongChainsReleaseWithoutDeepRecursion) {
  HashTableType::ListType bucket;
  bucket.ht_list_add("k", 0);
  // If nodes that own their successors were destroyed through nested destructors, each node would
  // cost a level of stack; the release must not nest that way.
  for (int i = 1; i < 200000; ++i) bucket.ht_list_add("k", i);
  ht_list_da(bucket.first);
  EXPECT_FALSE(bucket.first);
}

}  // namespace
}  // namespace qv
