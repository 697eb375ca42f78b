#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <Orvane/Client/LibraryRecords.hpp>
#include <Orvane/Client/OrvaneLibraryDeltaInterface.hpp>
#include <QN/Array.hpp>
#include <QN/ClassInfo.hpp>
#include <QN/IChannel.hpp>
#include <QN/OChannel.hpp>
#include <QN/Object.hpp>
#include <QN/UniString.hpp>

#include "LibraryClient/IdentifiedItemList.hpp"

namespace OVC {

// A change set of a server's library-part store: the items that are new, modified and deleted. The host
// sends and receives it through the change-set commands (OVPutLibraryChangesService,
// OVGetLibraryChangesService), CreateDelta builds it from a local folder, and Refresh brings a local folder
// up to date from it. The protocol client fills and reads it through Orvane::Client::OrvaneLibraryDeltaInterface.
//
// Identity: two items are the same item when their library Guids are equal and their item ids are equal as
// texts, letter case included. Each list holds an identity at most once when filled by the Add operations;
// one identity may stand in more than one list. The name is the caller's and never stored.
//
// Binary record (Write, Read): a frame of class "OVC::OrvaneLibraryDelta" 1.0 holding the new items (an
// unsigned 32-bit count, then per item the library Guid, the item id text, the content location and the
// properties), the modified items the same way, then the deleted items (count, then library and item id
// text). Properties: a frame of QN::HashTablePrivate::classInfo holding an unsigned 32-bit count and the
// key and value texts of each entry in the table's order.
//
// Reports by result, never by an exception (but QN::OutOfMemoryException).
// Thread rules: one thread at a time (a value type).
class OrvaneLibraryDelta : public QN::Object, public Orvane::Client::OrvaneLibraryDeltaInterface {
 public:
  struct NewItem : Orvane::Client::NewItem {
    using Orvane::Client::NewItem::NewItem;
    NewItem() = default;
    explicit NewItem(const Orvane::Client::NewItem& item) : Orvane::Client::NewItem(item) {}
    ~NewItem() override = default;
    NewItem(const NewItem&) = default;
    NewItem& operator=(const NewItem&) = default;
    NewItem(NewItem&&) = default;
    NewItem& operator=(NewItem&&) = default;
  };
  struct ModifiedItem : Orvane::Client::ModifiedItem {
    using Orvane::Client::ModifiedItem::ModifiedItem;
    ModifiedItem() = default;
    explicit ModifiedItem(const Orvane::Client::ModifiedItem& item) : Orvane::Client::ModifiedItem(item) {}
    ~ModifiedItem() override = default;
    ModifiedItem(const ModifiedItem&) = default;
    ModifiedItem& operator=(const ModifiedItem&) = default;
  };
  struct DeletedItem : Orvane::Client::DeletedItem {
    using Orvane::Client::DeletedItem::DeletedItem;
    DeletedItem() = default;
    explicit DeletedItem(const Orvane::Client::DeletedItem& item) : Orvane::Client::DeletedItem(item) {}
    ~DeletedItem() override = default;
    DeletedItem(const DeletedItem&) = default;
    DeletedItem& operator=(const DeletedItem&) = default;
  };

  // "OVC::OrvaneLibraryDelta" 1.0, built when the library loads.
  static const QN::ClassInfo& classInfo;
  static const QN::ClassInfo& GetClassInfoStatic() { return classInfo; }
  // Read's result for a record of another major version.
  static constexpr int32_t kOtherVersion = -7003;

  OrvaneLibraryDelta() = default;
  explicit OrvaneLibraryDelta(const QN::UniString& name) : name_(name) {}
  OrvaneLibraryDelta(const OrvaneLibraryDelta&) = default;
  OrvaneLibraryDelta& operator=(const OrvaneLibraryDelta&) = default;
  ~OrvaneLibraryDelta() override;

  QN::UniString GetName() const { return name_; }
  const QN::ClassInfo& GetClassInfo() const override { return classInfo; }

  // Writes the record. 0, or the first non-zero status of the channel (nothing more is written after it).
  int32_t Write(QN::OChannel& channel) const override;
  // Reads a record and appends its items, as they are (without the identity test), to the lists: all of
  // them or, on any failure, none. 0; the frame's or channel's status (the first failure, where reading
  // stops); kOtherVersion for a record of another major version.
  int32_t Read(QN::IChannel& channel) override;

  // The protocol client's operations.
  void AddNewItem(const Orvane::Client::NewItem& item) override;
  // As AddNewItem above, the item moved in rather than copied.
  void AddNewItem(NewItem&& item);
  void AddModifiedItem(const Orvane::Client::ModifiedItem& item) override;
  void AddDeletedItem(const Orvane::Client::DeletedItem& item) override;
  void GetNewItems(QN::PagedArray<Orvane::Client::NewItem, 8>* items) const override;
  void GetModifiedItems(QN::PagedArray<Orvane::Client::ModifiedItem, 8>* items) const override;
  void GetDeletedItems(QN::PagedArray<Orvane::Client::DeletedItem, 8>* items) const override;
  uint32_t GetNewItemCount() const override { return static_cast<uint32_t>(newItems_.GetSize()); }
  uint32_t GetModifiedItemCount() const override { return static_cast<uint32_t>(modifiedItems_.GetSize()); }
  uint32_t GetDeletedItemCount() const override { return static_cast<uint32_t>(deletedItems_.GetSize()); }
  // A channel over the content file and its size, both of the one file it opened (ItemContentIBinaryChannel):
  // a file saved again by replacing it after that is not read, and one written over in place after that, so
  // that it no longer holds that size, makes the channel throw, which fails the client's operation rather than
  // send a cut part. A file that cannot be opened, or of 4 GiB or more (sizes are 32-bit), gives an empty
  // reference and size 0, which fails the client's operation; so, at once, does anything but a regular file of
  // that name (a FIFO, a device) and a file another program holds locked: nothing waits.
  // The file is reached at this call from the path of the library folder it lies in (AddLocalFolder; the folder
  // of the file itself for content in none of them) without following a symbolic link, and opened in the folder
  // so reached: a file now behind a link there (its own name included), or gone, is not read, and the failure is
  // logged naming it, so that nothing outside the library folder is uploaded.
  QN::CountedPtr<QN::IBinaryChannel> GetReadChannel(const IO::Location& content, uint32_t& size) override;
  // Records `folder` as a library folder whose items' content files GetReadChannel reaches from it (CreateDelta
  // records the folder it compared). Copied with the change set, joined by Concatenate, emptied by Clear; not in
  // the record, so content read from a record is reached from its own folder.
  void AddLocalFolder(const IO::Location& folder);
  // A channel writing the item's file below `root` (its folders made), replaced as a whole when the channel
  // closes. An empty reference for an id that could lead outside `root` or names a version side file
  // (GetLibraryItemLocation), a symbolic link among its folders (MakeLibraryItemFolders), or a file that cannot
  // be written.
  QN::CountedPtr<QN::OBinaryChannel> GetWriteChannel(const Orvane::Client::OrvaneLibraryItemId& item,
                                                     const IO::Location& root) override;
  // Deletes the item's file below `root` (DeleteLibraryItemFile): a file or a link, never a folder; nothing
  // for a refused id.
  void DeleteChannel(const Orvane::Client::OrvaneLibraryItemId& item, const IO::Location& root) override;

  // Set operations on identity.
  bool ContainsNewItem(const NewItem& item) const;
  bool ContainsModifiedItem(const ModifiedItem& item) const;
  bool ContainsDeletedItem(const DeletedItem& item) const;
  // Remove the first item of that identity, if any.
  void DeleteNewItem(const NewItem& item);
  void DeleteModifiedItem(const ModifiedItem& item);
  void DeleteDeletedItem(const DeletedItem& item);
  // Appends each of the other's items whose identity the list of its kind does not hold yet.
  void Concatenate(const OrvaneLibraryDelta& other);
  // Each of the other's items removes the first item of its identity from the list of its kind.
  void Subtract(const OrvaneLibraryDelta& other);
  bool IsEmpty() const;
  // Empties the lists; the name stays.
  void Clear();
  // The same identities at the same places of each list.
  bool IsEqualByIdentity(const OrvaneLibraryDelta& other) const;
  // Replace the given list with copies of this change set's. REQUIRES: the pointer is not null.
  void GetNewItems(QN::PagedArray<NewItem, 8>* items) const { *items = newItems_.GetItems(); }
  void GetModifiedItems(QN::PagedArray<ModifiedItem, 8>* items) const { *items = modifiedItems_.GetItems(); }
  void GetDeletedItems(QN::PagedArray<DeletedItem, 8>* items) const { *items = deletedItems_.GetItems(); }

  // Brings the local folder `root` up to date from the server at `server` (an "orvane" location, as for the
  // connections): downloads each new and then each modified item, each through a read connection of its
  // own, and deletes the local file of each deleted item (DeleteLibraryItemFile: a file or a link, never a
  // folder). A download creates the missing folders and replaces the file only when it arrived whole, so a
  // failed one keeps the previous copy; an item id that could lead outside `root` or names a version side
  // file (GetLibraryItemLocation) is refused and counts as a failed download. An item both deleted and downloaded
  // (change sets joined) keeps its downloaded copy. True when every download succeeded and no deleted item's file
  // stayed (one in use or that may not be removed): a file left behind would be sent back to the server as a new item
  // by the next comparison. A refused deletion (a folder, an id refused by GetLibraryItemLocation) is not reported (a
  // folder's is logged). An empty change set opens no connection.
  // Nothing is written or deleted through a symbolic link among an item's folders: such a download fails, such a
  // deletion is refused and logged.
  bool Refresh(const IO::Location& server, const IO::Location& root) const;
  // Refresh without its result.
  void Invoke(const IO::Location& server, const IO::Location& root) const;

 private:
  int32_t WriteVersion1(QN::OChannel& channel) const;
  int32_t ReadVersion1(QN::IChannel& channel);

  QN::UniString name_;
  IdentifiedItemList<NewItem> newItems_;
  IdentifiedItemList<ModifiedItem> modifiedItems_;
  IdentifiedItemList<DeletedItem> deletedItems_;
  // The library folders the content files lie in (AddLocalFolder).
  QN::PagedArray<IO::Location, 8> localFolders_;
};

namespace Inner {

// The load-order row of the class information (LibraryLoad.cpp).
void BuildLibraryDeltaClassInfo(const char* row);

}  // namespace Inner

}  // namespace OVC
