#include <QN/BufferedIBinaryChannel.hpp>

#include <algorithm>
#include <cstring>

#include <QN/Exceptions.hpp>

namespace QN {

BufferedIBinaryChannel::BufferedIBinaryChannel(IBinaryChannel& source, size_t bufferSize)
    : source_(source), buffer_(bufferSize) {
  if (bufferSize == 0) QN_THROW(IllegalArgumentException, "The buffer size must not be 0.");
}

size_t BufferedIBinaryChannel::Read(void* data, size_t size) {
  if (size == 0) return 0;
  if (begin_ == end_) {
    if (size >= buffer_.size()) return source_.Read(data, size);
    begin_ = 0;
    end_ = source_.Read(buffer_.data(), buffer_.size());
  }
  size_t count = std::min(size, end_ - begin_);
  std::memcpy(data, buffer_.data() + begin_, count);
  begin_ += count;
  return count;
}

void BufferedIBinaryChannel::Close() {
  begin_ = end_ = 0;
  source_.Close();
}

}  // namespace QN
