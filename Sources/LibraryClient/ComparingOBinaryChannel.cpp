#include "LibraryClient/ComparingOBinaryChannel.hpp"

#include <algorithm>
#include <cstring>

#include <IO/Errors.hpp>
#include <QN/Exceptions.hpp>

namespace OVC {

namespace {

constexpr size_t kBlock = 64 * 1024;

}  // namespace

ComparingOBinaryChannel::ComparingOBinaryChannel(IO::File& download, const IO::Location& local)
    : download_(download), local_(local) {
  downloadStatus_ = download_.GetStatus();
  if (downloadStatus_ == 0) downloadStatus_ = download_.Open(IO::File::ReadWrite, IO::ReportAccessDenied);
  localStatus_ = local_.Open(IO::File::ReadOnly);
}

void ComparingOBinaryChannel::Write(const void* data, size_t size) {
  if (downloadStatus_ == 0) downloadStatus_ = download_.Write(data, size);
  if (downloadStatus_ != 0) QN_THROW(QN::IOException, "The downloaded item cannot be written.");
  Compare(static_cast<const std::byte*>(data), size);
  if (localStatus_ != 0) QN_THROW(QN::IOException, "The local file cannot be read.");
}

void ComparingOBinaryChannel::Compare(const std::byte* data, size_t size) {
  std::byte block[kBlock];
  while (size > 0 && !differs_ && localStatus_ == 0) {
    const size_t wanted = std::min(size, kBlock);
    uint64_t done = 0;
    localStatus_ = local_.Read(block, wanted, &done);
    // A local file that ends first is shorter: it differs.
    differs_ = done != wanted || std::memcmp(block, data, wanted) != 0;
    data += wanted;
    size -= wanted;
  }
}

int32_t ComparingOBinaryChannel::Finish() {
  if (!differs_ && localStatus_ == 0) {
    std::byte more;
    uint64_t done = 0;
    localStatus_ = local_.Read(&more, 1, &done);
    differs_ = done != 0;
  }
  const int32_t closed = download_.IsOpen() ? download_.Close() : 0;
  if (downloadStatus_ == 0) downloadStatus_ = closed;
  if (local_.IsOpen()) local_.Close();
  return downloadStatus_ != 0 ? downloadStatus_ : localStatus_;
}

}  // namespace OVC
