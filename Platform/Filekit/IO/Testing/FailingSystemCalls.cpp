/*
 * Puts itself in place of the current system calls on construction and fails the chosen kind of
 * call, passing the rest to the base class. Reads or writes of that kind draw on one byte
 * allowance kept under a lock. Nested objects must end in reverse order, since each puts back the
 * pointer it found.
 */
#include <IO/Testing/FailingSystemCalls.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include <QN/Synchronized.hpp>

namespace IO::Testing {

namespace {

int Fail(int error) {
  errno = error;
  return -1;
}

bool IsFolder(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// previous_ is declared last, so the other members are set before other threads can reach this
// object.
FailingSystemCalls::FailingSystemCalls(Call call, size_t allowedBytes)
    : call_(call), allowedBytes_(allowedBytes), previous_(SystemCalls::Install(this)) {}

FailingSystemCalls::~FailingSystemCalls() { SystemCalls::Install(previous_); }

size_t FailingSystemCalls::Grant(size_t size) {
  QN::Synchronized hold(mutex_);
  // With 10 bytes allowed, two writes of 6 are granted 6 and 4, a short write, and the next gets
  // 0.
  size_t granted = std::min(size, allowedBytes_);
  allowedBytes_ -= granted;
  return granted;
}

ssize_t FailingSystemCalls::Read(int fd, void* data, size_t size) {
  if (call_ != Call::Read) return SystemCalls::Read(fd, data, size);
  size_t granted = Grant(size);
  if (granted == 0) return Fail(EIO);
  return SystemCalls::Read(fd, data, granted);
}

ssize_t FailingSystemCalls::Write(int fd, const void* data, size_t size) {
  if (call_ != Call::Write) return SystemCalls::Write(fd, data, size);
  size_t granted = Grant(size);
  if (granted == 0) return Fail(ENOSPC);
  return SystemCalls::Write(fd, data, granted);
}

int FailingSystemCalls::Fsync(int fd) {
  const bool fails = call_ == Call::Fsync || (call_ == Call::FolderFsync && IsFolder(fd));
  return fails ? Fail(EIO) : SystemCalls::Fsync(fd);
}

int FailingSystemCalls::Rename(const char* from, const char* to) {
  return call_ == Call::Rename ? Fail(EIO) : SystemCalls::Rename(from, to);
}

}  // namespace IO::Testing
