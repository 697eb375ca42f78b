#pragma once

#include <IO/SystemCalls.hpp>

namespace OVCTest {

// While it lives, the file library's flushes to the disk (fsync) succeed without flushing. A test of
// processes that replace files over and over installs it in each of them: what other processes read is
// the same without the flush, which matters only if the machine stops; and on a disk that other work keeps
// busy, each flush waits for that work too. The other calls go to the system.
//
// Thread rules: any thread. Each object restores the one installed before it.
class NoDiskFlush : public IO::SystemCalls {
 public:
  NoDiskFlush();
  ~NoDiskFlush() override;
  NoDiskFlush(const NoDiskFlush&) = delete;
  NoDiskFlush& operator=(const NoDiskFlush&) = delete;

  int Fsync(int fd) override;

 private:
  IO::SystemCalls* previous_;
};

}  // namespace OVCTest
