#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include <IO/SystemCalls.hpp>

namespace OVCTest {

// While it lives, every read the file library makes of a file named `name` (in any folder) fails with EIO, as
// a disk that cannot read it would. The other calls go to the system.
//
// Thread rules: any thread. Each object restores the one installed before it.
class UnreadableFile : public IO::SystemCalls {
 public:
  explicit UnreadableFile(std::string name);
  ~UnreadableFile() override;
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;

  ssize_t Read(int fd, void* data, size_t size) override;

 private:
  const std::string name_;
  IO::SystemCalls* previous_;
};

}  // namespace OVCTest
