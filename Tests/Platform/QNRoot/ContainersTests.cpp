/*
 * Pins the behaviour callers may lean on in the hash set, hash table, arrays and queue:
 * enumeration order, which of several equal items is found, stable addresses, and whether a miss
 * throws or returns a value. Each test builds its own containers, and later steps depend on the
 * earlier ones.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/Queue.hpp>
#include <QN/UniString.hpp>

namespace QN {
namespace {

template <typename Set>
std::vector<UniString> Order(const Set& set) {
  return std::vector<UniString>(set.begin(), set.end());
}

TEST(ContainersTest, HashSetDeleteMovesLastEntryIntoThePlace) {
  HashSet<UniString> set;
  for (const char* s : {"a", "b", "c", "d"}) EXPECT_TRUE(set.Add(s));
  EXPECT_FALSE(set.Add("b"));
  EXPECT_EQ(Order(set), (std::vector<UniString>{"a", "b", "c", "d"}));
  // The last entry, d, fills the hole instead of c moving up, and must still be found at its new
  // place.
  EXPECT_TRUE(set.Delete("b"));
  EXPECT_EQ(Order(set), (std::vector<UniString>{"a", "d", "c"}));
  EXPECT_FALSE(set.Delete("zz"));
  EXPECT_TRUE(set.Contains("d"));
}

// A key whose equality is not transitive: a wildcard equals every key of its group.
struct GroupKey {
  int group = 0;
  int member = 0;  // 0: the wildcard
  // Hashing the group alone gives a wildcard the same hash as the keys it equals; with the member
  // included, equal keys could hash apart and lookups would miss them.
  uint32_t GenerateHashValue() const { return static_cast<uint32_t>(group); }
  bool operator==(const GroupKey& other) const {
    return group == other.group && (member == 0 || other.member == 0 || member == other.member);
  }
};

TEST(ContainersTest, HashSetFindGivesTheFirstEqualItemInEnumerationOrder) {
  HashSet<GroupKey> set;
  for (int member : {3, 1, 2}) EXPECT_TRUE(set.Add(GroupKey{7, member}));
  EXPECT_TRUE(set.Add(GroupKey{8, 1}));
  const GroupKey* found = set.Find(GroupKey{7, 0});
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->member, 3) << "the first of the equal items, as a walk from the start finds it";
  found = set.Find(GroupKey{7, 2});
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->member, 2);
  EXPECT_EQ(set.Find(GroupKey{9, 0}), nullptr);
  EXPECT_EQ(HashSet<GroupKey>().Find(GroupKey{7, 0}), nullptr);
}

TEST(ContainersTest, HashTableLookupAndMissingKey) {
  HashTable<UniString, int> table;
  table.Add("one", 1);
  table.Put("two", 2);
  table.Put("one", 11);
  EXPECT_EQ(table.Get("one"), 11);
  EXPECT_THROW(table.Add("one", 3), IllegalArgumentException);
  EXPECT_THROW(table.Get("three"), IllegalReferenceException);
  int value = 0;
  // Given a pointer for the value, Get reports a missing key by returning false; the form without
  // one throws.
  EXPECT_FALSE(table.Get("three", &value));
  EXPECT_TRUE(table.Delete("one"));
  EXPECT_EQ(table.begin()->first, UniString("two"));
}

TEST(ContainersTest, ArraysCheckIndicesAndKeepAddressesWhereStable) {
  Array<int> a{3, 1, 2};
  a.Sort();
  EXPECT_EQ(a, (Array<int>{1, 2, 3}));
  EXPECT_THROW(a[3], IllegalArgumentException);
  EXPECT_EQ(a.FindFirst(3), 2u);
  EXPECT_EQ(a.FindFirst(9), MaxUIndex);
  // Inserting 0 at index 0 gives 0, 1, 2, 3; deleting index 1 then removes the 1.
  a.Insert(0, 0);
  a.Delete(1);
  EXPECT_EQ(a, (Array<int>{0, 2, 3}));

  PagedArray<int> paged;
  paged.Push(1);
  const int* first = &paged[0];
  // Growth by 100 items must not move the first one, since callers may hold its address.
  for (int i = 0; i < 100; ++i) paged.Push(i);
  EXPECT_EQ(first, &paged[0]);

  Queue<int> q;
  q.Push(1);
  q.Push(2);
  EXPECT_EQ(q.Pop(), 1);
  EXPECT_EQ(q.Pop(), 2);
  EXPECT_THROW(q.Pop(), IllegalReferenceException);
}

}  // namespace
}  // namespace QN
