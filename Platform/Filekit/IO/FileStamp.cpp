/*
 * Copies the status fields that identify a file and its last change into fixed-width integers, so
 * stamps compare without system types.
 */
#include <IO/FileStamp.hpp>

#include <sys/stat.h>

namespace IO {

FileStamp FileStamp::Of(const struct stat& info) {
  FileStamp stamp;
  stamp.seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
  stamp.nanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
  stamp.size = static_cast<uint64_t>(info.st_size);
  stamp.device = static_cast<uint64_t>(info.st_dev);
  stamp.inode = static_cast<uint64_t>(info.st_ino);
  return stamp;
}

}  // namespace IO
