#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <QN/UniString.hpp>

namespace ServerSim {

struct LibraryItem {
  QN::UniString id;
  QN::UniString name;
  std::map<QN::UniString, QN::UniString> properties;
  std::string bytes;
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
  uint32_t version = 1;
  QN::UniString lockedBy;
  std::vector<LibraryItem> items;
  std::vector<LibraryChange> history;
};

// The library parts a server keeps, with the write transactions that are open.
struct LibraryStore {
  std::vector<Library> libraries;
  std::map<QN::UniString, QN::UniString> openTransactions;  // transaction id -> library id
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
