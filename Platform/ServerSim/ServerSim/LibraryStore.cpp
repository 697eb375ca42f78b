#include <ServerSim/LibraryStore.hpp>

#include <algorithm>
#include <utility>

namespace ServerSim {

namespace {

template <typename Items>
auto FindById(Items& items, const QN::UniString& id) -> decltype(items.data()) {
  auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == id; });
  return found == items.end() ? nullptr : &*found;
}

}  // namespace

LibraryItem* Library::FindItem(const QN::UniString& itemId) {
  return const_cast<LibraryItem*>(FindIndexed(itemId));  // the item is this library's own
}

const LibraryItem* Library::FindItem(const QN::UniString& itemId) const { return FindIndexed(itemId); }

// The item where the index places it, when it is still there.
const LibraryItem* Library::IndexedAt(const QN::UniString& itemId) const {
  auto found = index_.find(itemId);
  if (found == index_.end() || found->second >= items.size() || items[found->second].id != itemId) return nullptr;
  return &items[found->second];
}

const LibraryItem* Library::FindIndexed(const QN::UniString& itemId) const {
  if (const LibraryItem* item = IndexedAt(itemId)) return item;
  // An unknown id costs the search it always did; a known one that the index misses means that the items
  // changed since it was made.
  const LibraryItem* item = FindById(items, itemId);
  if (item == nullptr) return nullptr;
  index_.clear();
  for (size_t i = 0; i < items.size(); ++i) index_.emplace(items[i].id, i);  // the first of equal ids, as found
  return item;
}

void Library::PutItem(LibraryItem item) {
  ++version;
  LibraryItem* existing = FindItem(item.id);
  history.push_back({version, item.id, existing == nullptr ? 1 : 2});
  if (existing == nullptr) {
    items.push_back(std::move(item));
    return;
  }
  item.version = existing->version + 1;
  item.lockedBy = existing->lockedBy;
  *existing = std::move(item);
}

bool Library::DeleteItem(const QN::UniString& itemId) {
  LibraryItem* existing = FindItem(itemId);
  if (existing == nullptr) return false;
  ++version;
  history.push_back({version, itemId, 3});
  items.erase(items.begin() + (existing - items.data()));
  return true;
}

Library* LibraryStore::Find(const QN::UniString& libraryId) { return FindById(libraries, libraryId); }

const Library* LibraryStore::Find(const QN::UniString& libraryId) const { return FindById(libraries, libraryId); }

Library* LibraryStore::FindForWrite(const QN::UniString& transaction, const QN::UniString& libraryId) {
  LibraryTransaction& changes = openTransactions[transaction];
  if (std::find(changes.deleted.begin(), changes.deleted.end(), libraryId) != changes.deleted.end()) return nullptr;
  if (Library* copy = FindById(changes.changed, libraryId)) return copy;
  const Library* stored = Find(libraryId);
  if (stored == nullptr) return nullptr;
  changes.changed.push_back(*stored);
  return &changes.changed.back();
}

void LibraryStore::Commit(const QN::UniString& transaction) {
  auto found = openTransactions.find(transaction);
  if (found == openTransactions.end()) return;
  LibraryTransaction changes = std::move(found->second);
  openTransactions.erase(found);
  for (const QN::UniString& id : changes.deleted) {
    std::erase_if(libraries, [&](const Library& library) { return library.id == id; });
  }
  for (Library& library : changes.changed) {
    Library* stored = Find(library.id);
    if (stored == nullptr) {
      libraries.push_back(std::move(library));
      continue;
    }
    // Locks are the store's own, never a transaction's: they took effect when they were set.
    library.lockedBy = stored->lockedBy;
    for (LibraryItem& item : library.items) {
      const LibraryItem* storedItem = stored->FindItem(item.id);
      item.lockedBy = storedItem != nullptr ? storedItem->lockedBy : QN::UniString();
    }
    *stored = std::move(library);
  }
}

}  // namespace ServerSim
