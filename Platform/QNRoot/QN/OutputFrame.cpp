#include <QN/OutputFrame.hpp>

#include <QN/ChannelStatus.hpp>
#include <QN/FrameTag.hpp>

namespace QN {

OutputFrame::OutputFrame(OChannel& channel, const ClassInfo& classInfo)
    : channel_(channel), version_(classInfo.GetVersion()) {
  depth_ = channel_.BeginFrame();
  // The status sticks in the channel, so the header's writes need no checks of their own.
  channel_.Write(kFrameTag);
  classInfo.GetName().Write(channel_);
  channel_.Write(version_.GetMajor());
  channel_.Write(version_.GetMinor());
  channel_.BeginBody();
}

OutputFrame::~OutputFrame() { Close(); }

int32_t OutputFrame::Finish(int32_t status) {
  int32_t closed = Close();
  return status != ChannelStatus::OK ? status : closed;
}

int32_t OutputFrame::Close() {
  if (depth_ == 0) return channel_.GetStatus();
  size_t depth = depth_;
  depth_ = 0;
  return channel_.EndFrame(depth);
}

}  // namespace QN
