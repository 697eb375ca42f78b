#include <QN/OChannel.hpp>

#include <algorithm>
#include <limits>
#include <new>

#include <QN/Exceptions.hpp>

namespace QN {

OChannel::~OChannel() = default;

int32_t OChannel::WriteOutsideWindow(const void* data, size_t size) {
  if (status_ != ChannelStatus::OK) return status_;
  if (frameStarts_.empty()) return size == 0 ? ChannelStatus::OK : CallDevice(data, size);
  if (size == 0) return ChannelStatus::OK;
  size_t used = FrameBytesUsed();
  try {
    if (size > frameBytes_.max_size() - used) throw std::bad_alloc();
    frameBytes_.resize(std::max(used + size, 2 * frameBytes_.size()));
  } catch (const std::exception&) {
    return Fail(ChannelStatus::DeviceError);
  }
  frameWindow_ = {frameBytes_.data() + used, frameBytes_.data() + frameBytes_.size()};
  frameWindow_.TryPut(data, size);
  return ChannelStatus::OK;
}

int32_t OChannel::Flush() {
  if (status_ != ChannelStatus::OK) return status_;
  if (!frameStarts_.empty()) return Fail(ChannelStatus::Misuse);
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

size_t OChannel::BeginFrame() {
  if (frameStarts_.empty()) frameWindow_ = {frameBytes_.data(), frameBytes_.data() + frameBytes_.size()};
  frameStarts_.push_back(FrameBytesUsed());
  ChooseWindow();
  return frameStarts_.size();
}

void OChannel::BeginBody() {
  frameStarts_.back() = FrameBytesUsed();
  Write(uint32_t{0});
}

int32_t OChannel::EndFrame(size_t depth) {
  if (depth != frameStarts_.size()) return Fail(ChannelStatus::Misuse);
  size_t start = frameStarts_.back();
  frameStarts_.pop_back();
  ChooseWindow();
  if (status_ != ChannelStatus::OK) return status_;
  size_t bodyLength = FrameBytesUsed() - start - sizeof(uint32_t);
  if (bodyLength > std::numeric_limits<uint32_t>::max()) return Fail(ChannelStatus::Misuse);
  EncodeNumber(static_cast<uint32_t>(bodyLength), ByteOrder::LittleEndian, frameBytes_.data() + start);
  if (!frameStarts_.empty()) return ChannelStatus::OK;
  return Deliver(frameBytes_.data(), FrameBytesUsed());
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
  if (status_ == ChannelStatus::OK) status_ = status;
  ChooseWindow();
  return status_;
}

}  // namespace QN
