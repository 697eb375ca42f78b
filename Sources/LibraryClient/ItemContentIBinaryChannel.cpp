#include "LibraryClient/ItemContentIBinaryChannel.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include <IO/Errors.hpp>
#include <IO/OpenFolder.hpp>
#include <IO/ThrowIfFailed.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/Log.hpp>
#include <QN/UniString.hpp>

#include "LibraryClient/LocalItemFilesAhead.hpp"

namespace OVC {

namespace {

constexpr char kChanged[] = "The library part's file changed while it was read";
const QN::LogLine kHeld{"OVClient", QN::LogLevel::Error,
                        "Library part file % not uploaded: another program holds it locked."};
const QN::LogLine kBehindALink{"OVClient", QN::LogLevel::Error,
                               "Library part file % not uploaded: a symbolic link stands on the way to it from the "
                               "library folder %."};
const QN::LogLine kGone{"OVClient", QN::LogLevel::Error, "Library part file % not uploaded: it is gone."};
const QN::LogLine kNotReached{"OVClient", QN::LogLevel::Error,
                              "Library part file % not uploaded: it cannot be reached from the library folder % "
                              "(error %)."};
const QN::LogLine kOutside{"OVClient", QN::LogLevel::Error,
                           "Library part file % not uploaded: it does not lie in the library folder %."};
const QN::LogLine kEndedEarly{"OVClient", QN::LogLevel::Error,
                              "Library part file % not uploaded: it changed while it was read, ending after % of the % "
                              "bytes it had when it was opened."};
const QN::LogLine kWentOn{"OVClient", QN::LogLevel::Error,
                          "Library part file % not uploaded: it changed while it was read, going on after the % bytes "
                          "it had when it was opened."};

}  // namespace

ItemContentIBinaryChannel::ItemContentIBinaryChannel(const IO::Location& content, const IO::Location& folder)
    : content_(content) {
  status_ = Open(folder);
  if (status_ == IO::Error::NoError) status_ = file_->GetOpenDataLength(size_);
  if (status_ != IO::Error::NoError) {
    size_ = 0;
    file_.reset();
  }
  left_ = size_;
}

int32_t ItemContentIBinaryChannel::Open(const IO::Location& folder) {
  LocalItemFile found;
  found.file = content_;
  if (content_.GetDifference(folder, found.below) != IO::Error::NoError || found.below.IsEmpty()) {
    QN::logger.Write(kOutside, IO::LocationToPath(content_), IO::LocationToPath(folder));
    return IO::Error::IllegalLocation;
  }
  ReachLocalItemFile(found, folder, IO::OpenFolder(folder));
  if (found.kind == LocalItemFile::Kind::BehindALink) {
    QN::logger.Write(kBehindALink, IO::LocationToPath(content_), IO::LocationToPath(folder));
    return IO::Error::IllegalLocation;
  }
  if (found.kind == LocalItemFile::Kind::Missing) {
    QN::logger.Write(kGone, IO::LocationToPath(content_));
    return IO::Error::NotFound;
  }
  if (found.status == IO::Error::InUse) {
    QN::logger.Write(kHeld, IO::LocationToPath(content_));
  } else if (found.status != IO::Error::NoError) {
    QN::logger.Write(kNotReached, IO::LocationToPath(content_), IO::LocationToPath(folder), found.status);
  } else {
    file_ = std::move(found.local);
  }
  return found.status;
}

size_t ItemContentIBinaryChannel::Read(void* data, size_t size) {
  if (file_ == nullptr || !file_->IsOpen()) {
    IO::ThrowIfFailed(status_ != IO::Error::NoError ? status_ : QN::ChannelStatus::Closed,
                      "The library part's file is not open", content_);
  }
  const uint64_t wanted = std::min<uint64_t>(size, left_);
  uint64_t done = 0;
  if (wanted > 0) {
    IO::ThrowIfFailed(file_->Read(data, wanted, &done), "The library part's file cannot be read", content_);
    left_ -= done;
    if (done < wanted) {  // ends before the size it had when it was opened
      QN::logger.Write(kEndedEarly, IO::LocationToPath(content_), size_ - left_, size_);
      IO::ThrowIfFailed(IO::Error::IOFailure, kChanged, content_);
    }
  }
  if (left_ == 0) CheckEnd();
  return static_cast<size_t>(done);
}

void ItemContentIBinaryChannel::CheckEnd() {
  if (endChecked_) return;
  endChecked_ = true;
  std::byte more[1];
  uint64_t done = 0;
  IO::ThrowIfFailed(file_->Read(more, sizeof more, &done), "The library part's file cannot be read", content_);
  if (done != 0) {  // goes on after the size it had when it was opened
    QN::logger.Write(kWentOn, IO::LocationToPath(content_), size_);
    IO::ThrowIfFailed(IO::Error::IOFailure, kChanged, content_);
  }
}

void ItemContentIBinaryChannel::Close() {
  if (file_ != nullptr && file_->IsOpen()) file_->Close();
}

}  // namespace OVC
