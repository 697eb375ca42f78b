#include "LibraryClient/CreateDelta.hpp"

#include <utility>

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/Folder.hpp>
#include <IO/OpenFolder.hpp>
#include <IO/RelativeLocation.hpp>
#include <QN/HashTable.hpp>
#include <QN/Log.hpp>
#include <QN/OChannelX.hpp>
#include <QN/ProtocolX.hpp>

#include "LibraryClient/ComparingOBinaryChannel.hpp"
#include "LibraryClient/LibraryItemLocation.hpp"
#include "LibraryClient/LibraryItemSource.hpp"
#include "LibraryClient/LibraryItemTransfer.hpp"
#include "LibraryClient/LocalItemFilesAhead.hpp"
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

const QN::LogLine kPassedOver{"OVClient", QN::LogLevel::Information,
                              "Library folder entry % passed over: it is no regular file (a symbolic link, a FIFO, "
                              "a socket or a device)."};
const QN::LogLine kNotUtf8{"OVClient", QN::LogLevel::Error,
                           "Library folder entry % passed over: its name is no UTF-8 text, so it cannot be an item."};
const QN::LogLine kSourceThroughLink{
    "OVClient", QN::LogLevel::Error,
    "Library item \"%\" not compared: a symbolic link stands on the way to its file %."};
const QN::LogLine kHeld{"OVClient", QN::LogLevel::Error,
                        "Library item \"%\" not compared: another program holds its file % locked."};
const QN::LogLine kWalkFailed{"OVClient", QN::LogLevel::Error, "Library folder % cannot be walked (error %)."};

// What one CreateDelta works with.
struct DeltaContext {
  OrvaneLibraryDelta& changes;
  const IO::Location& root;
  const IO::OpenFolder& rootFolder;  // the root held open: the local files are looked up from it
  const QN::Guid& library;
  QN::HashTable<QN::UniString, OVLibItemRefreshStruct> serverItems;
  int32_t walkStatus = 0;  // the first failure of a sub-folder's walk
};

// A local file that another program holds locked is not waited for: the call stops with IO::Error::InUse.
int32_t LocalFileHeld(const LibraryPartInfo& item, const IO::Location& file) {
  QN::logger.Write(kHeld, item.itemId.GetText(), IO::LocationToPath(file));
  return IO::Error::InUse;
}

// A local file that cannot be looked up or opened stops the call: LocalFileUnreadable, but for a process
// without a descriptor left, which is told as such (nothing need be wrong with the file).
int32_t Unreadable(const LocalItemFile& found) {
  return found.status == IO::Error::TooManyOpenFiles ? found.status : CreateDeltaError::LocalFileUnreadable;
}

// Downloads the item while comparing it with its local file, found and opened at its turn; `differs` tells
// whether they differ.
int32_t CompareByDownload(const DeltaContext& context, OrvaneLibraryReadConnection& connection,
                          const LibraryPartInfo& item, const LocalItemFile& found, bool& differs) {
  if (found.status == IO::Error::InUse) return LocalFileHeld(item, found.file);
  // A folder, a FIFO or a device at its place, or a file gone since the lookup: nothing to compare with.
  if (found.status != 0) return Unreadable(found);
  ComparingOBinaryChannel channel(*found.local);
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

// Compares the item with its local file, by its stored fingerprint when it has one, else by download; adds it
// as modified when they differ.
int32_t CompareWithServer(DeltaContext& context, OrvaneLibraryReadConnection& connection, const LibraryPartInfo& item,
                          const LocalItemFile& found) {
  const IO::Location& file = found.file;
  bool differs = false;
  switch (CompareStoredFingerprint(item.properties, file)) {
    case StoredFingerprint::Absent:
      if (const int32_t status = CompareByDownload(context, connection, item, found, differs); status != 0) {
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
    case StoredFingerprint::LocalInUse:
      return LocalFileHeld(item, file);
  }
  if (differs) {
    LibraryProperties properties;
    GetLibraryItemProperties(file, found.key, properties);
    context.changes.AddModifiedItem(OrvaneLibraryDelta::ModifiedItem(context.library, item.itemId, properties, file));
  }
  return 0;
}

// The server's items: deleted where the local file is missing, modified where its bytes differ. The local files
// are found and opened ahead, on a thread of their own, while the items before them download, and each is taken
// as it is at its turn.
int32_t CreateDeltaServerPass(DeltaContext& context, OrvaneLibraryReadConnection& connection,
                              const QN::PagedArray<LibraryPartInfo, 8>& items) {
  LocalItemFilesAhead localFiles(items, context.root, context.rootFolder);
  for (const LibraryPartInfo& item : items) {
    const LocalItemFile found = localFiles.Next();
    if (found.kind == LocalItemFile::Kind::NoItemFile) continue;
    // What lies behind a link (the file's own name included) is no file of the library folder, so it is
    // neither read (and uploaded) nor reported deleted.
    if (found.kind == LocalItemFile::Kind::BehindALink) {
      QN::logger.Write(kSourceThroughLink, item.itemId.GetText(), IO::LocationToPath(found.file));
      continue;
    }
    QN::UniString time;
    item.properties.Get("ModificationTime", &time);  // never used; a missing one is as good as any
    context.serverItems.Put(found.key, {time, item.itemId.GetText()});
    if (found.kind == LocalItemFile::Kind::Missing) {
      context.changes.AddDeletedItem(OrvaneLibraryDelta::DeletedItem(context.library, item.itemId));
      continue;
    }
    // Only a missing file is a deleted item: a deletion goes to the server and from there to every client, so
    // a file that cannot be looked up (access denied, a failing disk, a name too long) or a folder at its place
    // stops the call instead.
    if (found.kind == LocalItemFile::Kind::LookUpFailed) return Unreadable(found);
    const int32_t status = CompareWithServer(context, connection, item, found);
    if (status != 0) return status;
  }
  return 0;
}

// One entry of the walk (below); Walk calls it for each entry it lists.
bool CreateDeltaFolderVisitor(DeltaContext& context, const IO::Folder::Entry& entry);

// Lists a folder for the walk. Symbolic links are listed as links, never gone through: a link to a folder
// would lead out of the local folder, or back into it without end. A failure is logged and kept.
int32_t Walk(DeltaContext& context, const IO::Folder& folder) {
  const int32_t status = folder.Enumerate(
      [&](const IO::Folder::Entry& entry) { return CreateDeltaFolderVisitor(context, entry); }, IO::Folder::KeepLinks);
  if (status != 0 && status != IO::Error::Cancelled) {
    QN::logger.Write(kWalkFailed, IO::LocationToPath(folder.GetLocation()), status);
    if (context.walkStatus == 0) context.walkStatus = status;
  }
  return status;
}

// One entry of the local folder's walk: sub-folders are walked, regular files that no server item names are new.
// Nothing else is an item: links, FIFOs, sockets and devices are passed over, and so is a name that is no UTF-8
// text (it cannot be reached through its location), each of them logged.
bool CreateDeltaFolderVisitor(DeltaContext& context, const IO::Folder::Entry& entry) {
  if (!entry.exactName) {
    QN::logger.Write(kNotUtf8, IO::LocationToPath(entry.location));
    return true;
  }
  if (entry.kind == IO::Folder::Kind::Folder) {
    const IO::Folder inner(entry.location);
    // Replaced by a file since it was listed: nothing to walk.
    if (inner.GetStatus() == IO::Error::WrongEntryType) return true;
    return Walk(context, inner) == 0;
  }
  if (entry.kind != IO::Folder::Kind::RegularFile) {
    QN::logger.Write(kPassedOver, IO::LocationToPath(entry.location));
    return true;
  }
  if (IsVersionSideFile(entry.name)) return true;
  const QN::UniString key = GetItemSourceKey(entry.location);
  if (context.serverItems.ContainsKey(key)) return true;
  IO::RelativeLocation relative;
  if (entry.location.GetDifference(context.root, relative) != IO::Error::NoError) return true;
  OrvaneLibraryDelta::NewItem item(context.library, Orvane::Client::OrvaneLibraryItemId(relative), {}, entry.location);
  GetLibraryItemProperties(entry.location, key, item.properties);
  context.changes.AddNewItem(std::move(item));
  return true;
}

}  // namespace

int32_t CreateDelta(OrvaneLibraryDelta* changes, const IO::Location& local, IO::Location server,
                    const QN::Guid& library) {
  // The local folder first: without it every server item would look deleted.
  const IO::Folder folder(local);
  if (folder.GetStatus() != IO::Error::NoError) return folder.GetStatus();
  const IO::OpenFolder rootFolder(local);
  if (rootFolder.GetStatus() != IO::Error::NoError) return rootFolder.GetStatus();
  OrvaneLibraryReadConnection connection(GetOVLibConnectionManager(), server);
  if (!connection.IsOpen()) return CreateDeltaError::NoServer;
  QN::PagedArray<LibraryPartInfo, 8> items;
  Orvane::Client::LibraryFilter everything{QN::UniString(), LibraryProperties()};
  OVLibGetLibraryItemListService list(library, everything, items);
  if (!connection.Invoke(list)) return CreateDeltaError::NoItemList;

  // The items' files are read again at the upload: from this folder, as the comparison reached them.
  changes->AddLocalFolder(local);
  DeltaContext context{*changes, local, rootFolder, library, {}, 0};
  int32_t status = CreateDeltaServerPass(context, connection, items);
  if (status != 0) return status;
  status = Walk(context, folder);
  return context.walkStatus != 0 ? context.walkStatus : status;
}

}  // namespace OVC
