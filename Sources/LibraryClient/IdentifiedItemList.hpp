#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include <QN/Array.hpp>
#include <QN/Guid.hpp>
#include <QN/UniString.hpp>

namespace OVC {

// One list of a change set: its items in their order, with a count of each identity they hold (the library
// Guid and the item id text, letter case included), so that the identity tests of adding, of the set
// operations and of Contains take one lookup whatever the list's length. A first comparison of a library
// adds every file of it, one at a time, each tested against all added before.
//
// `Item` has the fields `library` (QN::Guid) and `itemId` (Orvane::Client::OrvaneLibraryItemId); the items
// given to the operations may be of any type with those two fields.
//
// Thread rules: one thread at a time (a value type).
template <typename Item>
class IdentifiedItemList {
 public:
  using Items = QN::PagedArray<Item, 8>;

  const Items& GetItems() const { return items_; }
  size_t GetSize() const { return items_.GetSize(); }
  bool IsEmpty() const { return items_.IsEmpty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  template <typename Other>
  bool Contains(const Other& item) const {
    return counts_.contains(KeyOf(item));
  }
  // Appends the item (moved in when given as an rvalue) unless the list holds its identity already.
  template <typename Other>
  void AddUnlessListed(Other&& item) {
    if (counts_.try_emplace(KeyOf(item), 1).second) items_.Push(Item(std::forward<Other>(item)));
  }
  // Appends the item as it is, also when the list holds its identity (a stored record read back may).
  void Append(const Item& item) {
    ++counts_[KeyOf(item)];
    items_.Push(item);
  }
  // Removes the first item of that identity, if any.
  template <typename Other>
  void DeleteFirst(const Other& item) {
    const auto counted = counts_.find(KeyOf(item));
    if (counted == counts_.end()) return;
    items_.Delete(items_.FindFirstIf([&](const Item& listed) { return KeyOf(listed) == counted->first; }));
    Forget(counted);
  }
  // Each of `other`'s items removes the first item of its identity: one pass over this list.
  template <typename Other>
  void Subtract(const IdentifiedItemList<Other>& other) {
    Counts removals;
    for (const auto& item : other) {
      if (Contains(item)) ++removals[KeyOf(item)];
    }
    if (removals.empty()) return;
    Items kept;
    for (const Item& item : items_) {
      const auto removal = removals.find(KeyOf(item));
      if (removal == removals.end() || removal->second == 0) {
        kept.Push(item);
        continue;
      }
      --removal->second;
      Forget(counts_.find(removal->first));
    }
    items_ = std::move(kept);
  }
  void Clear() {
    items_.Clear();
    counts_.clear();
  }
  // The same identities at the same places.
  bool HasSameIdentities(const IdentifiedItemList& other) const {
    if (GetSize() != other.GetSize()) return false;
    for (size_t i = 0; i < GetSize(); ++i) {
      if (KeyOf(items_[i]) != KeyOf(other.items_[i])) return false;
    }
    return true;
  }

 private:
  template <typename>
  friend class IdentifiedItemList;

  struct Key {
    QN::Guid library;
    QN::UniString itemId;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      return (static_cast<size_t>(key.library.GenerateHashValue()) << 32U) ^ key.itemId.GenerateHashValue();
    }
  };
  using Counts = std::unordered_map<Key, uint32_t, KeyHash>;

  template <typename Other>
  static Key KeyOf(const Other& item) {
    return {item.library, item.itemId.GetText()};
  }
  void Forget(typename Counts::iterator counted) {
    if (--counted->second == 0) counts_.erase(counted);
  }

  Items items_;
  Counts counts_;
};

}  // namespace OVC
