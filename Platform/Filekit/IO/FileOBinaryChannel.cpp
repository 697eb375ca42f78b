/*
 * Sends written bytes either to a replacement writer, whose content takes the file's place on
 * commit, or straight to the end of the opened file. A constructor sets one of the two pointers.
 * Close drops the replacement, so later writes report Closed and the destructor finds nothing to
 * commit. Failures are thrown except from the destructor, so a caller that must know whether the
 * content was put in place calls Close.
 */
#include <IO/FileOBinaryChannel.hpp>

#include <exception>
#include <utility>

#include <IO/Errors.hpp>
#include <IO/ThrowIfFailed.hpp>
#include <QN/ChannelStatus.hpp>

namespace IO {

// The count of exceptions in flight is taken at opening, so a channel made while another exception
// unwinds still commits: 1 at opening and 1 at destruction is no increase.
FileOBinaryChannel::FileOBinaryChannel(const Location& location, bool append, FileShare)
    : location_(location), uncaughtAtOpen_(std::uncaught_exceptions()) {
  if (!append) {
    replacement_ = std::make_unique<AtomicFileWriter>(location);
    ThrowIfFailed(replacement_->GetStatus(), "Cannot open the file for writing", location);
    return;
  }
  appended_ = std::make_unique<File>(location, File::CreateIfMissing);
  ThrowIfFailed(appended_->Open(File::Append), "Cannot open the file for writing", location);
}

FileOBinaryChannel::FileOBinaryChannel(const Location& location, AtomicFileWriter::Options options)
    : FileOBinaryChannel(std::make_unique<AtomicFileWriter>(location, options), location) {}

FileOBinaryChannel::FileOBinaryChannel(std::unique_ptr<AtomicFileWriter> replacement, const Location& location)
    : location_(location), replacement_(std::move(replacement)), uncaughtAtOpen_(std::uncaught_exceptions()) {
  ThrowIfFailed(replacement_->GetStatus(), "Cannot open the file for writing", location);
}

FileOBinaryChannel::~FileOBinaryChannel() {
  if (replacement_ == nullptr) return;
  // A writer cut short by an exception leaves the file as it was.
  if (std::uncaught_exceptions() > uncaughtAtOpen_) {
    replacement_->Discard();
  } else {
    replacement_->Commit();
  }
}

void FileOBinaryChannel::Write(const void* data, size_t size) {
  int32_t status = QN::ChannelStatus::Closed;
  if (replacement_ != nullptr) {
    status = replacement_->Write(data, size);
  } else if (appended_ != nullptr && appended_->IsOpen()) {
    status = appended_->Write(data, size);
  }
  ThrowIfFailed(status, status == QN::ChannelStatus::Closed ? "The file is closed" : "Cannot write the file",
                location_);
}

void FileOBinaryChannel::Close() {
  int32_t status = Error::NoError;
  if (replacement_ != nullptr) {
    status = replacement_->Commit();
    // Dropped also after a failed commit and before the throw below, so the destructor does not
    // commit again.
    replacement_.reset();
  } else if (appended_ != nullptr && appended_->IsOpen()) {
    status = appended_->Close();
  }
  ThrowIfFailed(status, "Cannot write the file", location_);
}

}  // namespace IO
