/*
 * Intercepts reads by installing itself as the current IO::SystemCalls and failing those whose
 * descriptor leads to the chosen file name.
 */
#include <OVCTest/UnreadableFile.hpp>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace OVCTest {

UnreadableFile::UnreadableFile(std::string name) : name_(std::move(name)), previous_(IO::SystemCalls::Install(this)) {}

UnreadableFile::~UnreadableFile() { IO::SystemCalls::Install(previous_); }

ssize_t UnreadableFile::Read(int fd, void* data, size_t size) {
  std::error_code error;
  // Read gets only a descriptor; its link under /proc/self/fd gives the path. If the link cannot
  // be read, the call goes through.
  const auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  if (!error && path.filename() == name_) {
    errno = EIO;
    return -1;
  }
  return IO::SystemCalls::Read(fd, data, size);
}

}  // namespace OVCTest
