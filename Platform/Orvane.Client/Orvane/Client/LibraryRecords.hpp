#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <IO/RelativeLocation.hpp>
#include <QN/Array.hpp>
#include <QN/Guid.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

// The records of the library-part operations of the protocol client (Orvane::Client::OrvaneClient).
namespace Orvane::Client {

using LibraryProperties = QN::HashTable<QN::UniString, QN::UniString>;

// An item of a library: its id text is the item's relative path inside the library ("Doors/door.gsm").
// Ids are compared exactly, letter case included.
//
// Thread rules: one thread at a time (a value type).
class OrvaneLibraryItemId {
 public:
  OrvaneLibraryItemId() = default;
  explicit OrvaneLibraryItemId(const QN::UniString& text) : text_(text) {}
  // The id of the item at `relative` inside its library: the names joined with '/'.
  explicit OrvaneLibraryItemId(const IO::RelativeLocation& relative) : text_(relative.ToText()) {}

  const QN::UniString& GetText() const { return text_; }
  // The item's place inside its library. IO::Error::IllegalName (and an empty `relative`) for an id that is
  // not a relative path: empty, absolute, or with a ".." or "." part.
  int32_t GetIdRelLocation(IO::RelativeLocation& relative) const;

  bool operator==(const OrvaneLibraryItemId&) const = default;

 private:
  QN::UniString text_;
};

// Parts of several libraries: each library with the ids of its items.
using LibraryParts = QN::HashTable<QN::Guid, QN::PagedArray<OrvaneLibraryItemId, 8>>;

// Which items a listing returns: those whose id starts with `idPrefix` (empty: every id) and whose properties
// hold every pair of `properties`.
struct LibraryFilter {
  LibraryFilter() = default;
  LibraryFilter(const QN::UniString& prefix, const LibraryProperties& wanted) : idPrefix(prefix), properties(wanted) {}

  QN::UniString idPrefix;
  LibraryProperties properties;
};

struct LibraryInfo {
  QN::Guid library;
  QN::UniString name;
  int64_t version = 0;
  LibraryProperties properties;
  QN::UniString lockedBy;  // the login that holds the library lock; empty when free
};

struct LibraryPartInfo {
  OrvaneLibraryItemId itemId;
  LibraryProperties properties;
  uint32_t version = 0;
  uint64_t size = 0;
  QN::UniString lockedBy;  // the login that holds the part lock; empty when free
};

// A lock that another user holds: of the whole library when `itemId` is empty, else of that part.
struct LibraryLockConflict {
  QN::Guid library;
  OrvaneLibraryItemId itemId;
  QN::UniString user;
};

// An item of a change set whose content is the file at `content`.
struct NewItem {
  NewItem() = default;
  NewItem(const QN::Guid& lib, const OrvaneLibraryItemId& id, const LibraryProperties& props, const IO::Location& file)
      : library(lib), itemId(id), content(file), properties(props) {}
  virtual ~NewItem() = default;
  NewItem(const NewItem&) = default;
  NewItem& operator=(const NewItem&) = default;
  NewItem(NewItem&&) = default;
  NewItem& operator=(NewItem&&) = default;

  QN::Guid library;
  OrvaneLibraryItemId itemId;
  IO::Location content;
  LibraryProperties properties;
};

struct ModifiedItem : NewItem {
  using NewItem::NewItem;
};

struct DeletedItem {
  DeletedItem() = default;
  DeletedItem(const QN::Guid& lib, const OrvaneLibraryItemId& id) : library(lib), itemId(id) {}
  virtual ~DeletedItem() = default;
  DeletedItem(const DeletedItem&) = default;
  DeletedItem& operator=(const DeletedItem&) = default;

  QN::Guid library;
  OrvaneLibraryItemId itemId;
};

}  // namespace Orvane::Client
