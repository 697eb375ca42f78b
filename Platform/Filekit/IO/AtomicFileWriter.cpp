#include <IO/AtomicFileWriter.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <IO/Errors.hpp>
#include <IO/SystemCalls.hpp>

namespace IO {
namespace {

constexpr int kNameAttempts = 100;
// Keeps the temporary name within the 255 bytes a name may have.
constexpr size_t kTargetNameBytes = 180;
// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMostLinks = 40;
const std::string kTemporaryPrefix = ".ovc-tmp-";
const std::string kUmaskField = "Umask:";

std::atomic<uint32_t> temporaryCounter{0};

// The file a path names in the end: each symbolic link is followed (a relative link from its own folder,
// left for the system to resolve), also one that points to nothing yet. Empty when the links go round.
std::filesystem::path FollowLinks(std::filesystem::path path) {
  for (int link = 0; link <= kMostLinks; ++link) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code error;
    std::filesystem::path destination = std::filesystem::read_symlink(path, error);
    if (error) return path;
    path = destination.is_absolute() ? destination : path.parent_path() / destination;
  }
  return {};
}

// The process id in a temporary file name ".ovc-tmp-<pid>-<n>-<target name>" made for `name`; 0 when the
// file is not one of those.
pid_t WriterOfTemporary(const std::string& file, const std::string& name) {
  if (file.compare(0, kTemporaryPrefix.size(), kTemporaryPrefix) != 0) return 0;
  size_t pidEnd = file.find('-', kTemporaryPrefix.size());
  if (pidEnd == std::string::npos) return 0;
  size_t counterEnd = file.find('-', pidEnd + 1);
  if (counterEnd == std::string::npos || file.compare(counterEnd + 1, std::string::npos, name) != 0) return 0;
  pid_t pid = 0;
  for (size_t at = kTemporaryPrefix.size(); at < pidEnd; ++at) {
    if (file[at] < '0' || file[at] > '9' || pid > 10000000) return 0;
    pid = pid * 10 + (file[at] - '0');
  }
  return pid;
}

// Flushes the entries of the folder `name` relative to `folder` (AT_FDCWD with a path; "." for `folder`
// itself): see AtomicFileWriter::SyncFolder.
int32_t SyncFolderAt(int folder, const std::string& name) {
  FileDescriptor opened(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened.IsOpen()) return Error::FromErrno(errno);
  if (SystemCalls::Current().Fsync(opened.Get()) != 0 && errno != EINVAL) return Error::IOFailure;
  return Error::NoError;
}

// The permission bits a new file gets: 0666 less the process's umask. The umask is read from the process's
// status, since umask(2) can only read it by changing it, for every thread at once; 0600 when it cannot be
// read.
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, kUmaskField.size(), kUmaskField) != 0) continue;
    const mode_t umask = static_cast<mode_t>(std::strtoul(line.c_str() + kUmaskField.size(), nullptr, 8));
    return 0666 & ~umask;
  }
  return 0600;
}

// Whether the folder `name` relative to `folder` is one where only this user (or the administrator) may have
// put a file: its owner is one of the two, and nobody else may add or rename entries in it.
bool OnlyOwnerWritesIn(int folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, 0) != 0 || !S_ISDIR(info.st_mode)) return false;
  return (info.st_uid == ::geteuid() || info.st_uid == 0) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Gives the file `fd` the owner and group of the file it replaces where the system allows it (an elevated
// process), so that the account it belongs to can still read it. A user who may not give a file away keeps at
// least its group, where the group is one of the user's (a server's configuration file of a group its
// administrators are in); else the file stays this user's, in this user's group.
void KeepOwnerAndGroup(int fd, const struct stat& previous) {
  SystemCalls& calls = SystemCalls::Current();
  if (calls.Fchown(fd, previous.st_uid, previous.st_gid) == 0) return;
  (void)!calls.Fchown(fd, static_cast<uid_t>(-1), previous.st_gid);
}

bool ProcessExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// Removes what writers that died left of their replacements of the file `name` in the folder `folderName`
// relative to `folder` (as for SyncFolderAt): temporary files of this user made for exactly that name by a process
// that no longer exists. A name cut short in its temporary names could stand for another file too, so its
// leftovers are kept.
void RemoveAbandonedTemporaries(int folder, const std::string& folderName, const std::string& name) {
  if (name.size() > kTargetNameBytes) return;
  const int fd = ::openat(folder, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* entries = ::fdopendir(fd);
  if (entries == nullptr) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    const std::string file = entry->d_name;
    pid_t writer = WriterOfTemporary(file, name);
    if (writer <= 0 || ProcessExists(writer)) continue;
    struct stat info {};
    if (::fstatat(fd, file.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == ::geteuid()) {
      ::unlinkat(fd, file.c_str(), 0);
    }
  }
  ::closedir(entries);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const Location& target, Options options)
    : ownerOnly_(options.ownerOnly), folderSync_(options.folderSync) {
  Name name;
  if (!target.IsLocalPath() || target.GetLastLocalName(name) != Error::NoError) {
    status_ = Error::IllegalLocation;
    return;
  }
  const std::filesystem::path named = target.ToNativePath();
  const std::filesystem::path file = options.linkAtTarget == LinkAtTarget::Follow ? FollowLinks(named) : named;
  if (file.empty() || !file.has_filename()) {
    status_ = Error::IllegalLocation;
    return;
  }
  const std::string folder = file.parent_path().string();
  Start(folder == "/" ? folder : folder + "/", folder, file.filename().string());
}

AtomicFileWriter::AtomicFileWriter(FileDescriptor folder, const Name& name, Options options)
    : folder_(std::move(folder)), ownerOnly_(options.ownerOnly), folderSync_(options.folderSync) {
  if (!folder_.IsOpen() || !name.IsLegal() || options.linkAtTarget != LinkAtTarget::Replace) {
    status_ = Error::IllegalLocation;
    return;
  }
  Start("", ".", name.GetText().ToUtf8());
}

void AtomicFileWriter::Start(const std::string& prefix, const std::string& folderName, const std::string& name) {
  prefix_ = prefix;
  targetName_ = prefix + name;
  folderName_ = folderName;
  RemoveAbandonedTemporaries(RelativeTo(), folderName_, name);
  status_ = CreateTemporary(name);
}

int AtomicFileWriter::RelativeTo() const { return folder_.IsOpen() ? folder_.Get() : AT_FDCWD; }

int32_t AtomicFileWriter::CreateTemporary(const std::string& name) {
  std::string prefix = prefix_ + kTemporaryPrefix + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string temporary =
        prefix + std::to_string(temporaryCounter.fetch_add(1)) + "-" + name.substr(0, kTargetNameBytes);
    // Only the owner may open it while it fills: the final bits (perhaps wider) are given once it is whole.
    int fd = ::openat(RelativeTo(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Error::FromErrno(errno);
    }
    temporary_ = FileDescriptor(fd);
    temporaryName_ = temporary;
    return Error::NoError;
  }
  return Error::IOFailure;
}

void AtomicFileWriter::TakeOverAttributes(int fd) const {
  if (ownerOnly_) return;  // it stays 0600, and the writer's
  // Only a file is replaced with its attributes: a link at the name (LinkAtTarget::Replace) is no file. Nor is one
  // another user may have put there, in a folder open to others: it would decide who owns, and who may read or
  // change, what this user writes.
  struct stat previous {};
  const bool replaces = ::fstatat(RelativeTo(), targetName_.c_str(), &previous, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISREG(previous.st_mode) &&
                        (previous.st_uid == ::geteuid() || OnlyOwnerWritesIn(RelativeTo(), folderName_));
  if (replaces) KeepOwnerAndGroup(fd, previous);
  // Never a set-user-id, set-group-id or sticky bit, whoever set them on the file replaced.
  ::fchmod(fd, replaces ? previous.st_mode & 0777 : NewFileMode());
}

int32_t AtomicFileWriter::Write(const void* data, size_t size) {
  if (status_ != Error::NoError) return status_;
  status_ = temporary_.WriteAll(data, size);
  return status_;
}

int32_t AtomicFileWriter::Commit() {
  if (status_ == Error::NoError && !temporary_.IsOpen()) status_ = Error::NotOpen;
  if (status_ == Error::NoError) TakeOverAttributes(temporary_.Get());
  if (status_ == Error::NoError && SystemCalls::Current().Fsync(temporary_.Get()) != 0) {
    status_ = Error::FromFailedWrite(errno);
  }
  if (status_ == Error::NoError) status_ = temporary_.Close();
  if (status_ == Error::NoError &&
      SystemCalls::Current().Renameat(RelativeTo(), temporaryName_.c_str(), RelativeTo(), targetName_.c_str()) != 0) {
    status_ = Error::FromErrno(errno);
  }
  if (status_ != Error::NoError) {
    int32_t error = status_;
    Discard();
    return error;
  }
  temporaryName_.clear();
  status_ = Error::NotOpen;  // finished
  return folderSync_ == FolderSync::AtCommit ? SyncFolderAt(RelativeTo(), folderName_) : Error::NoError;
}

void AtomicFileWriter::Discard() {
  temporary_.Close();
  RemoveTemporary();
  if (status_ == Error::NoError) status_ = Error::NotOpen;
}

void AtomicFileWriter::RemoveTemporary() {
  if (temporaryName_.empty()) return;
  ::unlinkat(RelativeTo(), temporaryName_.c_str(), 0);
  temporaryName_.clear();
}

int32_t AtomicFileWriter::SyncFolder(const Location& folder) {
  if (!folder.IsLocalPath()) return Error::IllegalLocation;
  return SyncFolderAt(AT_FDCWD, folder.ToNativePath());
}

int32_t AtomicFileWriter::ReplaceContent(const Location& target, std::string_view content, Options options) {
  AtomicFileWriter writer(target, options);
  int32_t status = writer.Write(content.data(), content.size());
  if (status != Error::NoError) return status;
  return writer.Commit();
}

}  // namespace IO
