#pragma once

#include <cstddef>

#include <IO/File.hpp>
#include <IO/FileShare.hpp>
#include <IO/Location.hpp>
#include <QN/OBinaryChannel.hpp>

namespace IO {

// Writes a file as a stream of bytes, creating it when missing.
//  - append false: the written bytes replace the file's content as a whole at Close() (see
//    IO::AtomicFileWriter); destruction closes the same way, except while an exception is unwinding or after a
//    failed write, when the file keeps its previous content;
//  - append true: the bytes are added at the end of the file as they are written.
//
// Thread rules: one thread at a time.
class FileOBinaryChannel : public QN::OBinaryChannel {
 public:
  // Throws QN::IOException (its id the file library's error code) when the file cannot be made or opened.
  FileOBinaryChannel(const Location& location, bool append, FileShare share = DefaultSharing);

  void Write(const void* data, size_t size) override;
  // Puts the content in place (without append) and releases the file; throws QN::IOException on failure.
  void Close() override;

 private:
  File file_;
};

}  // namespace IO
