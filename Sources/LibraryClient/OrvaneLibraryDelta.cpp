/*
 * Holds the three item lists of a change set, moves them to and from a binary record, and opens or
 * deletes the local files behind the items. Write and Read each open a frame and go through the
 * version 1 methods to the section, item and property helpers, which must treat the fields in the
 * same order on both sides. A status of 0 means carry on; the first other value stops the work and
 * is handed up to the caller. BuildLibraryDeltaClassInfo has to run before a record is written or
 * read, since both frames use the class information it builds.
 */
#include "LibraryClient/OrvaneLibraryDelta.hpp"

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/FileOBinaryChannel.hpp>
#include <IO/RelativeLocation.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/Exceptions.hpp>
#include <QN/HashTablePrivate.hpp>
#include <QN/InputFrame.hpp>
#include <QN/OutputFrame.hpp>

#include "Base/LibraryExitList.hpp"
#include "Base/LoadTimeObject.hpp"
#include "LibraryClient/ItemContentIBinaryChannel.hpp"
#include "LibraryClient/LibraryItemLocation.hpp"
#include "LibraryClient/LibraryItemTransfer.hpp"

namespace OVC {

namespace {

constinit Inner::LoadTimeObject<QN::ClassInfo> deltaClassInfo;

using Orvane::Client::LibraryProperties;

// Replaces what `items` held with copies cut down to the protocol's base type. Nothing is lost by
// the cut, because the item types of this class add no fields.
template <typename Base, typename Own>
void CopyOut(const IdentifiedItemList<Own>& list, QN::PagedArray<Base, 8>* items) {
  items->Clear();
  for (const Own& item : list) items->Push(static_cast<const Base&>(item));
}

// Writes the fields in order, stopping at the first non-zero status, which it returns.
template <typename... Fields>
int32_t WriteFields(QN::OChannel& channel, const Fields&... fields) {
  // The comma fold runs from left to right, and the conditional skips the call once a status is
  // set: if the second of three fields gives 5, the third is not written and 5 is returned.
  int32_t status = 0;
  ((status = status != 0 ? status : fields.Write(channel)), ...);
  return status;
}

// The counterpart of WriteFields: name the fields in the order they were written. Those after a
// failed one keep the values they had.
template <typename... Fields>
int32_t ReadFields(QN::IChannel& channel, Fields&... fields) {
  int32_t status = 0;
  ((status = status != 0 ? status : fields.Read(channel)), ...);
  return status;
}

int32_t WriteProperties(QN::OChannel& channel, const LibraryProperties& properties) {
  QN::OutputFrame frame(channel, QN::HashTablePrivate::classInfo);
  // The count goes first because ReadProperties relies on it alone to know how many pairs follow.
  int32_t status = channel.WriteULong(static_cast<uint32_t>(properties.GetSize()));
  for (const auto& [key, value] : properties) {
    if (status != 0) break;
    status = WriteFields(channel, key, value);
  }
  return frame.Finish(status);
}

int32_t ReadProperties(QN::IChannel& channel, LibraryProperties& properties) {
  // Cleared before the frame is opened, so a failed read cannot leave older entries behind.
  properties.Clear();
  QN::InputFrame frame(channel, QN::HashTablePrivate::classInfo);
  if (frame.GetStatus() != 0) return frame.GetStatus();
  uint32_t count = 0;
  int32_t status = channel.ReadULong(count);
  for (uint32_t i = 0; i < count && status == 0; ++i) {
    QN::UniString key;
    QN::UniString value;
    status = ReadFields(channel, key, value);
    // A pair enters the table only when both its texts were read; the pairs before a failure stay,
    // so the caller has to heed the status.
    if (status == 0) properties.Put(key, value);
  }
  return frame.Finish(status);
}

// Modified items are written here too, having no overload of their own, so a change to these
// fields alters both sections of the record and needs the same change in ReadItem.
int32_t WriteItem(QN::OChannel& channel, const Orvane::Client::NewItem& item) {
  int32_t status = WriteFields(channel, item.library, item.itemId.GetText(), item.content);
  return status != 0 ? status : WriteProperties(channel, item.properties);
}

int32_t WriteItem(QN::OChannel& channel, const Orvane::Client::DeletedItem& item) {
  return WriteFields(channel, item.library, item.itemId.GetText());
}

template <typename Own>
int32_t WriteSection(QN::OChannel& channel, const IdentifiedItemList<Own>& items) {
  int32_t status = channel.WriteULong(static_cast<uint32_t>(items.GetSize()));
  for (const Own& item : items) {
    if (status != 0) break;
    status = WriteItem(channel, item);
  }
  return status;
}

int32_t ReadItem(QN::IChannel& channel, Orvane::Client::NewItem& item) {
  QN::UniString id;
  int32_t status = ReadFields(channel, item.library, id, item.content);
  if (status == 0) status = ReadProperties(channel, item.properties);
  // The id is set even after a failed read. ReadSection drops such an item, and any other caller
  // must test the status before using it.
  item.itemId = Orvane::Client::OrvaneLibraryItemId(id);
  return status;
}

int32_t ReadItem(QN::IChannel& channel, Orvane::Client::DeletedItem& item) {
  QN::UniString id;
  int32_t status = ReadFields(channel, item.library, id);
  item.itemId = Orvane::Client::OrvaneLibraryItemId(id);
  return status;
}

// Reads a stored count and then that many items, one at a time, stopping at the first failure: the count is
// the input's, so nothing is reserved by it.
template <typename Own>
int32_t ReadSection(QN::IChannel& channel, IdentifiedItemList<Own>& items) {
  int32_t count = 0;
  int32_t status = channel.Read(count);
  for (int32_t i = 0; i < count && status == 0; ++i) {
    Own item;
    status = ReadItem(channel, item);
    if (status == 0) items.Append(item);
  }
  return status;
}

// Copies every item, repeated identities included. The two lists must be different ones, since the
// loop would otherwise grow the list it is walking.
template <typename Own>
void Append(IdentifiedItemList<Own>& to, const IdentifiedItemList<Own>& from) {
  for (const Own& item : from) to.Append(item);
}

// The folder `content` is reached from: the deepest of `folders` it lies in, else its own folder.
IO::Location LibraryFolderOf(const IO::Location& content, const QN::PagedArray<IO::Location, 8>& folders) {
  // The folders that pass the test all lie on the one path to `content`, so the longest is the
  // deepest: for /a/b/c.gsm with /a and /a/b recorded, /a/b wins. A folder equal to `content`
  // leaves an empty difference and does not count.
  const IO::Location* deepest = nullptr;
  for (const IO::Location& folder : folders) {
    IO::RelativeLocation below;
    if (content.GetDifference(folder, below) == IO::Error::NoError && !below.IsEmpty() &&
        (deepest == nullptr || folder.GetLocalLength() > deepest->GetLocalLength())) {
      deepest = &folder;
    }
  }
  if (deepest != nullptr) return *deepest;
  IO::Location own = content;
  own.DeleteLastLocalName();
  return own;
}

}  // namespace

// Only binds a reference to storage that exists from the start, so it does not depend on the order
// of static initialization. The object behind it is usable once BuildLibraryDeltaClassInfo has
// run.
constinit const QN::ClassInfo& OrvaneLibraryDelta::classInfo = deltaClassInfo.Get();

OrvaneLibraryDelta::~OrvaneLibraryDelta() = default;

int32_t OrvaneLibraryDelta::Write(QN::OChannel& channel) const {
  QN::OutputFrame frame(channel, classInfo);
  // Only the layout of major version 1 is known here; for any other, no section is written and the
  // result of closing the frame is returned.
  if (frame.GetMajorVersion() != 1) return frame.Close();
  return frame.Finish(WriteVersion1(channel));
}

int32_t OrvaneLibraryDelta::WriteVersion1(QN::OChannel& channel) const {
  int32_t status = WriteSection(channel, newItems_);
  if (status == 0) status = WriteSection(channel, modifiedItems_);
  return status != 0 ? status : WriteSection(channel, deletedItems_);
}

int32_t OrvaneLibraryDelta::Read(QN::IChannel& channel) {
  QN::InputFrame frame(channel, classInfo);
  if (frame.GetStatus() != 0) return frame.GetStatus();
  if (frame.GetMajorVersion() != 1) return kOtherVersion;
  // Read apart and kept only when the whole record, its frame's end included, read well.
  OrvaneLibraryDelta read;
  const int32_t status = frame.Finish(read.ReadVersion1(channel));
  if (status != 0) return status;
  // The items read go after those already in the lists, so reading two records into one change set
  // joins them.
  Append(newItems_, read.newItems_);
  Append(modifiedItems_, read.modifiedItems_);
  Append(deletedItems_, read.deletedItems_);
  return 0;
}

// A failure in a later section leaves the earlier lists filled, which is why Read calls this on a
// separate object.
int32_t OrvaneLibraryDelta::ReadVersion1(QN::IChannel& channel) {
  int32_t status = ReadSection(channel, newItems_);
  if (status == 0) status = ReadSection(channel, modifiedItems_);
  return status != 0 ? status : ReadSection(channel, deletedItems_);
}

void OrvaneLibraryDelta::AddNewItem(const Orvane::Client::NewItem& item) { newItems_.AddUnlessListed(item); }

// An rvalue of this class's own NewItem picks this overload; lvalues and the protocol's items go
// to the copying one.
void OrvaneLibraryDelta::AddNewItem(NewItem&& item) { newItems_.AddUnlessListed(std::move(item)); }

void OrvaneLibraryDelta::AddModifiedItem(const Orvane::Client::ModifiedItem& item) {
  modifiedItems_.AddUnlessListed(item);
}

void OrvaneLibraryDelta::AddDeletedItem(const Orvane::Client::DeletedItem& item) {
  deletedItems_.AddUnlessListed(item);
}

void OrvaneLibraryDelta::GetNewItems(QN::PagedArray<Orvane::Client::NewItem, 8>* items) const {
  CopyOut(newItems_, items);
}

void OrvaneLibraryDelta::GetModifiedItems(QN::PagedArray<Orvane::Client::ModifiedItem, 8>* items) const {
  CopyOut(modifiedItems_, items);
}

void OrvaneLibraryDelta::GetDeletedItems(QN::PagedArray<Orvane::Client::DeletedItem, 8>* items) const {
  CopyOut(deletedItems_, items);
}

QN::CountedPtr<QN::IBinaryChannel> OrvaneLibraryDelta::GetReadChannel(const IO::Location& content, uint32_t& size) {
  // Set first, so that each return of an empty reference also reports size 0.
  size = 0;
  // The size is the open file's, never one looked up by the path before: a part saved in between would go up
  // cut to the old size. The channel fails the upload if the file changes after it was opened.
  auto* file = new ItemContentIBinaryChannel(content, LibraryFolderOf(content, localFolders_));
  // The counted pointer takes hold before the checks, so the early return lets the object go. The
  // plain pointer stays in use because status and size are asked of the concrete type.
  QN::CountedPtr<QN::IBinaryChannel> channel(file);
  // A size of 4294967295 still passes; 4294967296 is refused, as the cast below would turn it into
  // 0.
  if (file->GetStatus() != IO::Error::NoError || file->GetSize() > std::numeric_limits<uint32_t>::max()) return {};
  size = static_cast<uint32_t>(file->GetSize());
  return channel;
}

void OrvaneLibraryDelta::AddLocalFolder(const IO::Location& folder) {
  if (!localFolders_.Contains(folder)) localFolders_.Push(folder);
}

QN::CountedPtr<QN::OBinaryChannel> OrvaneLibraryDelta::GetWriteChannel(const Orvane::Client::OrvaneLibraryItemId& item,
                                                                       const IO::Location& root) {
  IO::Location target;
  IO::FileDescriptor folder;
  IO::Name name;
  // The order matters: the id is checked first, and the short circuit keeps a refused id from
  // creating any folders.
  if (GetLibraryItemLocation(root, item, target) != IO::Error::NoError ||
      MakeLibraryItemFolders(root, item, folder, name) != IO::Error::NoError) {
    return {};
  }
  // The writer gets the opened folder and the bare name, so it need not walk the path again;
  // `target` is passed along as the channel's location. Only an IOException becomes an empty
  // reference.
  try {
    return QN::CountedPtr<QN::OBinaryChannel>(new IO::FileOBinaryChannel(
        std::make_unique<IO::AtomicFileWriter>(std::move(folder), name, IO::AtomicFileWriter::Options()), target));
  } catch (const QN::IOException&) {
    return {};
  }
}

// The interface has no way to report the result, so it is dropped. Refresh needs it and therefore
// calls DeleteLibraryItemFile itself.
void OrvaneLibraryDelta::DeleteChannel(const Orvane::Client::OrvaneLibraryItemId& item, const IO::Location& root) {
  (void)DeleteLibraryItemFile(item, root);
}

bool OrvaneLibraryDelta::ContainsNewItem(const NewItem& item) const { return newItems_.Contains(item); }

bool OrvaneLibraryDelta::ContainsModifiedItem(const ModifiedItem& item) const { return modifiedItems_.Contains(item); }

bool OrvaneLibraryDelta::ContainsDeletedItem(const DeletedItem& item) const { return deletedItems_.Contains(item); }

// Takes out one entry only. Read can leave an identity listed twice, and then ContainsNewItem
// stays true after one call.
void OrvaneLibraryDelta::DeleteNewItem(const NewItem& item) { newItems_.DeleteFirst(item); }

void OrvaneLibraryDelta::DeleteModifiedItem(const ModifiedItem& item) { modifiedItems_.DeleteFirst(item); }

void OrvaneLibraryDelta::DeleteDeletedItem(const DeletedItem& item) { deletedItems_.DeleteFirst(item); }

// Each kind is compared with its own list only, so an item deleted in one set and new in the other
// ends up in both lists; Refresh settles that case by keeping the downloaded copy.
void OrvaneLibraryDelta::Concatenate(const OrvaneLibraryDelta& other) {
  for (const NewItem& item : other.newItems_) newItems_.AddUnlessListed(item);
  for (const ModifiedItem& item : other.modifiedItems_) modifiedItems_.AddUnlessListed(item);
  for (const DeletedItem& item : other.deletedItems_) deletedItems_.AddUnlessListed(item);
  // The folders must come along, or GetReadChannel would reach the joined items' content from its
  // own folder instead of the library folder.
  for (const IO::Location& folder : other.localFolders_) AddLocalFolder(folder);
}

// The recorded folders are left alone, as the remaining items may still need them to reach their
// content.
void OrvaneLibraryDelta::Subtract(const OrvaneLibraryDelta& other) {
  newItems_.Subtract(other.newItems_);
  modifiedItems_.Subtract(other.modifiedItems_);
  deletedItems_.Subtract(other.deletedItems_);
}

bool OrvaneLibraryDelta::IsEmpty() const {
  // The name and the recorded folders do not count: a comparison that found no differences but
  // recorded its folder is still empty.
  return newItems_.IsEmpty() && modifiedItems_.IsEmpty() && deletedItems_.IsEmpty();
}

void OrvaneLibraryDelta::Clear() {
  newItems_.Clear();
  modifiedItems_.Clear();
  deletedItems_.Clear();
  localFolders_.Clear();
}

// Order counts, so A, B differs from B, A. Content locations, properties, names and recorded
// folders are not compared.
bool OrvaneLibraryDelta::IsEqualByIdentity(const OrvaneLibraryDelta& other) const {
  return newItems_.HasSameIdentities(other.newItems_) && modifiedItems_.HasSameIdentities(other.modifiedItems_) &&
         deletedItems_.HasSameIdentities(other.deletedItems_);
}

namespace Inner {

void BuildLibraryDeltaClassInfo(const char* row) {
  // Write and Read handle major version 1 alone, so a new major number here needs a branch in
  // both.
  deltaClassInfo.Build("OVC::OrvaneLibraryDelta", QN::ClassVersion(1, 0));
  AtLibraryExit(row, [] { deltaClassInfo.Destroy(); });
}

}  // namespace Inner

}  // namespace OVC
