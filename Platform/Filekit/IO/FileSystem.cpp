/*
 * Finds the special folders, tells entry types, makes folders and deletes trees, turning errno
 * into the library's error codes. Locations must be local paths before the system is asked about
 * them. The lock guards only the special-location root and the ids made to fail; disk work runs
 * outside it. GetSpecialLocation makes a missing folder through CreateFolderTree, and Delete walks
 * a tree with Folder::Enumerate, while Folder in turn calls back into the one global object
 * defined here.
 */
#include <IO/FileSystem.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <IO/Errors.hpp>
#include <IO/FileDescriptor.hpp>
#include <IO/Name.hpp>
#include <IO/RelativeLocation.hpp>
#include <IO/SystemCalls.hpp>
#include <QN/Synchronized.hpp>

namespace IO {

FileSystem fileSystem;

namespace {

// Moves `folder` from the folder it holds open to the folder `name` in it, following no link:
// IO::Error::IllegalLocation for a symbolic link there, IO::Error::WrongEntryType for anything else but a folder.
// `folder` is left as it was on failure.
int32_t OpenInnerFolder(FileDescriptor& folder, const Name& name) {
  const std::string text = name.GetText().ToUtf8();
  FileDescriptor inner(
      ::openat(folder.Get(), text.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (inner.IsOpen()) {
    folder = std::move(inner);
    return Error::NoError;
  }
  // Saved first, since fstatat may overwrite errno. The second look is needed because an open with
  // O_DIRECTORY and O_NOFOLLOW can fail for a link with the same ENOTDIR as for a plain file. It
  // only chooses the error code; nothing is opened on the strength of it.
  const int error = errno;
  struct stat info {};
  const bool link = ::fstatat(folder.Get(), text.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
  return link ? Error::IllegalLocation : Error::FromErrno(error);
}

// A relative value counts as unset: XDG_DATA_HOME=data leads to .local/share under HOME. When HOME
// is missing or relative too, the empty text says that there is no such folder.
QN::UniString EnvironmentFolder(const char* variable, const char* homeRelative) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return QN::UniString(value);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return QN::UniString(std::string(home) + "/" + homeRelative);
}

QN::UniString SystemSpecialFolder(int32_t id) {
  switch (id) {
    case FileSystem::ApplicationFolder: {
      std::error_code error;
      // The link names the running program whatever the working directory or the way it was
      // started.
      std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
      return error ? QN::UniString() : QN::UniString(program.parent_path().string());
    }
    case FileSystem::LocalDataFolder:
      return EnvironmentFolder("XDG_DATA_HOME", ".local/share");
    case FileSystem::RoamingFolder:
      return EnvironmentFolder("XDG_CONFIG_HOME", ".config");
    case FileSystem::TemporaryFolder: {
      const char* temporary = std::getenv("TMPDIR");
      return QN::UniString(temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp");
    }
    default:
      return {};
  }
}

// Also decides which ids exist: for nullptr GetSpecialLocation returns NotFound before any lookup,
// so an id added to SystemSpecialFolder needs a name here as well.
const char* RootSubfolder(int32_t id) {
  switch (id) {
    case FileSystem::ApplicationFolder:
      return "Application";
    case FileSystem::LocalDataFolder:
      return "LocalData";
    case FileSystem::RoamingFolder:
      return "Roaming";
    case FileSystem::TemporaryFolder:
      return "Temp";
    default:
      return nullptr;
  }
}

// The access of a special folder made because it was missing: the per-user folders are their owner's alone.
EntryAccess SpecialFolderAccess(int32_t id) {
  return id == FileSystem::LocalDataFolder || id == FileSystem::RoamingFolder ? EntryAccess::OwnerOnly
                                                                              : EntryAccess::Usual;
}

// These are upper bounds, as mkdir takes the umask off: Usual under a umask of 022 gives 0755.
mode_t FolderMode(EntryAccess access) {
  switch (access) {
    case EntryAccess::OwnerOnly:
      return 0700;
    case EntryAccess::OwnerWrites:
      return 0755;
    case EntryAccess::Usual:
      break;
  }
  return 0777;
}

// Makes the folder at `path` and its missing parents with the bits `mode` (less the umask), parents first. Not
// through IO::SystemCalls, whose seam is the exclusive create of one folder (CreateFolder).
int CreateFolders(const std::filesystem::path& path, mode_t mode) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return 0;
  const std::filesystem::path parent = path.parent_path();
  // The recursion ends at a relative path's first name, whose parent is empty, and at the root,
  // which is its own parent.
  if (!parent.empty() && parent != path) {
    const int failure = CreateFolders(parent, mode);
    if (failure != 0) return failure;
  }
  // EEXIST is no failure, because another thread or process may make the folder after the test
  // above. A file at the path gives the same error, which is why CreateFolderTree checks for a
  // folder afterwards.
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return errno;
  return 0;
}

// Works depth first, because rmdir takes only an empty folder. With lstat here and KeepLinks
// below, a link to a folder is handled like a file and never entered, so the tree behind it is not
// walked.
int32_t DeleteTree(const Location& location) {
  std::string path = location.ToNativePath();
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return Error::FromErrno(errno);
  if (!S_ISDIR(info.st_mode)) return DeleteFileUnlessInUse(path);
  Folder folder(location);
  // A visitor that stops the listing makes Enumerate return Cancelled, so the child's real error
  // is kept here and returned first.
  int32_t failure = Error::NoError;
  int32_t status = folder.Enumerate(
      [&](const Folder::Entry& entry) {
        failure = DeleteTree(entry.location);
        return failure == Error::NoError;
      },
      Folder::KeepLinks);
  if (failure != Error::NoError) return failure;
  if (status != Error::NoError) return status;
  std::error_code ignored;
  // Enumerate passes over these files, and any one left would make rmdir fail. Errors of single
  // removals can be ignored because rmdir then reports that the folder is not empty.
  for (const auto& leftover : std::filesystem::directory_iterator(path, ignored)) {
    std::filesystem::remove(leftover.path(), ignored);  // stale temporary files of interrupted writers
  }
  return ::rmdir(path.c_str()) == 0 ? Error::NoError : Error::FromErrno(errno);
}

}  // namespace

int32_t FileSystem::GetSpecialLocation(int32_t id, Location& location) const {
  const char* subfolder = RootSubfolder(id);
  if (subfolder == nullptr) return Error::NotFound;
  Location found;
  {
    // Held just long enough to check the id and copy the root, so no other thread waits for the
    // folder creation below.
    QN::Synchronized hold(mutex_);
    if (failing_.count(id) != 0) return Error::NotFound;
    found = root_;
  }
  if (found.IsEmpty()) {
    found.SetPath(SystemSpecialFolder(id));
  } else {
    // With the root /tmp/t, id 5 gives /tmp/t/LocalData, and the environment is not consulted.
    found.AppendLocalName(Name(subfolder));
  }
  if (!found.IsLocalPath()) return Error::NotFound;
  int32_t status = CreateFolderTree(found, SpecialFolderAccess(id));
  if (status != Error::NoError) return status;
  location = found;
  return Error::NoError;
}

int32_t FileSystem::GetType(const Location& location, EntryType* type) const {
  if (!location.IsLocalPath()) return Error::IllegalLocation;
  struct stat info {};
  // Follows links, so a link has the type of its target and a broken one is reported as missing.
  // Whatever is not a folder, a device or socket included, counts as FileEntry.
  if (::stat(location.ToNativePath().c_str(), &info) != 0) return Error::FromErrno(errno);
  if (type != nullptr) *type = S_ISDIR(info.st_mode) ? FolderEntry : FileEntry;
  return Error::NoError;
}

int32_t FileSystem::CreateFolderTree(const Location& location, EntryAccess access) const {
  if (!location.IsLocalPath()) return Error::IllegalLocation;
  std::string path = location.ToNativePath();
  const int failure = CreateFolders(path, FolderMode(access));
  if (failure != 0) return Error::FromErrno(failure);
  std::error_code error;
  return std::filesystem::is_directory(path, error) ? Error::NoError : Error::WrongEntryType;
}

int32_t FileSystem::CreateFolder(const Location& location, EntryAccess access) const {
  if (!location.IsLocalPath()) return Error::IllegalLocation;
  if (SystemCalls::Current().Mkdir(location.ToNativePath().c_str(), FolderMode(access)) != 0) {
    return Error::FromErrno(errno);
  }
  return Error::NoError;
}

int32_t FileSystem::CreateUniqueFolder(const Location& parent, const Name& prefix, Location& created) const {
  if (!parent.IsLocalPath()) return Error::IllegalLocation;
  if (!prefix.IsLegal()) return Error::IllegalName;
  Location pattern = parent;
  int32_t status = pattern.AppendLocalName(prefix.GetText() + "-XXXXXX");
  if (status != Error::NoError) return status;
  std::string path = pattern.ToNativePath();
  // mkdtemp writes the chosen characters over the six X's in place, so from here on `path`, not
  // `pattern`, names the folder.
  if (::mkdtemp(path.data()) == nullptr) return Error::FromErrno(errno);
  Location made;
  status = made.SetPath(QN::UniString(path));
  if (status == Error::NoError) created = made;
  return status;
}

int32_t FileSystem::MakeFolderPrivate(const Location& base, const Location& location) const {
  RelativeLocation below;
  // An empty difference means `location` is `base` itself, which is refused like one outside it.
  if (!base.IsLocalPath() || location.GetDifference(base, below) != Error::NoError || below.IsEmpty()) {
    return Error::IllegalLocation;
  }
  FileDescriptor folder(::open(base.ToNativePath().c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  if (!folder.IsOpen()) return Error::FromErrno(errno);
  // For `base` /home/u/.config and `location` /home/u/.config/a/b this opens a, then b inside the
  // a held open. Going through the whole path again would follow links put there meanwhile.
  for (uint32_t index = 0; index < below.GetLength(); ++index) {
    const int32_t status = OpenInnerFolder(folder, below.GetName(index));
    if (status != Error::NoError) return status;
  }
  struct stat info {};
  if (::fstat(folder.Get(), &info) != 0) return Error::FromErrno(errno);
  if (info.st_uid != ::geteuid()) return Error::AccessDenied;
  // Only the write bits decide, but the change takes all group and other bits: 0755 stays as it
  // is, while 0775 becomes 0700. The mask 07777 drops the file type and keeps the special bits, so
  // 02775 becomes 02700.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return Error::NoError;
  const mode_t privateMode = info.st_mode & 07777 & ~static_cast<mode_t>(S_IRWXG | S_IRWXO);
  return ::fchmod(folder.Get(), privateMode) == 0 ? Error::NoError : Error::FromErrno(errno);
}

bool FileSystem::Contains(const Location& location) const {
  // Judged from the location alone; whether anything exists there is not asked.
  return location.IsLegal() && location.GetNetworkModel() != Location::URLModel;
}

int32_t FileSystem::Delete(const Location& location, Folder::DataSafety, AccessDeniedTreatment) const {
  if (!location.IsLocalPath() || location.GetLocalLength() == 0) return Error::IllegalLocation;
  return DeleteTree(location);
}

void FileSystem::SetSpecialLocationRoot(const Location& root) {
  QN::Synchronized hold(mutex_);
  root_ = root;
}

void FileSystem::SetSpecialLocationFailure(int32_t id, bool fail) {
  // The ids form a set, so several can fail at once, and one call with false undoes any number
  // with true.
  QN::Synchronized hold(mutex_);
  if (fail) {
    failing_.insert(id);
  } else {
    failing_.erase(id);
  }
}

}  // namespace IO
