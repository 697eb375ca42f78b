/*
 * Locates the "Brassvane" folder in the special folders, tests whether files exist, and makes the
 * library's folders private. MakeOwnFoldersPrivate starts one pass per special folder. Each pass
 * builds the folder's location and hands it to MakeFoldersPrivate, which calls itself for
 * subfolders until its level count runs out.
 */
#include "Base/LocalFiles.hpp"

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Folder.hpp>
#include <IO/Name.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>

namespace Orvane::Server::ManagementTool::Core {

namespace {

const QN::LogLine kNotPrivate{"OVClient", QN::LogLevel::Error,
                              "The folder % may be written by other users and cannot be made private (error %)."};

// The levels below the local data folder's "Brassvane": "ServerManagerCache", then one folder per server.
constexpr int kMonitoringCacheLevels = 2;

// The folder "Brassvane" in the special folder `id`, and the folders below it down to `levelsBelow` levels.
void MakeOwnFoldersPrivateIn(IO::FileSystem::SpecialLocationId id, int levelsBelow) {
  IO::Location base;
  if (IO::fileSystem.GetSpecialLocation(id, base) != IO::Error::NoError) return;
  IO::Location folder = base;
  if (folder.AppendLocalName(IO::Name("Brassvane")) == IO::Error::NoError) {
    MakeFoldersPrivate(base, folder, levelsBelow);
  }
}

}  // namespace

IO::Location GetRoamingProfileFolderLocation() {
  IO::Location location;
  // Either failure gives an empty location, so callers must check for one before using the result.
  if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::RoamingFolder, location) != 0) return IO::Location();
  if (location.AppendLocalName(IO::Name("Brassvane")) != 0) return IO::Location();
  return location;
}

// An exception counts as absence, so false can also mean that the check itself failed.
bool FileExist(const IO::Location& location) {
  try {
    IO::File file(location, IO::File::CheckOnly);
    return file.GetStatus() == 0;
  } catch (const QN::QNException&) {
    return false;
  }
}

void MakeFoldersPrivate(const IO::Location& base, const IO::Location& folder, int levelsBelow) {
  const int32_t status = IO::fileSystem.MakeFolderPrivate(base, folder);
  // A folder that does not exist yet has nothing to protect, so this ends quietly, without a log
  // line.
  if (status == IO::Error::NotFound) return;
  if (status != IO::Error::NoError) {
    QN::logger.Write(kNotPrivate, folder.ToNativePath(), status);
    return;
  }
  // Starting with 2, the folder, its children and its grandchildren are handled; the grandchildren
  // arrive with 0 and stop here.
  if (levelsBelow <= 0) return;
  IO::Folder(folder).Enumerate(
      [&base, levelsBelow](const IO::Folder::Entry& entry) {
        if (entry.exactName) MakeFoldersPrivate(base, entry.location, levelsBelow - 1);
        return true;
      },
      IO::Folder::KeepLinks, IO::Folder::Folders);
}

void MakeOwnFoldersPrivate() {
  // Level 0 covers the roaming folder alone, not its subfolders.
  MakeOwnFoldersPrivateIn(IO::FileSystem::RoamingFolder, /*levelsBelow=*/0);
  MakeOwnFoldersPrivateIn(IO::FileSystem::LocalDataFolder, kMonitoringCacheLevels);
}

}  // namespace Orvane::Server::ManagementTool::Core
