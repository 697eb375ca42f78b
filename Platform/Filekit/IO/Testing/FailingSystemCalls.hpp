#pragma once

#include <sys/types.h>

#include <cstddef>

#include <IO/SystemCalls.hpp>
#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace IO::Testing {

// The fault-injecting double of the file library's system calls: while it lives it is the installed
// SystemCalls and fails one kind of call, so tests can show that a failed write, flush or rename never
// costs the previous content of a file, and how a failed read reaches the reader. The other calls go to the
// system.
//
//   IO::Testing::FailingSystemCalls failing(IO::Testing::FailingSystemCalls::Call::Rename);
//
// Thread rules: any thread. Objects nest: each restores the one installed before it.
class FailingSystemCalls : public SystemCalls {
 public:
  // FolderFsync: only the flushes of folders, which make renames durable, fail (files flush as usual).
  enum class Call { Write, Fsync, Rename, FolderFsync, Read };

  // Fails every `call`: a write with ENOSPC once `allowedBytes` have been written (a disk that fills up),
  // a read with EIO once `allowedBytes` have been read (a damaged disk), a flush or a rename with EIO.
  explicit FailingSystemCalls(Call call, size_t allowedBytes = 0);
  ~FailingSystemCalls() override;
  FailingSystemCalls(const FailingSystemCalls&) = delete;
  FailingSystemCalls& operator=(const FailingSystemCalls&) = delete;

  ssize_t Read(int fd, void* data, size_t size) override;
  ssize_t Write(int fd, const void* data, size_t size) override;
  int Fsync(int fd) override;
  int Rename(const char* from, const char* to) override;

 private:
  const Call call_;
  QN::Lock mutex_;
  size_t allowedBytes_ QN_GUARDED_BY(mutex_);
  SystemCalls* previous_;

  // How many of `size` bytes the call may still move, taken from the allowance: 0 when it is spent.
  size_t Grant(size_t size);
};

}  // namespace IO::Testing
