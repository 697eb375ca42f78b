/*
 * Turns the file's status codes into exceptions and counts the bytes delivered, so that the
 * question of reading ahead is answered from what is left of the file.
 */
#include <IO/FileIBinaryChannel.hpp>

#include <IO/Errors.hpp>
#include <IO/ThrowIfFailed.hpp>
#include <QN/ChannelStatus.hpp>

namespace IO {

FileIBinaryChannel::FileIBinaryChannel(const Location& location, FileShare) : file_(location) {
  ThrowIfFailed(file_.Open(File::ReadOnly), "Cannot open the file for reading", location);
}

size_t FileIBinaryChannel::Read(void* data, size_t size) {
  if (!file_.IsOpen()) ThrowIfFailed(QN::ChannelStatus::Closed, "The file is closed", file_.GetLocation());
  uint64_t done = 0;
  ThrowIfFailed(file_.Read(data, size, &done), "Cannot read the file", file_.GetLocation());
  position_ += done;
  return static_cast<size_t>(done);
}

bool FileIBinaryChannel::GainsFromReadingAhead(size_t blockSize) {
  uint64_t length = 0;
  if (blockSize < kSmallestBlockReadAhead || file_.GetOpenDataLength(length) != Error::NoError) return false;
  // The first test keeps the unsigned subtraction from wrapping when the file is now shorter than
  // what was read. With 3 MiB in all and 1 MiB read, exactly 2 MiB are left, which is enough.
  return length > position_ && length - position_ >= kReadAheadFrom;
}

void FileIBinaryChannel::Close() { file_.Close(); }

}  // namespace IO
