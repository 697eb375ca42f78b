#include <QN/BufferedIBinaryChannel.hpp>

#include <algorithm>
#include <utility>

#include <QN/Exceptions.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>

namespace QN {

BufferedIBinaryChannel::BufferedIBinaryChannel(IBinaryChannel& source, size_t bufferSize)
    : source_(source), buffer_(bufferSize) {
  if (bufferSize == 0) QN_THROW(IllegalArgumentException, "The buffer size must not be 0.");
}

size_t BufferedIBinaryChannel::Read(void* data, size_t size) {
  if (size == 0) return 0;
  if (window_.Available() == 0) {
    if (pending_ == 0) {
      if (size >= buffer_.size() && readAhead_ == nullptr) return source_.Read(data, size);
      pending_ = ReadBlock();
    }
    window_ = {block_, block_ + std::exchange(pending_, 0)};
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
  if (readAhead_ != nullptr) return TakeBlockReadAhead();
  block_ = buffer_.data();
  size_t size = source_.Read(buffer_.data(), buffer_.size());
  if (size == buffer_.size() && !askedReadingAhead_) StartReadingAhead();
  return size;
}

size_t BufferedIBinaryChannel::TakeBlockReadAhead() {
  // At the end or a failure the read-ahead has ended (its thread is joined): the blocks are read here again, and
  // the window moves off its memory before it goes.
  bool ended = true;
  ScopeExit atEnd([&] {
    if (!ended) return;
    block_ = buffer_.data();
    readAhead_.reset();
  });
  std::span<const std::byte> block = readAhead_->Next();
  ended = block.empty();
  block_ = block.data();
  return block.size();
}

void BufferedIBinaryChannel::StartReadingAhead() {
  askedReadingAhead_ = true;
  if (!source_.GainsFromReadingAhead(buffer_.size())) return;
  try {
    readAhead_ = std::make_unique<BlockReadAhead>(source_, buffer_.size());
  } catch (const ThreadStartException&) {
    // No thread: the blocks are read here, as for any other source.
  }
}

void BufferedIBinaryChannel::Close() {
  // Empty where it stands: a reader that keeps where the window ended finds nothing in place.
  window_.next = window_.end;
  pending_ = 0;
  // The thread ends before the source closes under it; the block it read ahead is dropped with it.
  readAhead_.reset();
  source_.Close();
}

}  // namespace QN
