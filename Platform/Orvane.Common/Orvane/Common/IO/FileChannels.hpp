#pragma once

#include <cstdint>
#include <memory>

#include <IO/File.hpp>
#include <IO/FileIBinaryChannel.hpp>
#include <IO/FileOBinaryChannel.hpp>
#include <IO/Location.hpp>
#include <QN/IBinaryChannel.hpp>
#include <QN/OBinaryChannel.hpp>
#include <QN/UniString.hpp>

// Binary channels on files, with the sharing rule of the file library, and the path and size helpers the
// server libraries offer.
namespace Orvane::Common::IO {

// How a file opened by a channel may be shared; 0 is the default rule of the file library.
struct FileShare {
  int32_t value = 0;
};

// Reads a file from its start, through the file library's channel (IO::FileIBinaryChannel): a buffered reader
// taking large blocks reads a large file ahead on a thread of its own, so the system's copying overlaps the
// reader's work. Opening a missing or unreadable file throws QN::IOException whose id is the file library's
// error code.
class FileIBinaryChannel : public QN::IBinaryChannel {
 public:
  FileIBinaryChannel(const ::IO::Location& location, FileShare share);
  size_t Read(void* data, size_t size) override;
  void Close() override;
  bool GainsFromReadingAhead(size_t blockSize) override;

 private:
  std::unique_ptr<::IO::FileIBinaryChannel> file_;
};

// Writes a file's new content, which replaces the old content as a whole when the channel is closed (or
// destroyed without an exception unwinding), through a temporary file (IO::FileOBinaryChannel): a failed
// write, or a process that dies while it writes, never leaves half a file, nor an empty one where there was
// none. With `append` the new content starts with the old one. Failures throw QN::IOException whose id is
// the file library's error code.
class FileOBinaryChannel : public QN::OBinaryChannel {
 public:
  FileOBinaryChannel(const ::IO::Location& location, bool append, FileShare share);
  void Write(const void* data, size_t size) override;
  void Close() override;

 private:
  std::unique_ptr<::IO::FileOBinaryChannel> file_;
};

// The file's size in bytes; 0 when it cannot be read.
uint64_t GetFileSize(const ::IO::Location& location);
::IO::Location LocationFromPath(const QN::UniString& path);
QN::UniString LocationToPath(const ::IO::Location& location);

}  // namespace Orvane::Common::IO
