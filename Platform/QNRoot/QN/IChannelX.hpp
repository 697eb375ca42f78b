#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QN/ByteOrder.hpp>
#include <QN/IBinaryChannel.hpp>
#include <QN/ProtocolX.hpp>

namespace QN {

// The throwing input channel, the mirror of QN::OChannelX: numbers in the byte order of its protocol, a
// bool as one byte (0 or 1), raw bytes as they are, read from a binary channel.
//
// Failures throw: input that ends inside a value gives QN::DataIntegrityException with id
// ChannelStatus::EndOfInput; a bool byte other than 0 or 1, or a length (ReadBlock) larger than what
// remains, gives QN::DataIntegrityException with id ChannelStatus::DamagedData; the source's own
// exceptions pass through. A length read from the input costs no allocation beyond the bytes really there.
//
// REQUIRES: the source outlives this channel.
// Thread rules: one thread at a time.
class IChannelX {
 public:
  explicit IChannelX(IBinaryChannel& source, const ProtocolX& protocol = GetBinIProtocolX())
      : source_(source), order_(protocol.GetByteOrder()) {}
  IChannelX(const IChannelX&) = delete;
  IChannelX& operator=(const IChannelX&) = delete;

  bool ReadBool();
  // Integers of 8 to 64 bits, float and double, in the protocol's byte order.
  template <ChannelNumber T>
  T Read() {
    std::byte bytes[sizeof(T)];
    Read(bytes, sizeof(T));
    return DecodeNumber<T>(bytes, order_);
  }
  int32_t ReadInt() { return Read<int32_t>(); }
  uint32_t ReadUInt() { return Read<uint32_t>(); }
  int16_t ReadShort() { return Read<int16_t>(); }
  uint16_t ReadUShort() { return Read<uint16_t>(); }
  // Exactly `size` raw bytes.
  void Read(void* data, size_t size) {
    // Small values come straight from the source's memory when it holds them (never once closed).
    if (!closed_ && source_.window_.TryTake(data, size)) return;
    ReadOutsideWindow(data, size);
  }
  // The next `size` bytes where they lie in the source's memory, which the channel then passes; null, taking
  // nothing, when they do not lie there whole (and for no bytes, or once closed): Read them then. The bytes
  // stay valid until the next call of this channel or of its source.
  const std::byte* TakeInPlace(size_t size) {
    if (closed_ || size == 0 || size > source_.window_.Available()) return nullptr;
    const std::byte* bytes = source_.window_.next;
    source_.window_.next += size;
    return bytes;
  }
  // Exactly `size` bytes, where `size` came from the input itself.
  std::vector<std::byte> ReadBlock(uint64_t size);
  // Every byte up to the end of the input.
  std::vector<std::byte> ReadToEnd();
  // Reads and drops exactly `size` bytes.
  void Skip(uint64_t size);
  // Closes the source; later reads throw (id ChannelStatus::Closed).
  void Close();

  ByteOrder GetByteOrder() const { return order_; }

 private:
  void ReadOutsideWindow(void* data, size_t size);
  void CheckOpen() const;
  // Reads exactly `size` bytes, throwing DataIntegrityException with `shortStatus` when the input ends first.
  void ReadExactly(void* data, size_t size, int32_t shortStatus);

  IBinaryChannel& source_;
  ByteOrder order_;
  bool closed_ = false;
};

}  // namespace QN
