#pragma once

#include <cstdint>

struct stat;

namespace IO {

// What one status call tells of a file's identity and last change: enough to see that a file was rewritten
// or replaced also within one second, which the modification time in seconds alone cannot. Equal stamps
// mean the file is, as far as the system tells, the one seen before.
//
// Thread rules: any thread (a value).
struct FileStamp {
  int64_t seconds = 0;      // the last modification, seconds since 1970
  int64_t nanoseconds = 0;  // and the nanoseconds within that second
  uint64_t size = 0;        // in bytes
  uint64_t device = 0;      // the file system holding the file
  uint64_t inode = 0;       // the file within it: a file put in place by a rename has another

  // The stamp of the file the status describes.
  static FileStamp Of(const struct stat& info);

  bool operator==(const FileStamp& other) const = default;
};

}  // namespace IO
