/*
 * Passes file operations to the system through virtual methods, while one process-wide pointer
 * decides which object Current returns. With nothing installed, a static plain SystemCalls serves.
 * A reference taken before Install still leads to the earlier object.
 */
#include <IO/SystemCalls.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace IO {
namespace {

std::atomic<SystemCalls*> installed{nullptr};

}  // namespace

ssize_t SystemCalls::Read(int fd, void* data, size_t size) { return ::read(fd, data, size); }

ssize_t SystemCalls::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int SystemCalls::Fsync(int fd) { return ::fsync(fd); }

int SystemCalls::Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int SystemCalls::Rename(const char* from, const char* to) { return std::rename(from, to); }

int SystemCalls::Unlink(const char* path) { return ::unlink(path); }

int SystemCalls::Renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  // Both folders must be AT_FDCWD: with one real folder descriptor the call goes straight to
  // renameat.
  if (fromFolder == AT_FDCWD && toFolder == AT_FDCWD) return Rename(from, to);
  return ::renameat(fromFolder, from, toFolder, to);
}

int SystemCalls::Unlinkat(int folder, const char* name, int flags) {
  // Plain unlink cannot express flags such as AT_REMOVEDIR, so a call with flags needs unlinkat.
  if (folder == AT_FDCWD && flags == 0) return Unlink(name);
  return ::unlinkat(folder, name, flags);
}

int SystemCalls::Mkdir(const char* path, mode_t mode) { return ::mkdir(path, mode); }

int SystemCalls::Stat(const char* path, struct stat* info) { return ::stat(path, info); }
int SystemCalls::Fstatat(int folder, const char* name, struct stat* info, int flags) {
  return ::fstatat(folder, name, info, flags);
}

SystemCalls& SystemCalls::Current() {
  static SystemCalls real;
  // Acquire pairs with the release in Install, so a thread that sees the pointer also sees what
  // was written before it was installed.
  SystemCalls* calls = installed.load(std::memory_order_acquire);
  return calls != nullptr ? *calls : real;
}

SystemCalls* SystemCalls::Install(SystemCalls* calls) { return installed.exchange(calls, std::memory_order_acq_rel); }

}  // namespace IO
