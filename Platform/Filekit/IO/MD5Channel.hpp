#pragma once

#include <cstdint>
#include <string>

#include <IO/Location.hpp>
#include <MD5/FingerPrint.hpp>

namespace IO {

// The MD5 fingerprint (MD5::FingerPrint) of a file's content, read in blocks of kBlockSize bytes.
//
// Thread rules: one thread at a time (each call reads its own file object).
class MD5Channel {
 public:
  static constexpr uint64_t kBlockSize = 4096;

  // Reads the whole file at `location` into `print`; 0, or the file library's error code when the file
  // cannot be opened or read (then `print` may hold part of the content). The file is opened without waiting
  // (IO::File::ReadOnlyNoWait): a FIFO, a device or a symbolic link is not read, and a file under another
  // program's exclusive lock gives IO::Error::InUse at once.
  static int32_t Feed(const Location& location, MD5::FingerPrint& print);
  // The fingerprint of the file as 32 lower-case hexadecimal digits in `hex`; the status as Feed's.
  static int32_t Hex(const Location& location, std::string& hex);
};

}  // namespace IO
