#include <IO/FileOBinaryChannel.hpp>

#include <IO/ThrowIfFailed.hpp>
#include <QN/ChannelStatus.hpp>

namespace IO {

FileOBinaryChannel::FileOBinaryChannel(const Location& location, bool append, FileShare)
    : file_(location, File::CreateIfMissing) {
  ThrowIfFailed(file_.Open(append ? File::Append : File::ReplaceContent), "Cannot open the file for writing", location);
}

void FileOBinaryChannel::Write(const void* data, size_t size) {
  if (!file_.IsOpen()) ThrowIfFailed(QN::ChannelStatus::Closed, "The file is closed", file_.GetLocation());
  ThrowIfFailed(file_.Write(data, size), "Cannot write the file", file_.GetLocation());
}

void FileOBinaryChannel::Close() {
  if (file_.IsOpen()) ThrowIfFailed(file_.Close(), "Cannot write the file", file_.GetLocation());
}

}  // namespace IO
