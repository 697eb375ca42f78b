#pragma once

#include <cstddef>

#include <IO/File.hpp>
#include <IO/FileShare.hpp>
#include <IO/Location.hpp>
#include <QN/IBinaryChannel.hpp>

namespace IO {

// Reads a file as a stream of bytes. The file is open, so undeletable, from construction until Close() or
// destruction.
//
// Thread rules: one thread at a time.
class FileIBinaryChannel : public QN::IBinaryChannel {
 public:
  // Throws QN::IOException (its id the file library's error code) when the file cannot be opened.
  FileIBinaryChannel(const Location& location, FileShare share = DefaultSharing);

  size_t Read(void* data, size_t size) override;
  void Close() override;

 private:
  File file_;
};

}  // namespace IO
