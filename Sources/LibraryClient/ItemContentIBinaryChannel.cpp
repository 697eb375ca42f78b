#include "LibraryClient/ItemContentIBinaryChannel.hpp"

#include <algorithm>
#include <cstddef>

#include <IO/Errors.hpp>
#include <IO/ThrowIfFailed.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/Log.hpp>
#include <QN/UniString.hpp>

namespace OVC {

namespace {

constexpr char kChanged[] = "The library part's file changed while it was read";
const QN::LogLine kHeld{"OVClient", QN::LogLevel::Error,
                        "Library part file % not uploaded: another program holds it locked."};
const QN::LogLine kEndedEarly{"OVClient", QN::LogLevel::Error,
                              "Library part file % not uploaded: it changed while it was read, ending after % of the % "
                              "bytes it had when it was opened."};
const QN::LogLine kWentOn{"OVClient", QN::LogLevel::Error,
                          "Library part file % not uploaded: it changed while it was read, going on after the % bytes "
                          "it had when it was opened."};

}  // namespace

ItemContentIBinaryChannel::ItemContentIBinaryChannel(const IO::Location& content) : file_(content) {
  status_ = file_.Open(IO::File::ReadOnlyNoWait);
  if (status_ == IO::Error::InUse) QN::logger.Write(kHeld, IO::LocationToPath(content));
  if (status_ == IO::Error::NoError) status_ = file_.GetOpenDataLength(size_);
  if (status_ != IO::Error::NoError) {
    size_ = 0;
    if (file_.IsOpen()) file_.Close();
  }
  left_ = size_;
}

size_t ItemContentIBinaryChannel::Read(void* data, size_t size) {
  if (!file_.IsOpen()) {
    IO::ThrowIfFailed(status_ != IO::Error::NoError ? status_ : QN::ChannelStatus::Closed,
                      "The library part's file is not open", file_.GetLocation());
  }
  const uint64_t wanted = std::min<uint64_t>(size, left_);
  uint64_t done = 0;
  if (wanted > 0) {
    IO::ThrowIfFailed(file_.Read(data, wanted, &done), "The library part's file cannot be read", file_.GetLocation());
    left_ -= done;
    if (done < wanted) {  // ends before the size it had when it was opened
      QN::logger.Write(kEndedEarly, IO::LocationToPath(file_.GetLocation()), size_ - left_, size_);
      IO::ThrowIfFailed(IO::Error::IOFailure, kChanged, file_.GetLocation());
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
  IO::ThrowIfFailed(file_.Read(more, sizeof more, &done), "The library part's file cannot be read",
                    file_.GetLocation());
  if (done != 0) {  // goes on after the size it had when it was opened
    QN::logger.Write(kWentOn, IO::LocationToPath(file_.GetLocation()), size_);
    IO::ThrowIfFailed(IO::Error::IOFailure, kChanged, file_.GetLocation());
  }
}

void ItemContentIBinaryChannel::Close() {
  if (file_.IsOpen()) file_.Close();
}

}  // namespace OVC
