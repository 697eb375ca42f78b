#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include <QN/ByteOrder.hpp>
#include <QN/OBinaryChannel.hpp>
#include <QN/ProtocolX.hpp>

namespace QN {

// The throwing output channel: numbers in the byte order of its protocol, a bool as one byte (0 or 1), raw
// bytes as they are, written into a binary channel. Failures throw QN::IOException (or the target's own
// exception) whose GetID() is a QN::ChannelStatus value or the device's code.
//
// REQUIRES: the target outlives this channel.
// Thread rules: one thread at a time.
class OChannelX {
 public:
  explicit OChannelX(OBinaryChannel& target, const ProtocolX& protocol = GetBinOProtocolX())
      : target_(target), order_(protocol.GetByteOrder()) {}
  OChannelX(const OChannelX&) = delete;
  OChannelX& operator=(const OChannelX&) = delete;

  template <std::same_as<bool> B>
  void Write(B value) {
    std::byte byte{static_cast<unsigned char>(value ? 1 : 0)};
    Write(&byte, 1);
  }
  // Integers of 8 to 64 bits, float and double, in the protocol's byte order.
  template <ChannelNumber T>
  void Write(T value) {
    std::byte bytes[sizeof(T)];
    EncodeNumber(value, order_, bytes);
    Write(bytes, sizeof(T));
  }
  // `size` raw bytes.
  void Write(const void* data, size_t size) {
    // Small values go straight into the target's memory when it has room (never once closed).
    if (!closed_ && target_.window_.TryPut(data, size)) return;
    WriteOutsideWindow(data, size);
  }
  void Flush();
  // Flushes and closes the target; later writes throw (id ChannelStatus::Closed).
  void Close();

  ByteOrder GetByteOrder() const { return order_; }

 private:
  void WriteOutsideWindow(const void* data, size_t size);
  void CheckOpen() const;

  OBinaryChannel& target_;
  ByteOrder order_;
  bool closed_ = false;
};

}  // namespace QN
