#pragma once

#include <sys/types.h>

#include <cstddef>

struct stat;

namespace IO {

// The system calls through which the file library reads, writes, flushes, replaces and deletes files, gives a
// file its owner and group, makes folders one at a time and looks up a file's status by its path or by its name in an
// open folder: the one platform seam of the library. Tests install a fault-injecting double to show that a failed read,
// write, flush or rename never costs the previous content of a file, a watching double to see when a file is deleted,
// one that makes a folder first, as another process could, to show that a folder is claimed by one caller only, one
// that replaces a file just as its status is looked up, or one that refuses to give a file away, as the system refuses
// a user who is not elevated.
//
// Each call behaves like the POSIX call of the same name: -1 with errno set on failure.
//
// Thread rules: any thread. REQUIRES: an installed object stays alive, and is safe on any thread, while it is
// installed.
class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  virtual ssize_t Read(int fd, void* data, size_t size);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Fsync(int fd);
  virtual int Fchown(int fd, uid_t owner, gid_t group);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  // Relative to AT_FDCWD (paths, unlinkat without flags) these are Rename and Unlink, so a double of the path
  // calls sees them too.
  virtual int Renameat(int fromFolder, const char* from, int toFolder, const char* to);
  virtual int Unlinkat(int folder, const char* name, int flags);
  virtual int Mkdir(const char* path, mode_t mode);
  virtual int Stat(const char* path, struct stat* info);
  virtual int Fstatat(int folder, const char* name, struct stat* info, int flags);

  static SystemCalls& Current();
  // Makes `calls` current (nullptr: the real system calls) and returns the previously installed object
  // (nullptr for the real ones).
  static SystemCalls* Install(SystemCalls* calls);
};

}  // namespace IO
