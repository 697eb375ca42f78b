#include <QN/BufferedIBinaryChannel.hpp>

#include <algorithm>

#include <QN/Exceptions.hpp>

namespace QN {

BufferedIBinaryChannel::BufferedIBinaryChannel(IBinaryChannel& source, size_t bufferSize)
    : source_(source), buffer_(bufferSize) {
  if (bufferSize == 0) QN_THROW(IllegalArgumentException, "The buffer size must not be 0.");
}

size_t BufferedIBinaryChannel::Read(void* data, size_t size) {
  if (size == 0) return 0;
  if (window_.Available() == 0) {
    if (size >= buffer_.size()) return source_.Read(data, size);
    Refill();
  }
  size_t count = std::min(size, window_.Available());
  window_.TryTake(data, count);
  return count;
}

bool BufferedIBinaryChannel::IsAtEnd() {
  if (window_.Available() == 0) Refill();
  return window_.Available() == 0;
}

void BufferedIBinaryChannel::Refill() {
  window_ = {};
  const size_t count = source_.Read(buffer_.data(), buffer_.size());
  window_ = {buffer_.data(), buffer_.data() + count};
}

void BufferedIBinaryChannel::Close() {
  window_ = {};
  source_.Close();
}

}  // namespace QN
