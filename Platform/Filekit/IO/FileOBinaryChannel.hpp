#pragma once

#include <cstddef>
#include <memory>

#include <IO/AtomicFileWriter.hpp>
#include <IO/File.hpp>
#include <IO/FileShare.hpp>
#include <IO/Location.hpp>
#include <QN/OBinaryChannel.hpp>

namespace IO {

// Writes a file as a stream of bytes.
//  - append false: the written bytes go to a temporary file that replaces the file as a whole at Close() (see
//    IO::AtomicFileWriter); nothing appears at the file's place before, so a process that dies while it
//    writes leaves the previous file, or none, never an empty or partial one. Destruction closes the same
//    way, except while an exception is unwinding or after a failed write, when the file keeps its previous
//    content;
//  - append true: the file is created when missing and the bytes are added at its end as they are written.
//
// Thread rules: one thread at a time.
class FileOBinaryChannel : public QN::OBinaryChannel {
 public:
  // Throws QN::IOException (its id the file library's error code) when the file cannot be made or opened.
  FileOBinaryChannel(const Location& location, bool append, FileShare share = DefaultSharing);
  // Replaces the file's content as a whole, with the writer's options (its permissions, who flushes the
  // folder).
  FileOBinaryChannel(const Location& location, AtomicFileWriter::Options options);
  // Replaces the file's content as a whole through `replacement`, a writer the caller made (one relative to a
  // folder held open); `location` names the file in what is thrown.
  // REQUIRES: replacement is not null.
  FileOBinaryChannel(std::unique_ptr<AtomicFileWriter> replacement, const Location& location);
  ~FileOBinaryChannel() override;
  FileOBinaryChannel(const FileOBinaryChannel&) = delete;
  FileOBinaryChannel& operator=(const FileOBinaryChannel&) = delete;

  void Write(const void* data, size_t size) override;
  // Puts the content in place (without append) and releases the file; throws QN::IOException on failure.
  void Close() override;

 private:
  Location location_;
  // append: the file itself, open for adding at its end.
  std::unique_ptr<File> appended_;
  // Otherwise: the new content until Close().
  std::unique_ptr<AtomicFileWriter> replacement_;
  int uncaughtAtOpen_ = 0;
};

}  // namespace IO
