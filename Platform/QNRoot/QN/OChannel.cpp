#include <QN/OChannel.hpp>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <QN/Exceptions.hpp>

namespace QN {

OChannel::~OChannel() = default;

int32_t OChannel::WriteOutsideWindow(const void* data, size_t size) {
  if (status_ != ChannelStatus::OK) return status_;
  if (Lent()) return Fail(ChannelStatus::Misuse);
  if (size == 0) return ChannelStatus::OK;
  if (frameDepth_ == 0) return CallDevice(data, size);
  int32_t status = MoveFramesToBlock(size);
  if (status != ChannelStatus::OK) return status;
  frameWindow_.TryPut(data, size);
  return ChannelStatus::OK;
}

size_t OChannel::BeginFrameAnywhere(std::span<const std::byte> head, size_t& outerStart) {
  // A frame inside a frame that writes on its own would land where that frame's bytes go.
  if (Lent()) Fail(ChannelStatus::Misuse);
  size_t depth = BeginFrame(outerStart);
  std::byte* at = TakeRoom(head.size() + sizeof(uint32_t));
  if (at == nullptr) {
    Write(head.data(), head.size());
    BeginBody();
    return depth;
  }
  std::memcpy(at, head.data(), head.size());
  std::memset(at + head.size(), 0, sizeof(uint32_t));
  frameStart_ = FrameBytesUsed() - sizeof(uint32_t);
  return depth;
}

int32_t OChannel::MoveFramesToBlock(size_t more) {
  size_t used = FrameBytesUsed();
  try {
    if (more > frameBytes_.max_size() - used) throw std::bad_alloc();
    if (frameBytes_.size() < used + more) frameBytes_.resize(std::max(used + more, 2 * frameBytes_.size()));
  } catch (const std::exception&) {
    return Fail(ChannelStatus::DeviceError);
  }
  if (FramesInPlace()) {
    // The device's memory is full: its part of the frames is handed back and continues in the block.
    std::memcpy(frameBytes_.data(), frameBase_, used);
    frameTarget_->next = frameBase_;
    frameTarget_ = &frameWindow_;
  }
  frameBase_ = frameBytes_.data();
  frameWindow_ = {frameBase_ + used, frameBase_ + frameBytes_.size()};
  ChooseWindow();
  return ChannelStatus::OK;
}

int32_t OChannel::Flush() {
  if (status_ != ChannelStatus::OK) return status_;
  if (frameDepth_ != 0 || Lent()) return Fail(ChannelStatus::Misuse);
  try {
    return Fail(FlushBytes());
  } catch (const QNException& e) {
    return Fail(ChannelStatusOf(e));
  }
}

void OChannel::UseDeviceWindow(detail::OutputWindow& window) {
  deviceWindow_ = &window;
  ChooseWindow();
}

size_t OChannel::AdoptFrame(std::byte* base, size_t lengthAt, std::byte* next, size_t& outerStart) {
  outerStart = frameStart_;
  if (status_ != ChannelStatus::OK) {
    Fail(status_);
    return 0;
  }
  deviceWindow_->next = next;
  frameTarget_ = deviceWindow_;
  frameBase_ = base;
  frameStart_ = lengthAt;
  frameDepth_ = 1;
  ChooseWindow();
  return frameDepth_;
}

int32_t OChannel::EndFrameInBlock(size_t depth, size_t outerStart) {
  if (depth != frameDepth_) return Fail(ChannelStatus::Misuse);
  if (status_ == ChannelStatus::OK && !PatchLength()) Fail(ChannelStatus::Misuse);
  --frameDepth_;
  frameStart_ = outerStart;
  int32_t status = status_;
  if (frameDepth_ == 0) {
    bool inPlace = FramesInPlace();
    frameTarget_ = &frameWindow_;  // the device's memory is the device's again
    // A frame in the device's memory is there already; one in the block goes in one write.
    if (status == ChannelStatus::OK && !inPlace) status = Deliver(frameBase_, FrameBytesUsed());
  }
  ChooseWindow();
  return status;
}

int32_t OChannel::Deliver(const void* data, size_t size) {
  if (deviceWindow_->TryPut(data, size)) return ChannelStatus::OK;
  return CallDevice(data, size);
}

int32_t OChannel::CallDevice(const void* data, size_t size) {
  try {
    return Fail(WriteBytes(data, size));
  } catch (const QNException& e) {
    return Fail(ChannelStatusOf(e));
  }
}

int32_t OChannel::Fail(int32_t status) {
  if (status_ == ChannelStatus::OK && status != ChannelStatus::OK) {
    status_ = status;
    if (FramesInPlace()) {
      // Nothing of a failed frame stays on the device: its bytes in the device's memory are taken back.
      frameTarget_->next = frameBase_;
      frameTarget_ = &frameWindow_;
      frameBase_ = frameWindow_.next;
    }
  }
  ChooseWindow();
  return status_;
}

}  // namespace QN
