/*
 * Describes a local file in the properties its server item carries, and brings single items into
 * the library folder or deletes them there. Both the download and the deletion first resolve the
 * item id below the root, and a refused id ends the call before a connection or folder is opened.
 * A download streams from the service through a binary protocol channel into an atomic writer, and
 * takes its place under the item's name only at the commit. A deletion works by relative names
 * from the opened root folder.
 */
#include "LibraryClient/LibraryItemTransfer.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include <FTM/FileType.hpp>
#include <FTM/FileTypeManager.hpp>
#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/FileDescriptor.hpp>
#include <IO/OpenFolder.hpp>
#include <IO/RelativeLocation.hpp>
#include <QN/Log.hpp>
#include <QN/OChannelX.hpp>
#include <QN/ProtocolX.hpp>

#include "LibraryClient/AtomicFileOBinaryChannel.hpp"
#include "LibraryClient/LibraryItemLocation.hpp"
#include "LibraryClient/LibraryItemSource.hpp"
#include "LibraryClient/OrvaneLibraryConnectionManager.hpp"
#include "LibraryClient/OrvaneLibraryReadConnection.hpp"
#include "LibraryClient/OrvaneLibraryService.hpp"

namespace OVC {

namespace {

const QN::LogLine kNotAFile{"OVClient", QN::LogLevel::Error, "Deleted library item \"%\" left in place: % is no file."};
const QN::LogLine kThroughLink{"OVClient", QN::LogLevel::Error,
                               "Deleted library item \"%\" not deleted: a symbolic link stands on the way to %."};

// Gives an empty text when the type is unknown, is a group without MIME text, or is a type that
// lists none; the caller then leaves the property out.
QN::UniString GetMimeText(const IO::Location& file) {
  // One manager per thread: the change-set building runs on its caller's thread, whichever that is.
  thread_local const FTM::FileTypeManager types("OVClient.LibraryParts");
  const FTM::TypeID id = types.Identify(file, FTM::RootGroup);
  if (id == FTM::UnknownType) return {};
  // The identified id may stand for a group instead of a single type, and the two are asked
  // through different calls. Here a result of 0 means no text, while GetType below returns 0 for
  // success.
  if (types.IsGroup(id)) {
    char16_t buffer[1024];
    return types.GetGroupMime(id, buffer, 1024) != 0 ? QN::UniString(buffer) : QN::UniString();
  }
  FTM::FileType type;
  return types.GetType(id, type) == 0 && type.GetMimeCount() > 0 ? type.GetMime(0) : QN::UniString();
}

}  // namespace

void GetLibraryItemProperties(const IO::Location& file, const QN::UniString& key,
                              Orvane::Client::LibraryProperties& properties) {
  const QN::UniString mime = GetMimeText(file);
  if (!mime.IsEmpty()) properties.Put("mime-type", mime);
  int64_t time = 0;  // stays 0 for a file that cannot be looked up
  IO::GetFileModificationTime(file, time);
  properties.Put("ModificationTime", QN::UniString::Printf("%d", static_cast<int32_t>(time)));
  PutItemSourceProperties(file, key, properties);
}

bool DownloadLibraryItem(const QN::Guid& library, const Orvane::Client::OrvaneLibraryItemId& item,
                         const IO::Location& server, const IO::Location& root) {
  IO::Location target;
  if (GetLibraryItemLocation(root, item, target) != IO::Error::NoError) return false;
  // Opened before any folder is made, so a server that cannot be reached leaves no empty folders
  // behind.
  OrvaneLibraryReadConnection connection(GetOVLibConnectionManager(), server);
  if (!connection.IsOpen()) return false;
  IO::FileDescriptor folder;
  IO::Name name;
  if (MakeLibraryItemFolders(root, item, folder, name) != IO::Error::NoError) return false;
  // The writer gets the folder descriptor just reached and the bare name, not the path in
  // `target`, which served only to check the id.
  IO::AtomicFileWriter writer(std::move(folder), name, IO::AtomicFileWriter::Options());
  AtomicFileOBinaryChannel file(writer);
  // Each layer refers to the one declared before it, so the declaration order matters: destruction
  // runs backwards and the writer goes last.
  QN::OChannelX content(file, QN::GetBinOProtocolX());
  Orvane::Client::LibraryProperties properties;
  uint32_t size = 0;
  OVLibGetLibraryItemService download(library, item, properties, content, size);
  if (!connection.Invoke(download)) return false;  // the writer, destroyed, discards what arrived
  return writer.Commit() == IO::Error::NoError;
}

int32_t DeleteLibraryItemFile(const Orvane::Client::OrvaneLibraryItemId& item, const IO::Location& root) {
  IO::Location target;
  IO::RelativeLocation relative;
  // `relative` is what gets deleted; `target` only supplies the path for the log lines.
  const int32_t status = GetLibraryItemRelativeLocation(root, item, target, relative);
  if (status != IO::Error::NoError) return status;
  const IO::OpenFolder folder(root);
  if (folder.GetStatus() != IO::Error::NoError) return folder.GetStatus();
  // Deletes a file, or a link itself, but never a folder, nor anything behind a link among its folders.
  const int32_t deleted = folder.DeleteFile(relative);
  // A link among its folders leads out of the library folder, or to another place in it: nothing there is
  // the item's.
  if (deleted == IO::Error::IllegalLocation) {
    QN::logger.Write(kThroughLink, item.GetText(), IO::LocationToPath(target));
  }
  if (deleted == IO::Error::WrongEntryType) QN::logger.Write(kNotAFile, item.GetText(), IO::LocationToPath(target));
  return deleted;
}

}  // namespace OVC
