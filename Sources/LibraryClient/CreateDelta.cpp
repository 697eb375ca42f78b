#include "LibraryClient/CreateDelta.hpp"

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/Folder.hpp>
#include <QN/HashTable.hpp>
#include <QN/OChannelX.hpp>
#include <QN/ProtocolX.hpp>

#include "LibraryClient/ComparingOBinaryChannel.hpp"
#include "LibraryClient/LibraryItemLocation.hpp"
#include "LibraryClient/LibraryItemSource.hpp"
#include "LibraryClient/LibraryItemTransfer.hpp"
#include "LibraryClient/OrvaneLibraryConnectionManager.hpp"
#include "LibraryClient/OrvaneLibraryReadConnection.hpp"
#include "LibraryClient/OrvaneLibraryService.hpp"

namespace OVC {

namespace {

using Orvane::Client::LibraryPartInfo;
using Orvane::Client::LibraryProperties;

// A server item as the comparison keeps it, by the key of its local file (LibraryItemSource.hpp). Only the presence of
// a key is used.
struct OVLibItemRefreshStruct {
  QN::UniString modificationTime;
  QN::UniString itemId;
};

// What one CreateDelta works with.
struct DeltaContext {
  OrvaneLibraryDelta& changes;
  const IO::Location& root;
  const QN::Guid& library;
  QN::HashTable<QN::UniString, OVLibItemRefreshStruct> serverItems;
  int32_t walkStatus = 0;  // the first failure of a sub-folder's walk
};

// The local file a server item names, and its key (LibraryItemSource.hpp); false when it names none below the
// root, or a version side file.
bool FindLocalFile(const DeltaContext& context, const LibraryProperties& properties, IO::Location& file,
                   QN::UniString& key) {
  if (!FindItemSource(properties, file, key)) return false;
  // The server names the file: one outside the local folder, or a side file of the folder's own, is never
  // read, so never uploaded.
  IO::RelativeLocation below;
  IO::Name name;
  return file.IsLocalPath() && file.GetDifference(context.root, below) == IO::Error::NoError && !below.IsEmpty() &&
         file.GetLastLocalName(name) == IO::Error::NoError && !IsVersionSideFile(name);
}

// Downloads the item while comparing it with the local file; `differs` tells whether they differ.
int32_t CompareByDownload(const DeltaContext& context, OrvaneLibraryReadConnection& connection,
                          const LibraryPartInfo& item, IO::File& local, bool& differs) {
  ComparingOBinaryChannel channel(local);
  if (channel.GetLocalStatus() != 0) return CreateDeltaError::LocalFileUnreadable;
  QN::OChannelX content(channel, QN::GetBinOProtocolX());
  LibraryProperties scratch;
  uint32_t size = 0;
  OVLibGetLibraryItemService get(context.library, item.itemId, scratch, content, size);
  const bool downloaded = connection.Invoke(get);
  if (channel.Finish() != 0) return CreateDeltaError::LocalFileUnreadable;
  if (!downloaded) return CreateDeltaError::DownloadFailed;
  differs = channel.Differs();
  return 0;
}

// Compares the item with the local file, by its stored fingerprint when it has one, else by download; adds it
// as modified when they differ.
int32_t CompareWithServer(DeltaContext& context, OrvaneLibraryReadConnection& connection, const LibraryPartInfo& item,
                          IO::File& local) {
  const IO::Location& file = local.GetLocation();
  bool differs = false;
  switch (CompareStoredFingerprint(item.properties, file)) {
    case StoredFingerprint::Absent:
      if (const int32_t status = CompareByDownload(context, connection, item, local, differs); status != 0) {
        return status;
      }
      break;
    case StoredFingerprint::Equal:
      break;
    case StoredFingerprint::Different:
      differs = true;
      break;
    case StoredFingerprint::LocalUnreadable:
      return CreateDeltaError::LocalFileUnreadable;
  }
  if (differs) {
    LibraryProperties properties;
    GetLibraryItemProperties(file, properties);
    context.changes.AddModifiedItem(OrvaneLibraryDelta::ModifiedItem(context.library, item.itemId, properties, file));
  }
  return 0;
}

// The server's items: deleted where the local file is missing, modified where its bytes differ.
int32_t CreateDeltaServerPass(DeltaContext& context, OrvaneLibraryReadConnection& connection,
                              const QN::PagedArray<LibraryPartInfo, 8>& items) {
  for (const LibraryPartInfo& item : items) {
    IO::Location file;
    QN::UniString key;
    if (!FindLocalFile(context, item.properties, file, key)) continue;
    QN::UniString time;
    item.properties.Get("ModificationTime", &time);  // never used; a missing one is as good as any
    context.serverItems.Put(key, {time, item.itemId.GetText()});
    IO::File local(file);
    if (local.GetStatus() == IO::Error::NotFound) {
      context.changes.AddDeletedItem(OrvaneLibraryDelta::DeletedItem(context.library, item.itemId));
      continue;
    }
    // Only a missing file is a deleted item: a deletion goes to the server and from there to every client, so
    // a file that cannot be looked up (access denied, a failing disk, a link loop, a name too long) or a
    // folder at its place stops the call instead.
    if (local.GetStatus() != IO::Error::NoError) return CreateDeltaError::LocalFileUnreadable;
    const int32_t status = CompareWithServer(context, connection, item, local);
    if (status != 0) return status;
  }
  return 0;
}

// One entry of the local folder's walk: sub-folders are walked, files that no server item names are new.
bool CreateDeltaFolderVisitor(DeltaContext& context, const IO::Folder::Entry& entry) {
  if (entry.isFolder) {
    const IO::Folder inner(entry.location);
    // Replaced by a file since it was listed: nothing to walk.
    if (inner.GetStatus() == IO::Error::WrongEntryType) return true;
    const int32_t status = inner.Enumerate(
        [&](const IO::Folder::Entry& innerEntry) { return CreateDeltaFolderVisitor(context, innerEntry); });
    if (status != 0 && context.walkStatus == 0) context.walkStatus = status;
    return status == 0;
  }
  if (IsVersionSideFile(entry.name)) return true;
  if (context.serverItems.ContainsKey(GetItemSourceKey(entry.location))) return true;
  IO::RelativeLocation relative;
  if (entry.location.GetDifference(context.root, relative) != IO::Error::NoError) return true;
  LibraryProperties properties;
  GetLibraryItemProperties(entry.location, properties);
  context.changes.AddNewItem(OrvaneLibraryDelta::NewItem(context.library, Orvane::Client::OrvaneLibraryItemId(relative),
                                                         properties, entry.location));
  return true;
}

}  // namespace

int32_t CreateDelta(OrvaneLibraryDelta* changes, const IO::Location& local, IO::Location server,
                    const QN::Guid& library) {
  // The local folder first: without it every server item would look deleted.
  const IO::Folder folder(local);
  if (folder.GetStatus() != IO::Error::NoError) return folder.GetStatus();
  OrvaneLibraryReadConnection connection(GetOVLibConnectionManager(), server);
  if (!connection.IsOpen()) return CreateDeltaError::NoServer;
  QN::PagedArray<LibraryPartInfo, 8> items;
  Orvane::Client::LibraryFilter everything{QN::UniString(), LibraryProperties()};
  OVLibGetLibraryItemListService list(library, everything, items);
  if (!connection.Invoke(list)) return CreateDeltaError::NoItemList;

  DeltaContext context{*changes, local, library, {}, 0};
  int32_t status = CreateDeltaServerPass(context, connection, items);
  if (status != 0) return status;
  status = folder.Enumerate([&](const IO::Folder::Entry& entry) { return CreateDeltaFolderVisitor(context, entry); });
  return context.walkStatus != 0 ? context.walkStatus : status;
}

}  // namespace OVC
