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
// An outermost frame whose body lies whole in the device's window and is read through the frame
// (QN::FrameAccess::ThroughFrame) is lent that window: it reads its fields there on its own and hands the
// window back, at the body's end, when it closes. Meanwhile the channel reads nothing: every call fails with
// ChannelStatus::Misuse.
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
    // The usual case: the value lies whole in the window and is decoded where it lies.
    if (sizeof(T) <= InPlaceAvailable()) {
      value = DecodeNumber<T>(InPlaceNext(), ByteOrder::LittleEndian);
      Consume(sizeof(T));
      return ChannelStatus::OK;
    }
    std::byte bytes[sizeof(T)];
    int32_t status = ReadOutsideWindow(bytes, sizeof(T), ShortInputStatus());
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
    if (const std::byte* at = InPlaceNext(); size <= InPlaceAvailable() && StoredBoolsValid<T...>(at)) {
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
  // frame; false, taking nothing, when not. Nothing is taken in place after an error.
  bool TakeFromWindow(void* data, size_t size) {
    if (size == 0 || size > InPlaceAvailable()) return false;
    detail::CopyBytes(data, window_->next, size);
    window_->next += size;
    return true;
  }
  // How many of the next bytes can be read in place: those the device's window holds up to the end of the
  // innermost frame; none after an error.
  size_t InPlaceAvailable() const { return static_cast<size_t>(limit_ - window_->next); }
  // The first of those bytes.
  const std::byte* InPlaceNext() const { return window_->next; }
  // The next `size` bytes in place, not consumed, when the device's window holds them all inside the
  // innermost frame; nullptr when not (and for no bytes). Consume takes them.
  const std::byte* PeekInPlace(size_t size) const {
    if (size == 0 || size > InPlaceAvailable()) return nullptr;
    return window_->next;
  }
  // REQUIRES: PeekInPlace(size) gave the bytes (or InPlaceAvailable() counts them), and nothing was read since.
  void Consume(size_t size) { window_->next += size; }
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
    const uint64_t left = FrameRemaining();
    if (status_ != ChannelStatus::OK || bodyLength > left) return RefuseFrame();
    return OpenFrame(Position(), left, bodyLength, outerLeft);
  }
  // Consume(headerSize) and BeginFrame(bodyLength, outerLeft) at once, for a frame header read in place.
  // REQUIRES: InPlaceAvailable() counts the header at InPlaceNext() (so no error came first), and nothing was
  // read since.
  size_t BeginFrameInPlace(size_t headerSize, uint64_t bodyLength, uint64_t& outerLeft) {
    const std::byte* next = window_->next + headerSize;
    window_->next = next;
    const uint64_t left = frameEnd_ - reinterpret_cast<uintptr_t>(next);
    if (bodyLength > left) return RefuseFrame();
    return OpenFrame(reinterpret_cast<uintptr_t>(next), left, bodyLength, outerLeft);
  }
  // The frame's end set `bodyLength` bytes after `position`, of the `left` the enclosing frame has there.
  // REQUIRES: no error came first (so limit_ is the nearer of the window's end and the enclosing frame's, and
  // the new frame ends no later than the enclosing one: the limit is the nearer of it and the new end).
  size_t OpenFrame(uintptr_t position, uint64_t left, uint64_t bodyLength, uint64_t& outerLeft) {
    outerLeft = left - bodyLength;
    frameEnd_ = position + bodyLength;
    if (reinterpret_cast<uintptr_t>(limit_) > frameEnd_) limit_ = reinterpret_cast<const std::byte*>(frameEnd_);
    return ++frameDepth_;
  }
  // The failure of BeginFrame: 0, and DamagedData unless an error came first.
  [[gnu::cold]] size_t RefuseFrame();
  // Turns a clean end of input (or success) into DamagedData: the input ended inside a structure.
  int32_t MarkDamaged();
  // Lends the device's window to an outermost frame whose header (`headerSize` bytes at `header`) was read in
  // place and whose body of `bodyLength` bytes follows it whole in the window: true (the body begins right
  // after the header); false, lending nothing, when not so. Until ReturnBody or AdoptBody the channel reads
  // nothing.
  // REQUIRES: `header` is InPlaceNext(), InPlaceAvailable() counts the header, and nothing was read since.
  bool LendBody(const std::byte* header, size_t headerSize, uint64_t bodyLength) {
    if (frameDepth_ != 0 || bodyLength > static_cast<size_t>(limit_ - header) - headerSize) return false;
    // Nothing lies in place for the channel until the loan ends (see Lent).
    limit_ = header;
    return true;
  }
  // Ends the loan of LendBody with the frame closed: reading goes on at `end`, the body's end, unless the
  // channel failed meanwhile. Returns 0 or the channel's error. REQUIRES: the window is lent.
  int32_t ReturnBody(const std::byte* end) {
    if (status_ != ChannelStatus::OK) return Fail(status_);
    sourceWindow_->next = end;
    limit_ = sourceWindow_->end;  // outside frames, reads in place stop only at the window's end
    return ChannelStatus::OK;
  }
  // Ends the loan of LendBody with the frame still open: it goes on as the channel's own outermost frame, at
  // `next`, with `left` bytes of its body still to come. `outerLeft` as for BeginFrame. Returns the frame's depth
  // (1), or 0 when the channel failed meanwhile. REQUIRES: the window is lent; `next` lies in it.
  [[gnu::cold]] size_t AdoptBody(const std::byte* next, uint64_t left, uint64_t& outerLeft);
  // Closes the frame of `depth` (the innermost one), skipping what its reader left unread; `outerLeft` is what
  // BeginFrame kept.
  int32_t EndFrame(size_t depth, uint64_t outerLeft) {
    if (depth != frameDepth_ || frameEnd_ != Position()) return EndFrameSkipping(depth, outerLeft);
    CloseFrame(outerLeft);
    return status_;
  }
  // Leaves the innermost frame, at its end: the enclosing one ends `outerLeft` bytes later.
  void CloseFrame(uint64_t outerLeft) {
    --frameDepth_;
    frameEnd_ = frameDepth_ == 0 ? kNoFrameEnd : frameEnd_ + outerLeft;
    SetLimit();
  }
  // EndFrame's own work when the frame has bytes left to skip, or `depth` is not the innermost frame's.
  int32_t EndFrameSkipping(size_t depth, uint64_t outerLeft);
  // Reads exactly `size` bytes, or fails with `shortStatus` when the input ends first.
  int32_t ReadExactly(void* data, size_t size, int32_t shortStatus);
  // One call of ReadBytes, its failure made sticky; the frame's end and the limit of reads in place follow
  // the source's window, which the call may fill anew.
  int32_t CallDevice(void* data, size_t size, size_t& count);
  // The status for input that ends early: inside a frame the frame promised more, so the data is damaged.
  int32_t ShortInputStatus() const { return frameDepth_ == 0 ? ChannelStatus::EndOfInput : ChannelStatus::DamagedData; }
  // Where the next byte is, as an address in the source's window (0 for a source without one, whose position
  // never moves: there the frame's end counts down instead).
  uintptr_t Position() const { return reinterpret_cast<uintptr_t>(sourceWindow_->next); }
  // How many bytes are left in the innermost frame (outside frames, a count no input reaches).
  uint64_t FrameRemaining() const { return frameEnd_ - Position(); }
  // Whether the device's window is lent to a frame (LendBody). Outside frames and errors the limit of reads in
  // place is the window's end; a loan sets it at the frame's header, so that nothing lies in place, without
  // a store of its own at each frame.
  bool Lent() const { return frameDepth_ == 0 && status_ == ChannelStatus::OK && limit_ != sourceWindow_->end; }
  // Sets limit_ after a change of the window, the frame or the status.
  void SetLimit() {
    if (status_ != ChannelStatus::OK) {
      limit_ = nullptr;
    } else {
      const std::byte* end = sourceWindow_->end;
      limit_ = reinterpret_cast<uintptr_t>(end) <= frameEnd_ ? end : reinterpret_cast<const std::byte*>(frameEnd_);
    }
  }
  // Sets window_ and limit_ after a change of the status.
  // REQUIRES: the window is not lent, or the status is an error.
  void Refresh() {
    window_ = status_ == ChannelStatus::OK ? sourceWindow_ : &noWindow_;
    SetLimit();
  }

  // The end of the innermost frame outside frames: past any position.
  static constexpr uintptr_t kNoFrameEnd = std::numeric_limits<uintptr_t>::max();

  int32_t status_ = ChannelStatus::OK;
  // How many frames are open.
  size_t frameDepth_ = 0;
  // The end of the innermost frame, as an address of the source's window (Position): it may lie past the
  // window, since only its distance from the next byte counts, and it moves with the window when the source
  // fills it anew. The frames need no position of their own, and an in-place read moves only the window's
  // next byte.
  uintptr_t frameEnd_ = kNoFrameEnd;
  detail::InputWindow noWindow_;
  detail::InputWindow* sourceWindow_ = &noWindow_;
  // The source's window, or none after an error.
  detail::InputWindow* window_ = &noWindow_;
  // Where reads in place stop: the end of the window or of the innermost frame, whichever comes first; null
  // after an error (with window_ empty, nothing lies in place).
  const std::byte* limit_ = nullptr;
};

}  // namespace QN
