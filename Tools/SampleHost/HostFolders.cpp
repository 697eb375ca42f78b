#include "HostFolders.hpp"

#include <fstream>
#include <system_error>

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

// Why the entry `data` of the picture folder is not the demo's data folder of an earlier run; none when it is.
std::optional<std::string> NotTheDemosDataFolder(const fs::path& data) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(data, error);
  if (fs::is_symlink(status)) return "is a link, which the demo does not follow";
  if (fs::is_regular_file(status)) return "is a file, not a folder";
  if (!fs::is_directory(status)) return "is not a folder";
  if (!fs::is_regular_file(data / kDataFolderMark, error)) {
    return std::string("was not made by the demo (it has no file ") + kDataFolderMark + ")";
  }
  return std::nullopt;
}

// Empties the data folder of an earlier run, which holds the mark; refuses any other entry named so.
std::optional<std::string> RemoveEarlierDataFolder(const fs::path& data) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(data, error))) return std::nullopt;
  if (const std::optional<std::string> reason = NotTheDemosDataFolder(data)) {
    return "The demo keeps its data in " + data.string() + ", which is there but " + *reason +
           ": the demo leaves it as it is; name another picture folder";
  }
  fs::remove_all(data, error);
  if (error)
    return "The demo's data folder " + data.string() + " of an earlier run cannot be removed: " + error.message();
  return std::nullopt;
}

// Makes the data folder and marks it as the demo's before anything goes into it.
std::optional<std::string> MakeDataFolder(const fs::path& data) {
  std::error_code error;
  fs::create_directory(data, error);
  if (error) return CannotBeMade(data, error);
  std::ofstream mark(data / kDataFolderMark);
  mark << "ovclient-demo made this folder and empties it at the start of each run.\n";
  mark.close();
  if (!mark) return "The folder " + data.string() + " cannot be written";
  fs::create_directory(data / "profile", error);
  if (error) return CannotBeMade(data / "profile", error);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> UseHostFolders(const fs::path& pictureFolder) {
  std::error_code error;
  const fs::path folder = fs::absolute(pictureFolder, error).lexically_normal();
  if (!error && !KeepsItsBytes(folder)) {
    return "The picture folder " + QN::UniString(folder.string()).ToUtf8() + " cannot be used: its name is not " +
           "UTF-8 (shown with U+FFFD for the bytes that are not), and the library keeps paths as Unicode text; " +
           "name another picture folder";
  }
  if (!error) fs::create_directories(folder, error);
  if (error) return CannotBeMade(pictureFolder, error);
  const fs::path data = folder / "data";
  if (std::optional<std::string> refused = RemoveEarlierDataFolder(data)) return refused;
  if (std::optional<std::string> failed = MakeDataFolder(data)) return failed;
  IO::fileSystem.SetSpecialLocationRoot(LocationOf(data / "profile"));
  OVC::RegisteredProjects::Init(LocationOf(data), "Projects", "Libraries");
  VX::UserDataStore::SetFolder(folder / "user-data");
  return std::nullopt;
}

}  // namespace SampleHost
