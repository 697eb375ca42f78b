// Record channels over plain vectors, for the tests of the record channels: devices that hold no memory
// window of their own, so every value goes through their ReadBytes or WriteBytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <QN/ChannelStatus.hpp>
#include <QN/IChannel.hpp>
#include <QN/OChannel.hpp>

namespace QN::channeltest {

// An input channel over fixed bytes that hands out at most `trickle` bytes per device call and remembers
// the largest read it was asked for: a reader that trusted a forged length would ask for all of it at once.
class RecordingIChannel : public IChannel {
 public:
  explicit RecordingIChannel(std::vector<std::byte> bytes, size_t trickle = std::numeric_limits<size_t>::max())
      : bytes_(std::move(bytes)), trickle_(trickle) {}
  size_t largestRequest = 0;
  size_t Remaining() const { return bytes_.size() - position_; }

 protected:
  int32_t ReadBytes(void* data, size_t size, size_t& count) override {
    largestRequest = std::max(largestRequest, size);
    count = std::min({size, trickle_, bytes_.size() - position_});
    if (count > 0) std::memcpy(data, bytes_.data() + position_, count);
    position_ += count;
    return ChannelStatus::OK;
  }

 private:
  std::vector<std::byte> bytes_;
  size_t trickle_;
  size_t position_ = 0;
};

// An output channel whose device accepts `capacity` bytes and then fails with `failure`.
class LimitedOChannel : public OChannel {
 public:
  LimitedOChannel(size_t capacity, int32_t failure) : capacity_(capacity), failure_(failure) {}
  std::vector<std::byte> bytes;
  int deviceWrites = 0;

 protected:
  int32_t WriteBytes(const void* data, size_t size) override {
    ++deviceWrites;
    if (bytes.size() + size > capacity_) return failure_;
    const auto* first = static_cast<const std::byte*>(data);
    bytes.insert(bytes.end(), first, first + size);
    return ChannelStatus::OK;
  }

 private:
  size_t capacity_;
  int32_t failure_;
};

}  // namespace QN::channeltest
