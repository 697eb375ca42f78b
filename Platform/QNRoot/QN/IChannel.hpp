#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include <QN/ByteOrder.hpp>
#include <QN/ByteWindow.hpp>
#include <QN/ChannelStatus.hpp>

namespace QN {

// The status-returning input channel of the stored records, the mirror of QN::OChannel: numbers
// little-endian, a bool as one byte (0 or 1; any other byte is damaged data), raw bytes as they are. Each
// operation returns 0 or an error status (QN::ChannelStatus, or a device's own negative code); on an error
// the value read into is left unchanged.
//
// The first error sticks: every later operation returns that status and reads nothing.
//
// Lengths read from the input are never trusted: a read inside a versioned frame (QN::InputFrame) that
// would pass the frame's end gives ChannelStatus::DamagedData at once, and ReadBlock grows its buffer only
// as bytes really arrive, so a forged length costs no large allocation.
//
// A subclass supplies the device: ReadBytes. A QN::QNException thrown by it becomes a status: its id when
// that is negative, otherwise ChannelStatus::DeviceError. A device that holds the next bytes in memory hands
// its window to UseSourceWindow: values found whole there are taken in place, without a call of the device.
//
// Thread rules: one thread at a time.
class IChannel {
 public:
  IChannel(const IChannel&) = delete;
  IChannel& operator=(const IChannel&) = delete;
  virtual ~IChannel();

  template <std::same_as<bool> B>
  int32_t Read(B& value) {
    std::byte byte{};
    int32_t status = Read(&byte, 1);
    if (status != ChannelStatus::OK) return status;
    if (byte != std::byte{0} && byte != std::byte{1}) return Fail(ChannelStatus::DamagedData);
    value = byte == std::byte{1};
    return ChannelStatus::OK;
  }
  // Integers of 8 to 64 bits, float and double, little-endian.
  template <ChannelNumber T>
  int32_t Read(T& value) {
    std::byte bytes[sizeof(T)];
    int32_t status = Read(bytes, sizeof(T));
    if (status == ChannelStatus::OK) value = DecodeNumber<T>(bytes, ByteOrder::LittleEndian);
    return status;
  }
  // An unsigned 32-bit count.
  int32_t ReadULong(uint32_t& value) { return Read(value); }
  // Several numbers and bools in a row, exactly as a Read of each in turn would read them (an error leaves
  // the values from the failing one on unchanged), but with one bounds check and the values taken in place
  // when the window holds them all (the usual case).
  template <ChannelValue... T>
  requires(sizeof...(T) > 0) int32_t ReadValues(T&... values) {
    constexpr size_t size = (kStoredSize<T> + ...);
    if (const std::byte* at = PeekInPlace(size); at != nullptr && StoredBoolsValid<T...>(at)) {
      Consume(size);
      ((at = TakeValue(values, at)), ...);
      return ChannelStatus::OK;
    }
    int32_t status = ChannelStatus::OK;
    ((status = status != ChannelStatus::OK ? status : Read(values)), ...);
    return status;
  }
  // Exactly `size` raw bytes. Input that ends first gives EndOfInput (DamagedData inside a frame).
  int32_t Read(void* data, size_t size) {
    if (TakeFromWindow(data, size)) return ChannelStatus::OK;
    return ReadOutsideWindow(data, size, ShortInputStatus());
  }
  // Exactly `size` bytes whose number came from the input itself (a counted block): input that ends first
  // gives DamagedData. REQUIRES: the caller has bounded `size` (it allocated `data`).
  int32_t ReadCounted(void* data, size_t size) {
    if (TakeFromWindow(data, size)) return ChannelStatus::OK;
    return ReadOutsideWindow(data, size, ChannelStatus::DamagedData);
  }
  // Exactly `size` bytes into `out` (replacing its content), where `size` came from the input itself: more
  // than remains gives DamagedData, having allocated no more than the input really held.
  int32_t ReadBlock(std::vector<std::byte>& out, uint64_t size);
  // Reads and drops exactly `size` bytes.
  int32_t Skip(uint64_t size);
  // Reads at most `size` bytes (at least one unless the input, or the innermost frame, has ended) and sets
  // `count` to their number. For adapters that hand the bytes on as a stream.
  int32_t ReadSome(void* data, size_t size, size_t& count);

  // 0, or the first error met.
  int32_t GetStatus() const { return status_; }

 protected:
  IChannel() = default;

  // Reads at most `size` bytes into `data` and sets `count` to their number: at least one when `size` > 0,
  // unless the input has ended (count 0). Returns 0 or an error status.
  virtual int32_t ReadBytes(void* data, size_t size, size_t& count) = 0;

  int32_t Fail(int32_t status);
  // From here on, reads are served from `window` while it holds them, and by ReadBytes when not.
  // REQUIRES: the window belongs to the device and outlives this channel.
  void UseSourceWindow(detail::InputWindow& window);

 private:
  friend class InputFrame;
  friend class UniString;

  // Takes `size` bytes from the device's window when it holds them all and they lie inside the innermost
  // frame; false, taking nothing, when not. The window is empty after an error.
  bool TakeFromWindow(void* data, size_t size) {
    if (size > frameLeft_ || !window_->TryTake(data, size)) return false;
    frameLeft_ -= size;
    return true;
  }
  // The next `size` bytes in place, not consumed, when the device's window holds them all inside the
  // innermost frame; nullptr when not (and for no bytes). Consume takes them.
  const std::byte* PeekInPlace(size_t size) const {
    if (size == 0 || size > frameLeft_ || size > window_->Available()) return nullptr;
    return window_->next;
  }
  // REQUIRES: PeekInPlace(size) gave the bytes, and nothing was read since.
  void Consume(size_t size) {
    window_->next += size;
    frameLeft_ -= size;
  }
  // The next `size` bytes in place, consumed, when the device's window holds them all inside the innermost
  // frame; nullptr, taking nothing, when not (and for no bytes).
  const std::byte* TakeInPlace(size_t size) {
    const std::byte* at = PeekInPlace(size);
    if (at != nullptr) Consume(size);
    return at;
  }
  // Whether every bool among the fields stored at `at` is 0 or 1.
  template <ChannelValue... T>
  static bool StoredBoolsValid(const std::byte* at) {
    bool valid = true;
    ((valid = valid && (!std::same_as<T, bool> || *at <= std::byte{1}), at += kStoredSize<T>), ...);
    return valid;
  }
  // Takes a fixed-size field stored at `at`; returns the byte after it. REQUIRES: a bool's byte is 0 or 1.
  template <ChannelValue T>
  static const std::byte* TakeValue(T& value, const std::byte* at) {
    if constexpr (std::same_as<T, bool>) {
      value = *at == std::byte{1};
    } else {
      value = DecodeNumber<T>(at, ByteOrder::LittleEndian);
    }
    return at + kStoredSize<T>;
  }
  int32_t ReadOutsideWindow(void* data, size_t size, int32_t shortStatus);
  // Opens a frame whose body is the next `bodyLength` bytes. `outerLeft` keeps what remains of the enclosing
  // frame after the body, which EndFrame restores (the frame object holds it, so opening and closing a frame
  // touch no stack of the channel's). Returns the frame's depth, or 0 when the body would pass the end of the
  // enclosing frame (the status is then DamagedData) or the status is an error.
  size_t BeginFrame(uint64_t bodyLength, uint64_t& outerLeft) {
    if (status_ != ChannelStatus::OK || bodyLength > frameLeft_) return RefuseFrame();
    outerLeft = frameLeft_ - bodyLength;
    frameLeft_ = bodyLength;
    return ++frameDepth_;
  }
  // Consume(headerSize) and BeginFrame(bodyLength, outerLeft) at once, for a frame header read in place.
  // REQUIRES: PeekInPlace(headerSize) gave the header (so no error came first), and nothing was read since.
  size_t BeginFrameInPlace(size_t headerSize, uint64_t bodyLength, uint64_t& outerLeft) {
    const uint64_t left = frameLeft_ - headerSize;
    window_->next += headerSize;
    frameLeft_ = left;
    if (bodyLength > left) return RefuseFrame();
    outerLeft = left - bodyLength;
    frameLeft_ = bodyLength;
    return ++frameDepth_;
  }
  // The failure of BeginFrame: 0, and DamagedData unless an error came first.
  size_t RefuseFrame();
  // Turns a clean end of input (or success) into DamagedData: the input ended inside a structure.
  int32_t MarkDamaged();
  // Closes the frame of `depth` (the innermost one), skipping what its reader left unread; `outerLeft` is what
  // BeginFrame kept.
  int32_t EndFrame(size_t depth, uint64_t outerLeft) {
    if (depth != frameDepth_ || frameLeft_ != 0) return EndFrameSkipping(depth, outerLeft);
    --frameDepth_;
    frameLeft_ = outerLeft;
    return status_;
  }
  // EndFrame's own work when the frame has bytes left to skip, or `depth` is not the innermost frame's.
  int32_t EndFrameSkipping(size_t depth, uint64_t outerLeft);
  // Reads exactly `size` bytes, or fails with `shortStatus` when the input ends first.
  int32_t ReadExactly(void* data, size_t size, int32_t shortStatus);
  // One call of ReadBytes, its count added to the position and its failure made sticky.
  int32_t CallDevice(void* data, size_t size, size_t& count);
  // The status for input that ends early: inside a frame the frame promised more, so the data is damaged.
  int32_t ShortInputStatus() const { return frameDepth_ == 0 ? ChannelStatus::EndOfInput : ChannelStatus::DamagedData; }
  // How many bytes are left in the innermost frame (all of them outside frames).
  uint64_t FrameRemaining() const { return frameLeft_; }
  // Sets window_ after a change of the status.
  void Refresh() { window_ = status_ == ChannelStatus::OK ? sourceWindow_ : &noWindow_; }

  int32_t status_ = ChannelStatus::OK;
  // How many frames are open.
  size_t frameDepth_ = 0;
  // How many bytes are left in the innermost frame; outside frames, a count no input reaches. The frames need
  // no position of their own: every byte taken counts down from here.
  uint64_t frameLeft_ = std::numeric_limits<uint64_t>::max();
  detail::InputWindow noWindow_;
  detail::InputWindow* sourceWindow_ = &noWindow_;
  // The source's window, or none after an error.
  detail::InputWindow* window_ = &noWindow_;
};

}  // namespace QN
