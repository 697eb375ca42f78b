#pragma once

#include <cstddef>
#include <cstdint>

#include <IO/File.hpp>
#include <IO/FileShare.hpp>
#include <IO/Location.hpp>
#include <QN/IBinaryChannel.hpp>

namespace IO {

// Reads a file as a stream of bytes. The file is open, so undeletable, from construction until Close() or
// destruction. A buffered reader reads it ahead on a thread of its own (GainsFromReadingAhead) when it takes
// large blocks and many of them are still to come; a small file is read on the caller's thread alone.
//
// Thread rules: one thread at a time.
class FileIBinaryChannel : public QN::IBinaryChannel {
 public:
  // Throws QN::IOException (its id the file library's error code) when the file cannot be opened.
  FileIBinaryChannel(const Location& location, FileShare share = DefaultSharing);

  size_t Read(void* data, size_t size) override;
  void Close() override;
  // Blocks of at least kSmallestBlockReadAhead bytes, and at least kReadAheadFrom bytes of the open file left.
  bool GainsFromReadingAhead(size_t blockSize) override;

  // Below these, a thread's start and its hand-over of each block cost more than the overlap of the system's
  // copying with the reader's work saves.
  static constexpr size_t kSmallestBlockReadAhead = 64 * 1024;
  static constexpr uint64_t kReadAheadFrom = 2 * 1024 * 1024;

 private:
  File file_;
  // How many bytes Read has given.
  uint64_t position_ = 0;
};

}  // namespace IO
