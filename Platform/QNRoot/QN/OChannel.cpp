#include <QN/OChannel.hpp>

#include <limits>
#include <new>

#include <QN/Exceptions.hpp>

namespace QN {

OChannel::~OChannel() = default;

int32_t OChannel::Write(const void* data, size_t size) {
  if (status_ != ChannelStatus::OK) return status_;
  if (frameStarts_.empty()) return CallDevice(data, size);
  const auto* first = static_cast<const std::byte*>(data);
  try {
    frameBytes_.insert(frameBytes_.end(), first, first + size);
  } catch (const std::bad_alloc&) {
    return Fail(ChannelStatus::DeviceError);
  }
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

size_t OChannel::BeginFrame() {
  frameStarts_.push_back(frameBytes_.size());
  return frameStarts_.size();
}

void OChannel::BeginBody() {
  frameStarts_.back() = frameBytes_.size();
  Write(uint32_t{0});
}

int32_t OChannel::EndFrame(size_t depth) {
  if (depth != frameStarts_.size()) return Fail(ChannelStatus::Misuse);
  size_t start = frameStarts_.back();
  frameStarts_.pop_back();
  if (status_ != ChannelStatus::OK) {
    if (frameStarts_.empty()) frameBytes_.clear();
    return status_;
  }
  size_t bodyLength = frameBytes_.size() - start - sizeof(uint32_t);
  if (bodyLength > std::numeric_limits<uint32_t>::max()) return Fail(ChannelStatus::Misuse);
  EncodeNumber(static_cast<uint32_t>(bodyLength), ByteOrder::LittleEndian, frameBytes_.data() + start);
  if (!frameStarts_.empty()) return ChannelStatus::OK;
  int32_t result = CallDevice(frameBytes_.data(), frameBytes_.size());
  frameBytes_.clear();
  return result;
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
  return status_;
}

}  // namespace QN
