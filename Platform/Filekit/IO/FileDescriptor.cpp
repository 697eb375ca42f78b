#include <IO/FileDescriptor.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <IO/Errors.hpp>
#include <IO/SystemCalls.hpp>
#include <QN/RegularFile.hpp>

namespace IO {
namespace {

// An open that keeps losing the race with deletes of the same path gives up after this many tries.
constexpr int kOpenAttempts = 100;
// An open that takes no flock (yet).
constexpr int kNoLock = 0;

int FlockRetrying(int fd, int operation) {
  int result;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The descriptor of one open of `path` relative to `folder`, or -1 with errno. A regular file only is opened for
// reading without waiting on what stands at the name (QN::OpenRegularFileAt); a link at the name is followed
// unless `flags` hold O_NOFOLLOW.
int OpenOnce(int folder, const std::string& path, int flags, unsigned mode, bool regularFileOnly) {
  if (!regularFileOnly) return ::openat(folder, path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
  return QN::OpenRegularFileAt(folder, path.c_str(),
                               (flags & O_NOFOLLOW) != 0 ? QN::LinkAtName::Refuse : QN::LinkAtName::Follow);
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

int FileDescriptor::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

int32_t FileDescriptor::WriteAll(const void* data, size_t size) {
  if (fd_ < 0) return Error::NotOpen;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = SystemCalls::Current().Write(fd_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return Error::FromFailedWrite(errno);
    if (written == 0) return Error::IOFailure;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return Error::NoError;
}

int32_t FileDescriptor::Close() {
  if (fd_ < 0) return Error::NoError;
  int result = ::close(Release());
  return result == 0 ? Error::NoError : Error::FromFailedWrite(errno);
}

int32_t FileDescriptor::OpenShared(const std::string& path, int flags, unsigned mode, uint64_t* length) {
  return OpenLocked(AT_FDCWD, path, flags, mode, LOCK_SH, Kinds::AllButFolders, length);
}

int32_t FileDescriptor::OpenExclusive(const std::string& path, int flags, unsigned mode) {
  return OpenLocked(AT_FDCWD, path, flags, mode, LOCK_EX | LOCK_NB, Kinds::AllButFolders);
}

int32_t FileDescriptor::OpenForReading(const std::string& path, uint64_t* length) {
  return OpenLocked(AT_FDCWD, path, O_RDONLY, 0, LOCK_SH, Kinds::RegularFilesOnly, length);
}

int32_t FileDescriptor::OpenForReadingNoWait(const std::string& path, uint64_t* length) {
  return OpenForReadingNoWaitAt(AT_FDCWD, path, Lock::Shared, length);
}

int32_t FileDescriptor::OpenForReadingUnlockedNoWait(const std::string& path, uint64_t* length) {
  return OpenForReadingNoWaitAt(AT_FDCWD, path, Lock::None, length);
}

int32_t FileDescriptor::LockSharedNoWait() {
  if (fd_ < 0) return Error::NotOpen;
  return FlockRetrying(fd_, LOCK_SH | LOCK_NB) == 0 ? Error::NoError : Error::FromErrno(errno);
}

int32_t FileDescriptor::OpenForReadingNoWaitAt(int folder, const std::string& name, Lock lock, uint64_t* length) {
  // A regular file only is opened without waiting (QN::OpenRegularFileAt), so a FIFO or a device at the name
  // never holds the open.
  return OpenLocked(folder, name, O_RDONLY | O_NOFOLLOW, 0, lock == Lock::Shared ? LOCK_SH | LOCK_NB : kNoLock,
                    Kinds::RegularFilesOnly, length);
}

int32_t FileDescriptor::OpenLocked(int folder, const std::string& path, int flags, unsigned mode, int operation,
                                   Kinds kinds, uint64_t* length) {
  Close();
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    const bool regularFileOnly = kinds == Kinds::RegularFilesOnly;
    FileDescriptor file(OpenOnce(folder, path, flags, mode, regularFileOnly));
    if (!file.IsOpen() && regularFileOnly && (errno == EISDIR || errno == QN::kNotARegularFile)) {
      return Error::WrongEntryType;
    }
    if (!file.IsOpen()) return Error::FromErrno(errno);
    struct stat opened {};
    if (::fstat(file.Get(), &opened) != 0) return Error::FromErrno(errno);
    if (S_ISDIR(opened.st_mode)) return Error::WrongEntryType;
    const bool locked = operation != kNoLock;
    if (locked && FlockRetrying(file.Get(), operation) != 0) {
      return errno == EWOULDBLOCK ? Error::InUse : Error::FromErrno(errno);
    }
    // Without a lock the caller checks what the path names when it takes the lock.
    struct stat named {};
    const int follow = (flags & O_NOFOLLOW) != 0 ? AT_SYMLINK_NOFOLLOW : 0;
    if (!locked || (::fstatat(folder, path.c_str(), &named, follow) == 0 && SameFile(opened, named))) {
      if (length != nullptr) *length = static_cast<uint64_t>(opened.st_size);
      *this = std::move(file);
      return Error::NoError;
    }
    // Deleted or replaced while we opened it: open what the path names now.
  }
  return Error::IOFailure;
}

int32_t DeleteFileUnlessInUse(const std::string& path) { return DeleteFileUnlessInUseAt(AT_FDCWD, path); }

int32_t DeleteFileUnlessInUseAt(int folder, const std::string& name) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ELOOP || errno == EACCES) {  // a link, or a file we may not read: nobody can lock it
        return SystemCalls::Current().Unlinkat(folder, name.c_str(), 0) == 0 ? Error::NoError : Error::FromErrno(errno);
      }
      return Error::FromErrno(errno);
    }
    FileDescriptor file(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return Error::FromErrno(errno);
    if (S_ISDIR(opened.st_mode)) return Error::WrongEntryType;
    if (FlockRetrying(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Error::InUse : Error::FromErrno(errno);
    struct stat named {};
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, named)) {
      continue;  // replaced: try again
    }
    if (SystemCalls::Current().Unlinkat(folder, name.c_str(), 0) != 0) return Error::FromErrno(errno);
    return Error::NoError;
  }
  return Error::IOFailure;
}

}  // namespace IO
