#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <QN/ByteOrder.hpp>
#include <QN/ByteWindow.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/ClassInfo.hpp>
#include <QN/FrameAccess.hpp>
#include <QN/OChannel.hpp>
#include <QN/UniString.hpp>

namespace QN {

// Writes a versioned frame around one record on a status-returning channel. The frame's bytes (see
// Platform/QNRoot/README.md, "Records and channels"): a tag, the class name, the major and minor version, and
// the length of the body, which lets a reader of an older minor version skip fields it does not know.
//
//   QN::OutputFrame frame(channel, classInfo, QN::FrameAccess::ThroughFrame);
//   if (frame.GetMajorVersion() != 1) return frame.Close();
//   return frame.Finish(WriteVersion1(frame));  // the body stops at its first non-zero status
//
// The body goes through the channel or through the frame, as QN::FrameAccess says. The frame's Write calls
// are the channel's, written the same way, and serve either access; with ThroughFrame a body that needs the
// channel itself (a nested frame, an object that writes to a channel) asks for it with GetChannel, after
// which the frame writes through the channel too.
//
// The whole frame is held back until the outermost frame closes (in the device's memory when it has room,
// else collected and handed on in one write), so device errors show at Close: a writer returns Close's
// status (Finish does both).
// Frames nest; an inner frame must close before its outer one.
//
// REQUIRES: the channel outlives the frame.
// Thread rules: one thread at a time (the channel's).
class OutputFrame {
 public:
  // Always inlined, as the calls below: the frame can keep its next byte in a register only while no call of
  // the compiler's own sees the frame.
  [[gnu::always_inline]] OutputFrame(OChannel& channel, const ClassInfo& classInfo,
                                     FrameAccess access = FrameAccess::ThroughChannel)
      : channel_(channel), version_(classInfo.GetVersion()) {
    const std::span<const std::byte> head = classInfo.GetFrameHead();
    if (access == FrameAccess::ThroughFrame) {
      detail::OutputWindow lent;
      if (channel.LendWindow(classInfo.GetFrameRoom(), lent)) {
        classInfo.PutFrameHead(lent.next);
        base_ = lent.next;
        lengthField_ = lent.next + head.size();
        next_ = lengthField_ + sizeof(uint32_t);
        // The body never passes what its length field can count: the frame takes no more of the window, so
        // neither the fields nor Close need to check for it. A longer body goes on through the channel,
        // which refuses it.
        end_ = static_cast<size_t>(lent.end - next_) <= kMaxBodyLength ? lent.end : next_ + kMaxBodyLength;
        return;
      }
    }
    // Locals for the channel to set: a member whose address a call sees could no longer stay in a register.
    size_t outerStart = 0;
    depth_ = channel.BeginFrame(head, outerStart);
    outerStart_ = outerStart;
  }
  OutputFrame(const OutputFrame&) = delete;
  OutputFrame& operator=(const OutputFrame&) = delete;
  // Closes the frame when Close was not called; its status then stays in the channel.
  [[gnu::always_inline]] ~OutputFrame() { Close(); }

  // The version the body is written in: the class information's.
  uint16_t GetMajorVersion() const { return version_.GetMajor(); }
  uint16_t GetMinorVersion() const { return version_.GetMinor(); }
  // 0, or the channel's first error so far.
  int32_t GetStatus() const { return channel_.GetStatus(); }

  // The body's fields, as the channel's calls of the same names write them.
  template <ChannelValue T>
  [[gnu::always_inline]] int32_t Write(T value) {
    return WriteValues(value);
  }
  [[gnu::always_inline]] int32_t WriteULong(uint32_t value) { return WriteValues(value); }
  template <ChannelValue... T>
  requires(sizeof...(T) > 0) [[gnu::always_inline]] int32_t WriteValues(T... values) {
    constexpr size_t size = (kStoredSize<T> + ...);
    if (size <= Room()) [[likely]] {
      ((next_ = OChannel::PutValue(values, next_)), ...);
      return ChannelStatus::OK;
    }
    std::byte bytes[size];
    std::byte* at = bytes;
    ((at = OChannel::PutValue(values, at)), ...);
    return WriteBytesOnChannel(GetChannel(), bytes, size);
  }
  [[gnu::always_inline]] int32_t Write(const void* data, size_t size) {
    if (base_ != nullptr && size <= Room()) [[likely]] {
      detail::CopyBytes(next_, data, size);
      next_ += size;
      return ChannelStatus::OK;
    }
    return WriteBytesOnChannel(GetChannel(), data, size);
  }
  // A string record, as QN::UniString::Write writes it.
  [[gnu::always_inline]] int32_t Write(const UniString& text) {
    const std::u16string& units = text.GetContent();
    if constexpr (std::endian::native == std::endian::little) {
      const size_t unitBytes = units.size() * sizeof(char16_t);
      // The room is the body's, whose length is counted in 32 bits: a text that fits has a 32-bit count.
      if (sizeof(uint32_t) + unitBytes <= Room()) [[likely]] {
        EncodeNumber(static_cast<uint32_t>(units.size()), ByteOrder::LittleEndian, next_);
        detail::CopyBytes(next_ + sizeof(uint32_t), units.data(), unitBytes);
        next_ += sizeof(uint32_t) + unitBytes;
        return ChannelStatus::OK;
      }
    }
    return WriteTextOnChannel(GetChannel(), text);
  }

  // The channel, for a body that writes through it. With ThroughFrame the frame's bytes so far become the
  // channel's open frame, and from here on the frame writes through the channel too.
  [[gnu::always_inline]] OChannel& GetChannel() {
    if (base_ != nullptr) Adopt();
    return channel_;
  }

  // Ends the body; when this is the outermost frame, the whole frame goes to the device. Returns 0 or the
  // channel's first error. Later calls return the channel's status and do nothing.
  [[gnu::always_inline]] int32_t Close() {
    if (base_ != nullptr) {
      // The lent room is no larger than a body can be (see the constructor).
      const size_t bodyLength = static_cast<size_t>(next_ - lengthField_) - sizeof(uint32_t);
      EncodeNumber(static_cast<uint32_t>(bodyLength), ByteOrder::LittleEndian, lengthField_);
      std::byte* next = next_;
      base_ = lengthField_ = next_ = end_ = nullptr;
      return channel_.ReturnWindow(next);
    }
    size_t depth = std::exchange(depth_, 0);
    return depth == 0 ? channel_.GetStatus() : channel_.EndFrame(depth, outerStart_);
  }
  // Close, then the first non-zero of `status` (the body's result) and Close's status:
  //   return frame.Finish(WriteVersion1(frame));
  [[gnu::always_inline]] int32_t Finish(int32_t status) { return FirstError(status, Close()); }

 private:
  // The writes that do not fit in the lent window, on the channel: out of line, so that the usual case stays
  // small and the channel's own inline code is not repeated at every field, and cold, so that the compiler
  // lays the usual case out straight and weighs these calls as rare.
  [[gnu::noinline, gnu::cold]] static int32_t WriteBytesOnChannel(OChannel& channel, const void* data, size_t size) {
    return channel.Write(data, size);
  }
  [[gnu::noinline, gnu::cold]] static int32_t WriteTextOnChannel(OChannel& channel, const UniString& text) {
    return text.Write(channel);
  }
  // Room for the body in the lent window; none when the frame writes through the channel.
  size_t Room() const { return static_cast<size_t>(end_ - next_); }
  // Hands the frame written so far in the lent window to the channel, as its open frame.
  [[gnu::always_inline]] void Adopt() {
    size_t outerStart = 0;
    depth_ = channel_.AdoptFrame(base_, static_cast<size_t>(lengthField_ - base_), next_, outerStart);
    outerStart_ = outerStart;
    base_ = lengthField_ = next_ = end_ = nullptr;
  }

  // The most a body's length field counts.
  static constexpr size_t kMaxBodyLength = std::numeric_limits<uint32_t>::max();

  OChannel& channel_;
  ClassVersion version_;
  // While the channel holds the frame: its depth there, and the enclosing frame's start, to restore at Close.
  size_t depth_ = 0;
  size_t outerStart_ = 0;
  // While the frame writes in the lent window (ThroughFrame): where the frame and its body length field begin,
  // the next byte and the window's end. All null otherwise.
  std::byte* base_ = nullptr;
  std::byte* lengthField_ = nullptr;
  std::byte* next_ = nullptr;
  std::byte* end_ = nullptr;
};

// A string record written through a frame, as Write(OChannel&) writes it.
inline int32_t UniString::Write(OutputFrame& frame) const { return frame.Write(*this); }

}  // namespace QN
