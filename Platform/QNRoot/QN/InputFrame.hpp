#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include <QN/ByteOrder.hpp>
#include <QN/ByteWindow.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/ClassInfo.hpp>
#include <QN/FrameAccess.hpp>
#include <QN/IChannel.hpp>
#include <QN/UniString.hpp>

namespace QN {

// Reads the header of a versioned frame written by QN::OutputFrame and bounds the reads of its body.
//
//   QN::InputFrame frame(channel, classInfo, QN::FrameAccess::ThroughFrame);
//   if (frame.GetStatus() != 0) return frame.GetStatus();
//   if (frame.GetMajorVersion() != 1) return -7003;  // what the record's own rule says
//   return frame.Finish(ReadVersion1(frame));
//
// The body is read through the channel or through the frame, as QN::FrameAccess says. The frame's Read calls
// are the channel's, with the same results, and serve either access; with ThroughFrame a body that needs the
// channel itself (a nested frame, an object that reads from a channel) asks for it with GetChannel, after
// which the frame reads through the channel too.
//
// GetStatus, the status of opening the frame: 0; ChannelStatus::EndOfInput when the input ends before the header;
// ChannelStatus::DamagedData for a wrong tag, a header cut short, or a body longer than the enclosing frame;
// ChannelStatus::WrongClass when the frame holds another class (its body is skipped on Close, and the
// channel stays usable); or the channel's own error. Inside the body, a read past its end gives DamagedData
// at once. Closing skips what the reader left unread (fields of a newer minor version), so the next record
// starts where it should.
//
// REQUIRES: the channel outlives the frame.
// Thread rules: one thread at a time (the channel's).
class InputFrame {
 public:
  // Always inlined, as the calls below: the frame can keep its next byte in a register only while no call of
  // the compiler's own sees the frame.
  [[gnu::always_inline]] InputFrame(IChannel& channel, const ClassInfo& classInfo,
                                    FrameAccess access = FrameAccess::ThroughChannel)
      : channel_(channel) {
    headerStatus_ = ReadHeader(classInfo, access);
  }
  InputFrame(const InputFrame&) = delete;
  InputFrame& operator=(const InputFrame&) = delete;
  // Closes the frame when Close was not called.
  [[gnu::always_inline]] ~InputFrame() { Close(); }

  // 0, or why the frame cannot be read (see above). It does not change as the body is read: the reads and
  // Close report what happens after.
  int32_t GetStatus() const { return headerStatus_; }
  // The stored version; 0.0 when the header could not be read.
  uint16_t GetMajorVersion() const { return major_; }
  uint16_t GetMinorVersion() const { return minor_; }
  // The body's fields, as the channel's calls of the same names read them (a read past the body's end gives
  // ChannelStatus::DamagedData).
  template <ChannelValue T>
  [[gnu::always_inline]] int32_t Read(T& value) {
    return ReadValues(value);
  }
  [[gnu::always_inline]] int32_t ReadULong(uint32_t& value) { return ReadValues(value); }
  template <ChannelValue... T>
  requires(sizeof...(T) > 0) [[gnu::always_inline]] int32_t ReadValues(T&... values) {
    constexpr size_t size = (kStoredSize<T> + ...);
    if (const std::byte* at = next_; size <= Available() && IChannel::StoredBoolsValid<T...>(at)) [[likely]] {
      next_ += size;
      ((at = IChannel::TakeValue(values, at)), ...);
      return ChannelStatus::OK;
    }
    return ReadValuesOnChannel(GetChannel(), values...);
  }
  [[gnu::always_inline]] int32_t Read(void* data, size_t size) {
    if (lent_ && size <= Available()) [[likely]] {
      detail::CopyBytes(data, next_, size);
      next_ += size;
      return ChannelStatus::OK;
    }
    return ReadBytesOnChannel(GetChannel(), data, size);
  }
  // A string record, as QN::UniString::Read reads it.
  [[gnu::always_inline]] int32_t Read(UniString& text) {
    if constexpr (std::endian::native == std::endian::little) {
      if (sizeof(uint32_t) <= Available()) [[likely]] {
        const size_t count = DecodeNumber<uint32_t>(next_, ByteOrder::LittleEndian);
        if (count * sizeof(char16_t) <= Available() - sizeof(uint32_t)) [[likely]] {
          text.AssignStored(next_ + sizeof(uint32_t), count);
          next_ += sizeof(uint32_t) + count * sizeof(char16_t);
          return ChannelStatus::OK;
        }
      }
    }
    return ReadTextOnChannel(GetChannel(), text);
  }

  // The channel, for a body that reads through it. With ThroughFrame the channel takes over the frame where
  // the body has been read to, and from here on the frame reads through the channel too.
  [[gnu::always_inline]] IChannel& GetChannel() {
    if (lent_) Adopt();
    return channel_;
  }

  // Skips the rest of the body. Returns 0 or the channel's first error; later calls do nothing.
  [[gnu::always_inline]] int32_t Close() {
    if (lent_) {
      const std::byte* end = end_;
      next_ = end_ = nullptr;
      lent_ = false;
      return channel_.ReturnBody(end);
    }
    size_t depth = std::exchange(depth_, 0);
    return depth == 0 ? channel_.GetStatus() : channel_.EndFrame(depth, outerLeft_);
  }
  // Close, then the first non-zero of `status` (the body's result) and Close's status. A body length that
  // promised more than the input holds shows here:
  //   return frame.Finish(ReadVersion1(frame));
  [[gnu::always_inline]] int32_t Finish(int32_t status) { return FirstError(status, Close()); }

 private:
  // What reading a header gives: its status, and the body the channel opened (depth 0 when none).
  struct Header {
    int32_t status = 0;
    size_t depth = 0;
    uint16_t major = 0;
    uint16_t minor = 0;
    uint64_t outerLeft = 0;
  };

  [[gnu::always_inline]] int32_t ReadHeader(const ClassInfo& classInfo, FrameAccess access) {
    // The usual case: the source's memory holds the whole header of the expected class, so it is checked in
    // place against the class's own header bytes, with one bounds check and one comparison, and taken at once.
    // Anything else (another class, a wrong tag, a header cut short or across the end of a block) is read
    // field by field, from the same place. Each way hands its own Header to Take: the usual one is never
    // stored, and no call sees the frame, so the frame's state may stay in registers while the body is read.
    std::span<const std::byte> head = classInfo.GetFrameHead();
    const size_t nameEnd = head.size() - 2 * sizeof(uint16_t);  // the versions follow the name
    // The header is never empty, so one bounds check is all: a window that holds it has a first byte.
    const std::byte* bytes = channel_.InPlaceNext();
    if (head.size() + sizeof(uint32_t) <= channel_.InPlaceAvailable() && classInfo.IsFrameNameAt(bytes)) [[likely]] {
      const uint32_t bodyLength = DecodeNumber<uint32_t>(bytes + head.size(), ByteOrder::LittleEndian);
      const uint16_t major = DecodeNumber<uint16_t>(bytes + nameEnd, ByteOrder::LittleEndian);
      const uint16_t minor = DecodeNumber<uint16_t>(bytes + nameEnd + sizeof(uint16_t), ByteOrder::LittleEndian);
      if (access == FrameAccess::ThroughFrame) {
        if (channel_.LendBody(bytes, head.size() + sizeof(uint32_t), bodyLength)) {
          const std::byte* body = bytes + head.size() + sizeof(uint32_t);
          next_ = body;
          end_ = body + bodyLength;
          lent_ = true;
          major_ = major;
          minor_ = minor;
          return ChannelStatus::OK;
        }
      }
      uint64_t outerLeft = 0;
      const size_t depth = channel_.BeginFrameInPlace(head.size() + sizeof(uint32_t), bodyLength, outerLeft);
      return Take(OpenBody(channel_, depth, outerLeft, /*sameClass=*/true, major, minor));
    }
    return Take(ReadHeaderByFields(channel_, classInfo));
  }
  // Keeps what reading the header gave; returns its status.
  int32_t Take(const Header& header) {
    depth_ = header.depth;
    outerLeft_ = header.outerLeft;
    if (header.status == ChannelStatus::OK) {
      major_ = header.major;
      minor_ = header.minor;
    }
    return header.status;
  }
  // What reading a header gives once the channel opened the body (`depth`, 0 when it refused it); the frame
  // takes the versions only when the status is 0, for a frame of the expected class.
  static Header OpenBody(const IChannel& channel, size_t depth, uint64_t outerLeft, bool sameClass, uint16_t major,
                         uint16_t minor) {
    const int32_t status = depth == 0 ? channel.GetStatus() : sameClass ? ChannelStatus::OK : ChannelStatus::WrongClass;
    return Header{status, depth, major, minor, outerLeft};
  }
  // ReadHeader when the whole header of the expected class does not lie in the source's memory: field by
  // field, whatever the input holds.
  static Header ReadHeaderByFields(IChannel& channel, const ClassInfo& classInfo);
  // Reads the class name of the header (a string record) and sets `same` when it is `expected`, without
  // building a text of it.
  static int32_t ReadClassName(IChannel& channel, const UniString& expected, bool& same);

  // The reads that the lent window does not serve, on the channel: out of line, so that the usual case stays
  // small and the channel's own inline code is not repeated at every field, and cold, so that the compiler
  // lays the usual case out straight and weighs these calls as rare.
  template <ChannelValue... T>
  [[gnu::noinline, gnu::cold]] static int32_t ReadValuesOnChannel(IChannel& channel, T&... values) {
    return channel.ReadValues(values...);
  }
  [[gnu::noinline, gnu::cold]] static int32_t ReadBytesOnChannel(IChannel& channel, void* data, size_t size) {
    return channel.Read(data, size);
  }
  [[gnu::noinline, gnu::cold]] static int32_t ReadTextOnChannel(IChannel& channel, UniString& text) {
    return text.Read(channel);
  }
  // What remains of the body in the lent window; nothing when the frame reads through the channel.
  size_t Available() const { return static_cast<size_t>(end_ - next_); }
  // Hands the frame, read so far in the lent window, to the channel as its open frame.
  [[gnu::always_inline]] void Adopt() {
    uint64_t outerLeft = 0;
    depth_ = channel_.AdoptBody(next_, static_cast<uint64_t>(end_ - next_), outerLeft);
    outerLeft_ = outerLeft;
    next_ = end_ = nullptr;
    lent_ = false;
  }

  IChannel& channel_;
  int32_t headerStatus_ = 0;
  uint16_t major_ = 0;
  uint16_t minor_ = 0;
  size_t depth_ = 0;
  // What remains of the enclosing frame after this one's body, for the channel to restore at Close.
  uint64_t outerLeft_ = 0;
  // While the frame reads in the lent window (ThroughFrame): the body's next byte and its end. Both null
  // otherwise.
  const std::byte* next_ = nullptr;
  const std::byte* end_ = nullptr;
  // Whether it does. A flag of its own rather than a test of end_: the compiler follows a flag set in the
  // constructor through the whole body, where it cannot tell that the body's end is never null.
  bool lent_ = false;
};

// A string record read through a frame, as Read(IChannel&) reads it.
inline int32_t UniString::Read(InputFrame& frame) { return frame.Read(*this); }

}  // namespace QN
