#pragma once

#include <cstddef>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QN/Exceptions.hpp>
#include <QN/Hashable.hpp>

namespace QN {

// A key/value table. Enumeration follows the entries' array order: insertion order, except that deleting an
// entry moves the last entry into its place (stored files written from a table rely on this order). Getting a
// missing key throws QN::IllegalReferenceException.
//
// Thread rules: one thread at a time.
template <typename K, typename V, typename H = Hash>
class HashTable {
 public:
  using Entry = std::pair<K, V>;

  size_t GetSize() const { return entries_.size(); }
  bool IsEmpty() const { return entries_.empty(); }
  void Clear() {
    entries_.clear();
    index_.clear();
  }

  bool ContainsKey(const K& key) const { return index_.count(key) != 0; }
  // The first key in enumeration order that equals `key`; null when none. Keys equal to `key` hash alike, so
  // only its bucket is looked at; the order decides for an equality that is not transitive.
  const K* FindFirstEqualKey(const K& key) const {
    if (index_.empty()) return nullptr;
    const size_t bucket = index_.bucket(key);
    const K* first = nullptr;
    size_t firstAt = 0;
    for (auto it = index_.begin(bucket); it != index_.end(bucket); ++it) {
      if ((first == nullptr || it->second < firstAt) && it->first == key) {
        first = &entries_[it->second].first;
        firstAt = it->second;
      }
    }
    return first;
  }

  // Adds a new entry. REQUIRES: the key is absent; otherwise throws QN::IllegalArgumentException.
  void Add(const K& key, const V& value) {
    if (ContainsKey(key)) QN_THROW(IllegalArgumentException, "Key already exists.");
    Put(key, value);
  }
  // Adds the entry or replaces the value of an existing key (which keeps its place).
  void Put(const K& key, const V& value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      entries_[it->second].second = value;
      return;
    }
    entries_.emplace_back(key, value);
    index_.emplace(key, entries_.size() - 1);
  }

  V& Get(const K& key) { return entries_[IndexOf(key)].second; }
  const V& Get(const K& key) const { return entries_[IndexOf(key)].second; }
  // Copies the value into `value` when the key exists; returns whether it did.
  bool Get(const K& key, V* value) const {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    *value = entries_[it->second].second;
    return true;
  }
  V* GetPtr(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }

  // Removes the key; the last entry takes its place. Returns whether the key existed.
  bool Delete(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    size_t at = it->second;
    index_.erase(it);
    if (at != entries_.size() - 1) {
      entries_[at] = std::move(entries_.back());
      index_[entries_[at].first] = at;
    }
    entries_.pop_back();
    return true;
  }

  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  size_t IndexOf(const K& key) const {
    auto it = index_.find(key);
    if (it == index_.end()) QN_THROW(IllegalReferenceException, "Key not found.");
    return it->second;
  }

  std::vector<Entry> entries_;
  std::unordered_map<K, size_t, H> index_;
};

// A set with the enumeration order of HashTable.
template <typename T, typename H = Hash>
class HashSet {
 public:
  size_t GetSize() const { return table_.GetSize(); }
  bool IsEmpty() const { return table_.IsEmpty(); }
  void Clear() { table_.Clear(); }
  bool Contains(const T& item) const { return table_.ContainsKey(item); }
  // The first item in enumeration order that equals `item`; null when none.
  const T* Find(const T& item) const { return table_.FindFirstEqualKey(item); }
  // Returns whether the item was new.
  bool Add(const T& item) {
    if (Contains(item)) return false;
    table_.Put(item, true);
    return true;
  }
  bool Delete(const T& item) { return table_.Delete(item); }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    using Inner = typename HashTable<T, bool, H>::Entry const*;
    explicit const_iterator(Inner at) : at_(at) {}
    const T& operator*() const { return at_->first; }
    const T* operator->() const { return &at_->first; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const const_iterator& other) const = default;

   private:
    Inner at_;
  };
  const_iterator begin() const { return const_iterator(table_.IsEmpty() ? nullptr : &*table_.begin()); }
  const_iterator end() const {
    return const_iterator(table_.IsEmpty() ? nullptr : &*table_.begin() + table_.GetSize());
  }

 private:
  HashTable<T, bool, H> table_;
};

}  // namespace QN
