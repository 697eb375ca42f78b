#include <QN/BufferedOBinaryChannel.hpp>

#include <cstring>

#include <QN/Exceptions.hpp>

namespace QN {

BufferedOBinaryChannel::BufferedOBinaryChannel(OBinaryChannel& target, size_t bufferSize)
    : target_(target), buffer_(bufferSize) {
  if (bufferSize == 0) QN_THROW(IllegalArgumentException, "The buffer size must not be 0.");
}

BufferedOBinaryChannel::~BufferedOBinaryChannel() {
  try {
    WriteBuffer();
  } catch (const QNException&) {
    // The owner did not flush; nobody is left to tell.
  }
}

void BufferedOBinaryChannel::Write(const void* data, size_t size) {
  if (used_ + size > buffer_.size()) WriteBuffer();
  if (size >= buffer_.size()) {
    target_.Write(data, size);
    return;
  }
  std::memcpy(buffer_.data() + used_, data, size);
  used_ += size;
}

void BufferedOBinaryChannel::Flush() {
  WriteBuffer();
  target_.Flush();
}

void BufferedOBinaryChannel::Close() {
  WriteBuffer();
  target_.Close();
}

void BufferedOBinaryChannel::WriteBuffer() {
  if (used_ == 0) return;
  size_t count = used_;
  used_ = 0;
  target_.Write(buffer_.data(), count);
}

}  // namespace QN
