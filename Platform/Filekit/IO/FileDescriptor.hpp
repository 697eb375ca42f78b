#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace IO {

// Owns one open file descriptor and closes it when destroyed. Opening here implements the sharing rule of
// the file library: a file held open cannot be deleted, as on the platform the library was made for.
//
// POSIX lets anyone delete an open file, so every open takes a shared flock() on its descriptor, and a
// delete first takes an exclusive non-blocking flock(): when any other descriptor holds the file open, in
// this process or another, the delete fails with IO::Error::InUse and the file stays. An open that races
// with a delete checks, once it holds its shared lock, that the path still names the file it opened, and
// opens again when it does not.
//
// Thread rules: one thread at a time.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  // Takes ownership of an open descriptor.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  // Opens `path` with the open(2) flags and creation mode and takes the shared lock. A folder gives
  // IO::Error::WrongEntryType. `length` (when given) receives the file's length at the open.
  int32_t OpenShared(const std::string& path, int flags, unsigned mode = 0666, uint64_t* length = nullptr);
  // Opens `path` as OpenShared does, but takes the exclusive lock without waiting: IO::Error::InUse when any
  // other descriptor, in this process or another, holds the file open. While it is held, every other
  // OpenExclusive and every delete of the file fails with IO::Error::InUse, and an OpenShared of it waits for
  // the release (so a lock file is opened only this way). The lock goes with the descriptor, also when its
  // process dies.
  int32_t OpenExclusive(const std::string& path, int flags, unsigned mode = 0666);
  // Opens the file `path` for reading as OpenShared does, but a regular file only, without blocking on what
  // stands at the name (QN::OpenRegularFile, which logs a refusal): anything else (a folder, a FIFO, a socket, a
  // device) gives IO::Error::WrongEntryType at once. A link at the name is followed. `length` as for OpenShared.
  int32_t OpenForReading(const std::string& path, uint64_t* length = nullptr);
  // Opens the file `path` for reading as OpenForReading does, but never waits and never follows a link at the
  // last name: a symbolic link gives IO::Error::IllegalLocation, and a file under another descriptor's
  // exclusive lock IO::Error::InUse at once. `length` (when given) as for OpenShared.
  int32_t OpenForReadingNoWait(const std::string& path, uint64_t* length = nullptr);
  // As OpenForReadingNoWait, but takes no lock yet: LockSharedNoWait takes it when the file is to be read. A
  // file opened ahead of its reading so leaves other programs' locks on it alone until then; the path may name
  // another file by that time, which the caller checks.
  int32_t OpenForReadingUnlockedNoWait(const std::string& path, uint64_t* length = nullptr);
  // As OpenForReadingNoWait (with `lock`) or OpenForReadingUnlockedNoWait (without), for the entry `name` in the
  // folder open as `folder`: the folder's own path is not gone through again, so the file opened is one of that
  // folder, also when a link takes the place of one of the folders on its path meanwhile.
  enum class Lock { Shared, None };
  int32_t OpenForReadingNoWaitAt(int folder, const std::string& name, Lock lock, uint64_t* length = nullptr);
  // Takes the shared lock without waiting: IO::Error::InUse while another descriptor holds the file's exclusive
  // lock. REQUIRES: open, by OpenForReadingUnlockedNoWait.
  int32_t LockSharedNoWait();

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  int Release();
  // Writes every byte at the current position, through IO::SystemCalls; IO::Error::NoSpace when the disk is
  // full, IO::Error::IOFailure for any other failure.
  int32_t WriteAll(const void* data, size_t size);
  // Closes the descriptor; IO::Error::NoSpace or IO::Error::IOFailure when the system reports an error.
  int32_t Close();

 private:
  // Which kinds of entry an open takes: every one but a folder, or regular files only.
  enum class Kinds { AllButFolders, RegularFilesOnly };
  // The opens: opens `path` (relative to the folder open as `folder`, or AT_FDCWD), takes the flock `operation`
  // and makes sure the path still names the opened file (a delete may have taken it away meanwhile); `length`
  // (when given) receives its length. With kNoLock it only opens.
  int32_t OpenLocked(int folder, const std::string& path, int flags, unsigned mode, int operation, Kinds kinds,
                     uint64_t* length = nullptr);

  int fd_ = -1;
};

// Deletes the file at `path` unless another descriptor holds it open (IO::Error::InUse). A symbolic link
// is removed itself.
int32_t DeleteFileUnlessInUse(const std::string& path);
// As DeleteFileUnlessInUse for the entry `name` in the folder open as `folder` (or, with AT_FDCWD, the path
// `name`): the folder's own path is not gone through again, so a link put in its place meanwhile leads nowhere.
int32_t DeleteFileUnlessInUseAt(int folder, const std::string& name);

}  // namespace IO
