#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include <QN/ChannelStatus.hpp>
#include <QN/ClassInfo.hpp>
#include <QN/OChannel.hpp>

namespace QN {

// Writes a versioned frame around one record on a status-returning channel. The frame's bytes (see
// Platform/QNRoot/README.md, "Records and channels"): a tag, the class name, the major and minor version, and
// the length of the body, which lets a reader of an older minor version skip fields it does not know.
//
//   QN::OutputFrame frame(channel, classInfo);
//   if (frame.GetMajorVersion() != 1) return frame.Close();
//   return frame.Finish(WriteVersion1(channel, frame));  // the body stops at its first non-zero status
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
  OutputFrame(OChannel& channel, const ClassInfo& classInfo)
      : channel_(channel),
        version_(classInfo.GetVersion()),
        depth_(channel.BeginFrame(classInfo.GetFrameHead(), outerStart_)) {}
  OutputFrame(const OutputFrame&) = delete;
  OutputFrame& operator=(const OutputFrame&) = delete;
  // Closes the frame when Close was not called; its status then stays in the channel.
  ~OutputFrame() { Close(); }

  // The version the body is written in: the class information's.
  uint16_t GetMajorVersion() const { return version_.GetMajor(); }
  uint16_t GetMinorVersion() const { return version_.GetMinor(); }
  // 0, or the channel's first error so far.
  int32_t GetStatus() const { return channel_.GetStatus(); }
  // Ends the body; when this is the outermost frame, the whole frame goes to the device. Returns 0 or the
  // channel's first error. Later calls return the channel's status and do nothing.
  int32_t Close() {
    size_t depth = std::exchange(depth_, 0);
    return depth == 0 ? channel_.GetStatus() : channel_.EndFrame(depth, outerStart_);
  }
  // Close, then the first non-zero of `status` (the body's result) and Close's status:
  //   return frame.Finish(WriteVersion1(channel, frame));
  int32_t Finish(int32_t status) { return FirstError(status, Close()); }

 private:
  OChannel& channel_;
  ClassVersion version_;
  // The enclosing frame's start while this frame is open, for the channel to restore at Close. The channel
  // sets it while depth_ is initialised, so it is declared first.
  size_t outerStart_ = 0;
  size_t depth_ = 0;
};

}  // namespace QN
