#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QN/Hashable.hpp>
#include <QN/UniString.hpp>

namespace ServerSim {

struct LibraryItem {
  QN::UniString id;  // the item's path inside its library, as the client names it
  QN::UniString name;
  std::map<QN::UniString, QN::UniString> properties;
  // Never changed once stored, only replaced, so a copy of the item (a download, the world's copy) copies no bytes.
  std::shared_ptr<const std::string> bytes = std::make_shared<const std::string>();
  uint32_t version = 1;
  QN::UniString lockedBy;  // login of the holder of the part lock; empty when free
};

struct LibraryChange {
  uint32_t version = 0;
  QN::UniString itemId;
  int32_t kind = 0;  // 1 new, 2 modified, 3 deleted
};

struct Library {
  QN::UniString id;  // a Guid text
  QN::UniString name;
  std::map<QN::UniString, QN::UniString> properties;
  uint32_t version = 1;
  QN::UniString lockedBy;
  std::vector<LibraryItem> items;
  std::vector<LibraryChange> history;

  // By a hashed index of `items`, which callers may change directly: a stale index is made afresh.
  LibraryItem* FindItem(const QN::UniString& itemId);
  const LibraryItem* FindItem(const QN::UniString& itemId) const;
  // Stores the item (replacing one of the same id) and records the change under the next library version.
  void PutItem(LibraryItem item);
  // Removes the item and records the change; false when there is none.
  bool DeleteItem(const QN::UniString& itemId);

 private:
  const LibraryItem* FindIndexed(const QN::UniString& itemId) const;
  const LibraryItem* IndexedAt(const QN::UniString& itemId) const;

  mutable std::unordered_map<QN::UniString, size_t, QN::Hash> index_;  // item id -> position in items
};

// The changes of one write transaction, kept apart from the store until the transaction commits.
struct LibraryTransaction {
  std::vector<Library> changed;        // the transaction's copies of the libraries it created or changed
  std::vector<QN::UniString> deleted;  // the libraries it deleted
};

// The library parts a server keeps, with the write transactions that are open. Content changes of a
// transaction (libraries created, changed or deleted, items put or deleted) show only once it commits, each
// changed library replacing the stored one as a whole; locks take effect at once.
struct LibraryStore {
  std::vector<Library> libraries;
  std::map<QN::UniString, LibraryTransaction> openTransactions;  // transaction id -> its changes

  Library* Find(const QN::UniString& libraryId);
  const Library* Find(const QN::UniString& libraryId) const;
  // The transaction's own copy of the library, made from the stored one on first use; null when neither the
  // store nor the transaction has the library (or the transaction deleted it).
  Library* FindForWrite(const QN::UniString& transaction, const QN::UniString& libraryId);
  void Commit(const QN::UniString& transaction);
  void Drop(const QN::UniString& transaction) { openTransactions.erase(transaction); }
};

// A project's event log as the server serves it: rows of text fields joined by a separator.
struct EventLog {
  QN::UniString separator = "#!";
  std::vector<QN::UniString> rows;
};

struct PerformanceLog {
  QN::UniString separator = "#!";
  std::vector<QN::UniString> rows;
};

}  // namespace ServerSim
