/*
 * Wraps the file library's channels behind the QN channel interfaces. Each wrapper owns its file
 * object, and an empty pointer means closed: reading or writing then throws, while closing again
 * does nothing. Appending reads the old content into memory first and writes it at the start of
 * the replacement.
 */
#include <Orvane/Common/IO/FileChannels.hpp>

#include <string>

#include <QN/Exceptions.hpp>

namespace Orvane::Common::IO {

namespace {

void Check(int32_t status, const char* what) {
  if (status != 0) throw QN::IOException(what, __FILE__, __LINE__, status);
}

// Only a read of 0 bytes ends the loop: with full reads, 10000 bytes arrive as 8192, 1808, then 0.
std::string ReadAll(::IO::File& file) {
  std::string content;
  char buffer[8192];
  uint64_t done = 0;
  do {
    Check(file.Read(buffer, sizeof(buffer), &done), "The file cannot be read.");
    content.append(buffer, done);
  } while (done != 0);
  return content;
}

}  // namespace

FileIBinaryChannel::FileIBinaryChannel(const ::IO::Location& location, FileShare)
    : file_(std::make_unique<::IO::FileIBinaryChannel>(location)) {}

size_t FileIBinaryChannel::Read(void* data, size_t size) {
  if (!file_) QN_THROW(QN::IOException, "The channel is closed.");
  return file_->Read(data, size);
}

void FileIBinaryChannel::Close() {
  if (file_) file_->Close();
  file_.reset();
}

bool FileIBinaryChannel::GainsFromReadingAhead(size_t blockSize) {
  return file_ != nullptr && file_->GainsFromReadingAhead(blockSize);
}

FileOBinaryChannel::FileOBinaryChannel(const ::IO::Location& location, bool append, FileShare) {
  std::string previous;
  // A missing file leaves `previous` empty, so appending then starts a new file.
  if (append) {
    ::IO::File old(location, ::IO::File::FailIfMissing);
    if (old.GetStatus() == 0 && old.Open(::IO::File::ReadOnly) == 0) previous = ReadAll(old);
  }
  file_ = std::make_unique<::IO::FileOBinaryChannel>(location, /*append=*/false);
  if (!previous.empty()) Write(previous.data(), previous.size());
}

void FileOBinaryChannel::Write(const void* data, size_t size) {
  if (!file_) QN_THROW(QN::IOException, "The channel is closed.");
  file_->Write(data, size);
}

void FileOBinaryChannel::Close() {
  if (!file_) return;
  // Moved out first, so the channel counts as closed even when Close throws.
  const std::unique_ptr<::IO::FileOBinaryChannel> file = std::move(file_);
  file->Close();
}

uint64_t GetFileSize(const ::IO::Location& location) {
  ::IO::File file(location, ::IO::File::CheckOnly);
  uint64_t length = 0;
  // An empty file gives 0 as well, so 0 alone does not prove a failure.
  if (file.GetStatus() != 0 || file.GetDataLength(length) != 0) return 0;
  return length;
}

::IO::Location LocationFromPath(const QN::UniString& path) { return ::IO::LocationFromPath(path); }

QN::UniString LocationToPath(const ::IO::Location& location) { return ::IO::LocationToPath(location); }

}  // namespace Orvane::Common::IO
