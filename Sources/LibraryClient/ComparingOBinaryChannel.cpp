/*
 * Compares a byte stream with a local file: Write feeds Compare, which stops reading for good at
 * the first difference or read failure, and Finish looks for leftover local bytes.
 */
#include "LibraryClient/ComparingOBinaryChannel.hpp"

#include <algorithm>
#include <cstring>

#include <IO/Errors.hpp>
#include <QN/Exceptions.hpp>

namespace OVC {

namespace {

constexpr size_t kBlock = 64 * 1024;

}  // namespace

ComparingOBinaryChannel::ComparingOBinaryChannel(IO::File& local) : local_(local) {}

void ComparingOBinaryChannel::Write(const void* data, size_t size) {
  Compare(static_cast<const std::byte*>(data), size);
  if (localStatus_ != 0) QN_THROW(QN::IOException, "The local file cannot be read.");
}

void ComparingOBinaryChannel::Compare(const std::byte* data, size_t size) {
  std::byte block[kBlock];
  while (size > 0 && !differs_ && localStatus_ == 0) {
    const size_t wanted = std::min(size, kBlock);
    uint64_t done = 0;
    // A failed read can set differs_ too, so check localStatus_ before trusting it.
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
    // One byte past those compared is enough: a 10-byte file against a 9-byte download gives done
    // 1.
    localStatus_ = local_.Read(&more, 1, &done);
    differs_ = done != 0;
  }
  if (local_.IsOpen()) local_.Close();
  return localStatus_;
}

}  // namespace OVC
