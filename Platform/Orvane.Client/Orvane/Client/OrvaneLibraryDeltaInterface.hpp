#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <Orvane/Client/LibraryRecords.hpp>
#include <QN/Array.hpp>
#include <QN/IBinaryChannel.hpp>
#include <QN/OBinaryChannel.hpp>
#include <QN/Ref.hpp>

namespace Orvane::Client {

// A change set of library items as the protocol client reads and fills it: the client's library-change
// operations reach the caller's change set only through these operations.
//
// Thread rules: one thread at a time.
class OrvaneLibraryDeltaInterface {
 public:
  virtual ~OrvaneLibraryDeltaInterface() = default;

  virtual void AddNewItem(const NewItem& item) = 0;
  virtual void AddModifiedItem(const ModifiedItem& item) = 0;
  virtual void AddDeletedItem(const DeletedItem& item) = 0;
  // Replace the given list with the change set's items, in order. REQUIRES: the pointer is not null.
  virtual void GetNewItems(QN::PagedArray<NewItem, 8>* items) const = 0;
  virtual void GetModifiedItems(QN::PagedArray<ModifiedItem, 8>* items) const = 0;
  virtual void GetDeletedItems(QN::PagedArray<DeletedItem, 8>* items) const = 0;
  virtual uint32_t GetNewItemCount() const = 0;
  virtual uint32_t GetModifiedItemCount() const = 0;
  virtual uint32_t GetDeletedItemCount() const = 0;

  // A channel reading an item's content file, with its size; an empty reference (size 0) when it cannot be
  // read whole, which makes the client's operation fail.
  virtual QN::CountedPtr<QN::IBinaryChannel> GetReadChannel(const IO::Location& content, uint32_t& size) = 0;
  // A channel writing the content of `item` below `root`; an empty reference when there is none.
  virtual QN::CountedPtr<QN::OBinaryChannel> GetWriteChannel(const OrvaneLibraryItemId& item,
                                                             const IO::Location& root) = 0;
  // Deletes the content file of `item` below `root`, when there is one.
  virtual void DeleteChannel(const OrvaneLibraryItemId& item, const IO::Location& root) = 0;
};

}  // namespace Orvane::Client
