#pragma once

namespace QN {

// How a record's body reaches the channel of its versioned frame (QN::OutputFrame, QN::InputFrame).
enum class FrameAccess {
  // The body is written or read through the channel itself; the frame only bounds it.
  ThroughChannel,
  // The body is written or read only through the frame. When the frame lies whole in the channel's memory
  // (the usual case for a small record), the frame then works there on its own, with the next byte kept in
  // the frame rather than in the channel: no field passes through the channel. Until the frame closes, or
  // hands the channel out with GetChannel, the channel itself must not be used: any use fails with
  // ChannelStatus::Misuse, and the frame then leaves nothing on the channel.
  ThroughFrame,
};

}  // namespace QN
