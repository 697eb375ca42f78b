/*
 * Does the input channel's slower work: reads the window cannot serve, bulk reads and skips,
 * errors, and the rarer ways to open and close frames. Requests check the sticky status, a lent
 * window and the frame's remaining bytes, in that order, before they reach CallDevice, the one
 * place that calls ReadBytes. Each status change is followed by Refresh, so that after an error
 * nothing can be read in place.
 */
#include <QN/IChannel.hpp>

#include <algorithm>
#include <limits>
#include <new>

#include <QN/BlockReading.hpp>
#include <QN/Exceptions.hpp>
#include <QN/ScopeExit.hpp>

namespace QN {

IChannel::~IChannel() = default;

int32_t IChannel::ReadOutsideWindow(void* data, size_t size, int32_t shortStatus) {
  if (status_ != ChannelStatus::OK) return status_;
  if (Lent()) return Fail(ChannelStatus::Misuse);
  if (size > FrameRemaining()) return Fail(ChannelStatus::DamagedData);
  return ReadExactly(data, size, shortStatus);
}

int32_t IChannel::ReadBlock(std::vector<std::byte>& out, uint64_t size) {
  if (status_ != ChannelStatus::OK) return status_;
  if (Lent()) return Fail(ChannelStatus::Misuse);
  if (size > FrameRemaining()) return Fail(ChannelStatus::DamagedData);
  // Filled apart from `out`, which keeps its old content if the read fails.
  std::vector<std::byte> bytes;
  try {
    int32_t status =
        ReadBlockGrowing(bytes, size, [this](std::byte* data, size_t count) { return ReadCounted(data, count); });
    if (status != ChannelStatus::OK) return status;
  } catch (const std::bad_alloc&) {
    return Fail(ChannelStatus::DeviceError);
  }
  out = std::move(bytes);
  return ChannelStatus::OK;
}

int32_t IChannel::Skip(uint64_t size) {
  if (status_ != ChannelStatus::OK) return status_;
  if (Lent()) return Fail(ChannelStatus::Misuse);
  if (size > FrameRemaining()) return Fail(ChannelStatus::DamagedData);
  std::byte scratch[4096];
  int32_t shortStatus = ShortInputStatus();
  while (size > 0) {
    // Skipping 10000 bytes takes steps of 4096, 4096 and 1808.
    size_t step = static_cast<size_t>(std::min<uint64_t>(size, sizeof(scratch)));
    int32_t status = ReadExactly(scratch, step, shortStatus);
    if (status != ChannelStatus::OK) return status;
    size -= step;
  }
  return ChannelStatus::OK;
}

int32_t IChannel::ReadSome(void* data, size_t size, size_t& count) {
  count = 0;
  if (status_ != ChannelStatus::OK) return status_;
  if (Lent()) return Fail(ChannelStatus::Misuse);
  // Cut to the frame rather than refused: asking for 100 bytes with 30 left reads at most 30, and
  // at the frame's end gives OK with a count of 0.
  size = static_cast<size_t>(std::min<uint64_t>(size, FrameRemaining()));
  if (size == 0) return ChannelStatus::OK;
  return CallDevice(data, size, count);
}

int32_t IChannel::Fail(int32_t status) {
  if (status_ == ChannelStatus::OK) status_ = status;
  Refresh();
  return status_;
}

void IChannel::UseSourceWindow(detail::InputWindow& window) {
  sourceWindow_ = &window;
  Refresh();
}

size_t IChannel::AdoptBody(const std::byte* next, uint64_t left, uint64_t& outerLeft) {
  if (status_ != ChannelStatus::OK) {
    Fail(status_);
    return 0;
  }
  // The order matters: BeginFrame measures the body from the current position, and Refresh must
  // first lift the limit that marked the loan.
  sourceWindow_->next = next;
  Refresh();
  return BeginFrame(left, outerLeft);
}

size_t IChannel::RefuseFrame() {
  Fail(ChannelStatus::DamagedData);
  return 0;
}

int32_t IChannel::MarkDamaged() {
  // EndOfInput is the one error that may be replaced; any other stays as the first error met.
  if (status_ == ChannelStatus::OK || status_ == ChannelStatus::EndOfInput) status_ = ChannelStatus::DamagedData;
  Refresh();
  return status_;
}

int32_t IChannel::EndFrameSkipping(size_t depth, uint64_t outerLeft) {
  // Frames close innermost first. A wrong depth fails the channel and leaves the open frames as
  // they are.
  if (depth != frameDepth_) return Fail(ChannelStatus::Misuse);
  uint64_t unread = FrameRemaining();
  int32_t status = unread == 0 ? status_ : Skip(unread);
  // After a failed skip the frame's end is off, but nothing more is read: every read returns the error.
  CloseFrame(outerLeft);
  return status;
}

int32_t IChannel::ReadExactly(void* data, size_t size, int32_t shortStatus) {
  auto* next = static_cast<std::byte*>(data);
  while (size > 0) {
    size_t count = 0;
    int32_t status = CallDevice(next, size, count);
    if (status != ChannelStatus::OK) return status;
    // A short count just continues the loop; only a count of 0 means the input has ended.
    if (count == 0) return Fail(shortStatus);
    next += count;
    size -= count;
  }
  return ChannelStatus::OK;
}

int32_t IChannel::CallDevice(void* data, size_t size, size_t& count) {
  count = 0;
  // The source may fill its window anew: the frame's end keeps its distance from the next byte, less what the
  // call reads, and the limit of reads in place follows the window.
  const uint64_t left = FrameRemaining();
  // Runs on every way out, once `count` is final: with 100 bytes left and 30 read, the frame ends
  // 70 past the new position. The failure paths zero `count` first, so that distance then stays as
  // it was.
  QN::ScopeExit follow([&] {
    if (frameDepth_ != 0) frameEnd_ = Position() + (left - count);
    SetLimit();
  });
  try {
    int32_t status = ReadBytes(data, size, count);
    if (status != ChannelStatus::OK) {
      count = 0;
      return Fail(status);
    }
  } catch (const QNException& e) {
    count = 0;
    return Fail(ChannelStatusOf(e));
  }
  return ChannelStatus::OK;
}

}  // namespace QN
