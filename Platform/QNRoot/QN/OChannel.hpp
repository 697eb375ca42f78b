#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <QN/ByteOrder.hpp>
#include <QN/ChannelStatus.hpp>

namespace QN {

// The status-returning output channel of the stored records: every number is written little-endian, a bool
// as one byte (0 or 1), raw bytes as they are. Each operation returns 0 or an error status
// (QN::ChannelStatus, or a device's own negative code), so a record writer stops at the first non-zero
// result and returns it.
//
// The first error sticks: every later operation returns that status and writes nothing, so a writer that
// checks only at the end still learns of it.
//
// While a versioned frame is open (QN::OutputFrame) the bytes are collected in memory and reach the device
// when the outermost frame closes, because the frame's header carries the length of its body.
//
// A subclass supplies the device: WriteBytes and, when the device buffers, FlushBytes. A QN::QNException
// thrown by them becomes ChannelStatus::DeviceError.
//
// Thread rules: one thread at a time.
class OChannel {
 public:
  OChannel(const OChannel&) = delete;
  OChannel& operator=(const OChannel&) = delete;
  virtual ~OChannel();

  template <std::same_as<bool> B>
  int32_t Write(B value) {
    std::byte byte{static_cast<unsigned char>(value ? 1 : 0)};
    return Write(&byte, 1);
  }
  // Integers of 8 to 64 bits, float and double, little-endian.
  template <ChannelNumber T>
  int32_t Write(T value) {
    std::byte bytes[sizeof(T)];
    EncodeNumber(value, ByteOrder::LittleEndian, bytes);
    return Write(bytes, sizeof(T));
  }
  // An unsigned 32-bit count.
  int32_t WriteULong(uint32_t value) { return Write(value); }
  // `size` raw bytes.
  int32_t Write(const void* data, size_t size);
  // Hands the written bytes on to the device. REQUIRES: no frame is open.
  int32_t Flush();

  // 0, or the first error met.
  int32_t GetStatus() const { return status_; }

 protected:
  OChannel() = default;

  // Writes all `size` bytes to the device; returns 0 or an error status.
  virtual int32_t WriteBytes(const void* data, size_t size) = 0;
  virtual int32_t FlushBytes() { return ChannelStatus::OK; }

 private:
  friend class OutputFrame;

  // Opens a frame: from here on the bytes are collected. Returns the frame's depth.
  size_t BeginFrame();
  // Ends the frame's header: the next four bytes are the body length, filled in by EndFrame.
  void BeginBody();
  // Closes the frame of `depth` (the innermost one), filling in its length.
  int32_t EndFrame(size_t depth);
  int32_t CallDevice(const void* data, size_t size);
  int32_t Fail(int32_t status);

  int32_t status_ = ChannelStatus::OK;
  // The bytes of the open frames, and where each open frame's length field lies in it.
  std::vector<std::byte> frameBytes_;
  std::vector<size_t> frameStarts_;
};

}  // namespace QN
