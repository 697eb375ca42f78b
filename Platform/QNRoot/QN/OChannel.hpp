#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include <QN/ByteOrder.hpp>
#include <QN/ByteWindow.hpp>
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
// While a versioned frame is open (QN::OutputFrame) its bytes are held back, because the frame's header
// carries the length of its body: they go straight into the device's window while it has room (the length
// is then filled in there), else into a block of the channel's, which reaches the device in one write when
// the outermost frame closes. Either way a frame that fails leaves nothing on the device.
//
// An outermost frame whose fields go through it (QN::FrameAccess::ThroughFrame) is lent the device's window
// instead: it puts its bytes there on its own and hands them back when it closes. Meanwhile the channel takes
// nothing: every call fails with ChannelStatus::Misuse, and the frame's bytes then stay off the device.
//
// REQUIRES: nothing else writes to the device while a frame is open.
// A subclass supplies the device: WriteBytes and, when the device buffers, FlushBytes. A QN::QNException
// thrown by them becomes ChannelStatus::DeviceError. A device that holds memory ready for the next bytes
// hands its window to UseDeviceWindow: values that fit there are put in place, without a call of the device.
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
  // Several numbers and bools in a row, exactly as a Write of each in turn would write them, but with one
  // bounds check and the values put in place when they all fit in the window (the usual case).
  template <ChannelValue... T>
  requires(sizeof...(T) > 0) int32_t WriteValues(T... values) {
    if (std::byte* at = TakeRoom((kStoredSize<T> + ...)); at != nullptr) {
      ((at = PutValue(values, at)), ...);
      return ChannelStatus::OK;
    }
    int32_t status = ChannelStatus::OK;
    ((status = status != ChannelStatus::OK ? status : Write(values)), ...);
    return status;
  }
  // `size` raw bytes.
  int32_t Write(const void* data, size_t size) {
    // The window is empty after an error, so a value put here never follows one.
    if (window_->TryPut(data, size)) return ChannelStatus::OK;
    return WriteOutsideWindow(data, size);
  }
  // Hands the written bytes on to the device. REQUIRES: no frame is open.
  int32_t Flush();

  // 0, or the first error met.
  int32_t GetStatus() const { return status_; }

 protected:
  OChannel() = default;

  // Writes all `size` bytes to the device; returns 0 or an error status.
  virtual int32_t WriteBytes(const void* data, size_t size) = 0;
  virtual int32_t FlushBytes() { return ChannelStatus::OK; }
  // From here on, bytes outside frames go into `window` while they fit, and to WriteBytes when not.
  // REQUIRES: the window belongs to the device and outlives this channel; no frame is open.
  void UseDeviceWindow(detail::OutputWindow& window);

 private:
  friend class OutputFrame;
  friend class UniString;

  // Opens a frame: from here on the bytes are held back. `outerStart` keeps the enclosing frame's start, which
  // EndFrame restores (the frame object holds it, so opening and closing a frame touch no stack of the
  // channel's). Returns the frame's depth.
  size_t BeginFrame(size_t& outerStart) {
    if (frameDepth_ == 0) {
      // The outermost frame goes straight into the device's memory when it has some.
      bool inPlace = status_ == ChannelStatus::OK && deviceWindow_->Room() > 0;
      frameTarget_ = inPlace ? deviceWindow_ : &frameWindow_;
      if (!inPlace) frameWindow_ = {frameBytes_.data(), frameBytes_.data() + frameBytes_.size()};
      frameBase_ = frameTarget_->next;
    }
    outerStart = frameStart_;
    frameStart_ = FrameBytesUsed();
    ++frameDepth_;
    ChooseWindow();
    return frameDepth_;
  }
  // Opens a frame and writes its header, `head` (the bytes before the body length, QN::ClassInfo's
  // GetFrameHead), and room for the body length. `outerStart` as for BeginFrame. Returns the frame's depth.
  size_t BeginFrame(std::span<const std::byte> head, size_t& outerStart) {
    const size_t size = head.size() + sizeof(uint32_t);
    detail::OutputWindow* window = window_;
    std::byte* at = window->next;
    // The usual case: an outermost frame whose header fits in the device's memory starts there, in one copy.
    if (frameDepth_ == 0 && size <= window->Room()) {
      // The bookkeeping before the bytes: a store of bytes may alias any member, which would be loaded again.
      window->next = at + size;
      frameTarget_ = window;
      frameBase_ = at;
      outerStart = frameStart_;
      frameStart_ = head.size();
      frameDepth_ = 1;
      detail::CopyBytes(at, head.data(), head.size());
      std::memset(at + head.size(), 0, sizeof(uint32_t));
      return 1;
    }
    return BeginFrameAnywhere(head, outerStart);
  }
  // BeginFrame for every other case: a nested frame, a header that does not fit, an error.
  size_t BeginFrameAnywhere(std::span<const std::byte> head, size_t& outerStart);
  // Lends the device's window to an outermost frame that writes its bytes there on its own, when the room its
  // header is written with (`headerRoom` bytes, at least the header's) is there and no error came: true, with
  // `lent` the window as it was (the frame begins at its next byte). False, lending nothing, when not. Until
  // ReturnWindow or AdoptFrame the channel takes nothing.
  bool LendWindow(size_t headerRoom, detail::OutputWindow& lent) {
    detail::OutputWindow* window = window_;
    // window_ is the device's window only outside frames and errors, and never while it is lent.
    if (frameDepth_ != 0 || window != deviceWindow_ || headerRoom > window->Room()) return false;
    window_ = &lentWindow_;
    lent = *window;
    return true;
  }
  // Ends the loan of LendWindow with the frame closed: its bytes end at `next`, and are the device's unless
  // the channel failed meanwhile (then nothing of the frame stays). Returns 0 or the channel's error.
  // REQUIRES: the window is lent; `next` lies in it, at or after where the frame began.
  int32_t ReturnWindow(std::byte* next) {
    if (status_ != ChannelStatus::OK) return Fail(status_);
    deviceWindow_->next = next;
    window_ = deviceWindow_;
    return ChannelStatus::OK;
  }
  // Ends the loan of LendWindow with the frame still open: it goes on as the channel's own outermost frame,
  // whose bytes begin at `base`, with its body length field `lengthAt` bytes in, and end at `next`.
  // `outerStart` as for BeginFrame. Returns the frame's depth (1), or 0 when the channel failed meanwhile
  // (nothing of the frame stays). REQUIRES: as for ReturnWindow.
  [[gnu::cold]] size_t AdoptFrame(std::byte* base, size_t lengthAt, std::byte* next, size_t& outerStart);
  // Puts a fixed-size field at `at`, as Write stores it; returns the byte after it.
  template <ChannelValue T>
  static std::byte* PutValue(T value, std::byte* at) {
    if constexpr (std::same_as<T, bool>) {
      *at = std::byte{static_cast<unsigned char>(value ? 1 : 0)};
    } else {
      EncodeNumber(value, ByteOrder::LittleEndian, at);
    }
    return at + kStoredSize<T>;
  }
  // Room for the next `size` bytes in the window, taken: the caller fills them in. nullptr, taking nothing,
  // when they do not fit (always after an error).
  std::byte* TakeRoom(size_t size) {
    if (size == 0 || size > window_->Room()) return nullptr;
    std::byte* at = window_->next;
    window_->next += size;
    return at;
  }
  // Ends the frame's header: the next four bytes are the body length, filled in by EndFrame.
  void BeginBody() {
    frameStart_ = FrameBytesUsed();
    Write(uint32_t{0});
  }
  // Closes the frame of `depth` (the innermost one), filling in its length; `outerStart` is what BeginFrame
  // kept.
  int32_t EndFrame(size_t depth, size_t outerStart) {
    // The usual case: the outermost frame, whole in the device's memory, closes without an error; it is
    // there already.
    uint32_t length = 0;
    if (depth == 1 && frameDepth_ == 1 && status_ == ChannelStatus::OK && FramesInPlace() && BodyLength(length)) {
      std::byte* field = frameBase_ + frameStart_;
      frameDepth_ = 0;
      frameTarget_ = &frameWindow_;  // the device's memory is the device's again; window_ stays on it
      // The length last: a store of bytes may alias any member.
      EncodeNumber(length, ByteOrder::LittleEndian, field);
      return ChannelStatus::OK;
    }
    return EndFrameInBlock(depth, outerStart);
  }
  // EndFrame's own work for every other case: nested or collected frames, errors, misuse.
  int32_t EndFrameInBlock(size_t depth, size_t outerStart);
  // The innermost frame's body length so far; false when the body is too long for its field.
  bool BodyLength(uint32_t& length) const {
    size_t bodyLength = FrameBytesUsed() - frameStart_ - sizeof(uint32_t);
    if (bodyLength > std::numeric_limits<uint32_t>::max()) return false;
    length = static_cast<uint32_t>(bodyLength);
    return true;
  }
  // Fills in the innermost frame's body length; false when the body is too long for its field.
  bool PatchLength() {
    uint32_t length = 0;
    if (!BodyLength(length)) return false;
    EncodeNumber(length, ByteOrder::LittleEndian, frameBase_ + frameStart_);
    return true;
  }
  int32_t WriteOutsideWindow(const void* data, size_t size);
  // Gives the frame block room for `more` bytes after the open frames' bytes, moving those into it when they
  // lay in the device's window. Returns 0 or DeviceError.
  int32_t MoveFramesToBlock(size_t more);
  // Hands `size` bytes outside frames to the device: into its window when they fit, else to WriteBytes.
  int32_t Deliver(const void* data, size_t size);
  int32_t CallDevice(const void* data, size_t size);
  int32_t Fail(int32_t status);
  // Points window_ where the next bytes go: nowhere after an error, where the open frames' bytes go while a
  // frame is open, else the device's window. REQUIRES: the window is not lent, or the status is an error.
  void ChooseWindow() {
    if (status_ != ChannelStatus::OK) {
      window_ = &noWindow_;
    } else {
      window_ = frameDepth_ == 0 ? deviceWindow_ : frameTarget_;
    }
  }
  bool Lent() const { return window_ == &lentWindow_; }
  bool FramesInPlace() const { return frameTarget_ != &frameWindow_; }
  size_t FrameBytesUsed() const { return static_cast<size_t>(frameTarget_->next - frameBase_); }

  int32_t status_ = ChannelStatus::OK;
  // The open frames' bytes begin at frameBase_ and go to frameTarget_: the device's window while the
  // outermost frame fits there, else frameWindow_, the free end of frameBytes_ (the block, sized to its
  // capacity). frameStart_ is where the innermost open frame's length field lies, counted from frameBase_ (each
  // frame object keeps its enclosing frame's).
  std::vector<std::byte> frameBytes_;
  size_t frameDepth_ = 0;
  size_t frameStart_ = 0;
  detail::OutputWindow frameWindow_;
  detail::OutputWindow* frameTarget_ = &frameWindow_;
  std::byte* frameBase_ = nullptr;
  detail::OutputWindow noWindow_;
  // window_ while the device's window is lent to a frame (LendWindow) and no error came: empty, as noWindow_,
  // so that the channel takes nothing, and apart from it, so that the loan needs no store of its own.
  detail::OutputWindow lentWindow_;
  detail::OutputWindow* deviceWindow_ = &noWindow_;
  detail::OutputWindow* window_ = &noWindow_;
};

}  // namespace QN
