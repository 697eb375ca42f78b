/*
 * Gathers small writes in a buffer and hands them to the target in order. The fill level is not
 * stored: Used derives it from window_.next, so bytes put straight into the window count too.
 * WriteBuffer empties the buffer by clearing the window.
 */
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
  // Older bytes go out first, so the order holds even when the new ones bypass the buffer.
  if (size > buffer_.size() - Used()) WriteBuffer();
  if (size >= buffer_.size()) {
    target_.Write(data, size);
    return;
  }
  if (size == 0) return;
  std::byte* free = buffer_.data() + Used();
  std::memcpy(free, data, size);
  window_ = {free + size, buffer_.data() + buffer_.size()};
}

void BufferedOBinaryChannel::Flush() {
  WriteBuffer();
  target_.Flush();
}

void BufferedOBinaryChannel::Close() {
  WriteBuffer();
  target_.Close();
}

size_t BufferedOBinaryChannel::Used() const {
  return window_.next == nullptr ? 0 : static_cast<size_t>(window_.next - buffer_.data());
}

void BufferedOBinaryChannel::WriteBuffer() {
  size_t count = Used();
  if (count == 0) return;
  // Cleared before the call, so that if the target throws, the destructor does not send these
  // bytes again.
  window_ = {};
  target_.Write(buffer_.data(), count);
}

}  // namespace QN
