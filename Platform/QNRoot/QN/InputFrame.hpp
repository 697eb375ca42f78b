#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include <QN/ChannelStatus.hpp>
#include <QN/ClassInfo.hpp>
#include <QN/IChannel.hpp>

namespace QN {

// Reads the header of a versioned frame written by QN::OutputFrame and bounds the reads of its body.
//
//   QN::InputFrame frame(channel, classInfo);
//   if (frame.GetStatus() != 0) return frame.GetStatus();
//   if (frame.GetMajorVersion() != 1) return -7003;  // what the record's own rule says
//   return frame.Finish(ReadVersion1(channel, frame));
//
// GetStatus after construction: 0; ChannelStatus::EndOfInput when the input ends before the header;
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
  InputFrame(IChannel& channel, const ClassInfo& classInfo) : channel_(channel) {
    headerStatus_ = ReadHeader(classInfo);
  }
  InputFrame(const InputFrame&) = delete;
  InputFrame& operator=(const InputFrame&) = delete;
  // Closes the frame when Close was not called.
  ~InputFrame() { Close(); }

  // 0, or why the frame cannot be read (see above).
  int32_t GetStatus() const { return channel_.GetStatus() != ChannelStatus::OK ? channel_.GetStatus() : headerStatus_; }
  // The stored version; 0.0 when the header could not be read.
  uint16_t GetMajorVersion() const { return major_; }
  uint16_t GetMinorVersion() const { return minor_; }
  // Skips the rest of the body. Returns 0 or the channel's first error; later calls do nothing.
  int32_t Close() {
    size_t depth = std::exchange(depth_, 0);
    return depth == 0 ? channel_.GetStatus() : channel_.EndFrame(depth, outerLeft_);
  }
  // Close, then the first non-zero of `status` (the body's result) and Close's status. A body length that
  // promised more than the input holds shows here:
  //   return frame.Finish(ReadVersion1(channel, frame));
  int32_t Finish(int32_t status) { return FirstError(status, Close()); }

 private:
  // What reading a header gives: its status, and the body the channel opened (depth 0 when none).
  struct Header {
    int32_t status = 0;
    size_t depth = 0;
    uint16_t major = 0;
    uint16_t minor = 0;
    uint64_t outerLeft = 0;
  };

  int32_t ReadHeader(const ClassInfo& classInfo) {
    // The usual case: the source's memory holds the whole header of the expected class, so it is checked in
    // place against the class's own header bytes, with one bounds check and one comparison, and taken at once.
    // Anything else (another class, a wrong tag, a header cut short or across the end of a block) is read
    // field by field, from the same place. Each way hands its own Header to Take: the usual one is never
    // stored, and no call sees the frame, so the frame's state may stay in registers while the body is read.
    std::span<const std::byte> head = classInfo.GetFrameHead();
    const size_t nameEnd = head.size() - 2 * sizeof(uint16_t);  // the versions follow the name
    const std::byte* bytes = channel_.PeekInPlace(head.size() + sizeof(uint32_t));
    if (bytes != nullptr && classInfo.IsFrameNameAt(bytes)) [[likely]] {
      const uint32_t bodyLength = DecodeNumber<uint32_t>(bytes + head.size(), ByteOrder::LittleEndian);
      uint64_t outerLeft = 0;
      const size_t depth = channel_.BeginFrameInPlace(head.size() + sizeof(uint32_t), bodyLength, outerLeft);
      return Take(OpenBody(channel_, depth, outerLeft, /*sameClass=*/true,
                           DecodeNumber<uint16_t>(bytes + nameEnd, ByteOrder::LittleEndian),
                           DecodeNumber<uint16_t>(bytes + nameEnd + sizeof(uint16_t), ByteOrder::LittleEndian)));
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

  IChannel& channel_;
  int32_t headerStatus_ = 0;
  uint16_t major_ = 0;
  uint16_t minor_ = 0;
  size_t depth_ = 0;
  // What remains of the enclosing frame after this one's body, for the channel to restore at Close.
  uint64_t outerLeft_ = 0;
};

}  // namespace QN
