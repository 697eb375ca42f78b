#include "HostFolders.hpp"

#include <fcntl.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include <IO/Errors.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <QN/UniString.hpp>
#include <VX/UserDataStore.hpp>

#include "ProjectAccess/RegisteredProjects.hpp"

namespace SampleHost {

namespace {

namespace fs = std::filesystem;

// Whether the path survives the library's text form as it is: the library keeps paths as Unicode text, so a name
// that is not UTF-8 would name another file there.
bool KeepsItsBytes(const fs::path& path) { return QN::UniString(path.string()).ToUtf8() == path.string(); }

IO::Location LocationOf(const fs::path& path) { return IO::LocationFromPath(QN::UniString(path.string())); }

std::string CannotBeMade(const fs::path& folder, const std::error_code& error) {
  return "The folder " + folder.string() + " cannot be made: " + error.message();
}

// Takes the picture folder's lock for the run: its lock file, never a link, held open with an exclusive lock.
std::optional<std::string> LockPictureFolder(const fs::path& folder, IO::FileDescriptor& lock) {
  const fs::path file = folder / kLockFile;
  const int32_t status = lock.OpenExclusive(file.string(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (status == IO::Error::NoError) return std::nullopt;
  if (status == IO::Error::InUse) {
    return "Another run of the demo is using the picture folder " + folder.string() +
           ": wait until it ends, or name another picture folder";
  }
  const std::string failure = std::generic_category().message(errno);
  std::error_code error;
  const std::string reason =
      fs::is_symlink(fs::symlink_status(file, error)) ? "it is a link, which the demo does not follow" : failure;
  return "The demo's lock file " + file.string() + " cannot be opened: " + reason + "; name another picture folder";
}

// A user-data folder without the mark may be one that the demo made before it marked its folders: the user may
// remove it, as it holds nothing but what the demo writes again.
constexpr const char* kEarlierUserDataHint =
    ", or remove it if an earlier run of the demo made it (it holds only the open dialog's column widths)";

// Why the entry `folder` of the picture folder is not a folder the demo made; none when it is.
std::optional<std::string> NotTheDemosFolder(const fs::path& folder) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(folder, error);
  if (fs::is_symlink(status)) return "is a link, which the demo does not follow";
  if (fs::is_regular_file(status)) return "is a file, not a folder";
  if (!fs::is_directory(status)) return "is not a folder";
  if (!fs::is_regular_file(folder / kFolderMark, error)) {
    return std::string("was not made by the demo (it has no file ") + kFolderMark + ")";
  }
  return std::nullopt;
}

// Refuses an entry `folder` of the picture folder that the demo did not make; `what` says what the demo keeps
// there, `hint` what the user may do besides naming another picture folder.
std::optional<std::string> RefuseAnotherFolder(const fs::path& folder, const std::string& what,
                                               const std::string& hint) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(folder, error))) return std::nullopt;
  const std::optional<std::string> reason = NotTheDemosFolder(folder);
  if (!reason) return std::nullopt;
  return "The demo keeps " + what + " in " + folder.string() + ", which is there but " + *reason +
         ": the demo leaves it as it is; name another picture folder" + hint;
}

// Empties the data folder of an earlier run, which holds the mark.
std::optional<std::string> RemoveEarlierDataFolder(const fs::path& data) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(data, error))) return std::nullopt;
  fs::remove_all(data, error);
  if (error)
    return "The demo's data folder " + data.string() + " of an earlier run cannot be removed: " + error.message();
  return std::nullopt;
}

// Makes the folder `folder` and marks it as the demo's before anything goes into it; `use` says what the demo
// does with it.
std::optional<std::string> MakeMarkedFolder(const fs::path& folder, const char* use) {
  std::error_code error;
  fs::create_directory(folder, error);
  if (error) return CannotBeMade(folder, error);
  std::ofstream mark(folder / kFolderMark);
  mark << "ovclient-demo made this folder " << use << ".\n";
  mark.close();
  if (!mark) return "The folder " + folder.string() + " cannot be written";
  return std::nullopt;
}

// Makes the data folder, marked, with its "profile" folder.
std::optional<std::string> MakeDataFolder(const fs::path& data) {
  if (std::optional<std::string> failed = MakeMarkedFolder(data, "and empties it at the start of each run")) {
    return failed;
  }
  std::error_code error;
  fs::create_directory(data / "profile", error);
  if (error) return CannotBeMade(data / "profile", error);
  return std::nullopt;
}

// Makes the user-data folder, marked, unless an earlier run made it.
std::optional<std::string> MakeUserDataFolder(const fs::path& userData) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(userData, error))) return std::nullopt;
  return MakeMarkedFolder(userData, "and keeps its files from run to run");
}

}  // namespace

std::optional<std::string> UseHostFolders(const fs::path& pictureFolder, IO::FileDescriptor& lock) {
  std::error_code error;
  const fs::path folder = fs::absolute(pictureFolder, error).lexically_normal();
  if (!error && !KeepsItsBytes(folder)) {
    return "The picture folder " + QN::UniString(folder.string()).ToUtf8() + " cannot be used: its name is not " +
           "UTF-8 (shown with U+FFFD for the bytes that are not), and the library keeps paths as Unicode text; " +
           "name another picture folder";
  }
  if (!error) fs::create_directories(folder, error);
  if (error) return CannotBeMade(pictureFolder, error);
  if (std::optional<std::string> refused = LockPictureFolder(folder, lock)) return refused;
  const fs::path data = folder / "data";
  const fs::path userData = folder / "user-data";
  if (std::optional<std::string> refused = RefuseAnotherFolder(data, "its data", "")) return refused;
  if (std::optional<std::string> refused =
          RefuseAnotherFolder(userData, "the dialog library's user data", kEarlierUserDataHint)) {
    return refused;
  }
  if (std::optional<std::string> failed = RemoveEarlierDataFolder(data)) return failed;
  if (std::optional<std::string> failed = MakeDataFolder(data)) return failed;
  if (std::optional<std::string> failed = MakeUserDataFolder(userData)) return failed;
  IO::fileSystem.SetSpecialLocationRoot(LocationOf(data / "profile"));
  OVC::RegisteredProjects::Init(LocationOf(data), "Projects", "Libraries");
  VX::UserDataStore::SetFolder(userData);
  return std::nullopt;
}

}  // namespace SampleHost
