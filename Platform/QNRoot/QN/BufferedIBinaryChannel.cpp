#include <QN/BufferedIBinaryChannel.hpp>

#include <algorithm>
#include <utility>

#include <QN/Exceptions.hpp>

namespace QN {

BufferedIBinaryChannel::BufferedIBinaryChannel(IBinaryChannel& source, size_t bufferSize)
    : source_(source), buffer_(bufferSize) {
  if (bufferSize == 0) QN_THROW(IllegalArgumentException, "The buffer size must not be 0.");
}

size_t BufferedIBinaryChannel::Read(void* data, size_t size) {
  if (size == 0) return 0;
  if (window_.Available() == 0) {
    if (pending_ == 0) {
      if (size >= buffer_.size()) return source_.Read(data, size);
      pending_ = ReadBlock();
    }
    window_ = {buffer_.data(), buffer_.data() + std::exchange(pending_, 0)};
  }
  size_t count = std::min(size, window_.Available());
  window_.TryTake(data, count);
  return count;
}

bool BufferedIBinaryChannel::IsAtEnd() {
  if (window_.Available() == 0 && pending_ == 0) pending_ = ReadBlock();
  return window_.Available() == 0 && pending_ == 0;
}

size_t BufferedIBinaryChannel::ReadBlock() {
  // The window is empty, so it shows none of the bytes replaced here.
  return source_.Read(buffer_.data(), buffer_.size());
}

void BufferedIBinaryChannel::Close() {
  // Empty where it stands: a reader that keeps where the window ended finds nothing in place.
  window_.next = window_.end;
  pending_ = 0;
  source_.Close();
}

}  // namespace QN
