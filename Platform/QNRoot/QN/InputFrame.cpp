#include <QN/InputFrame.hpp>

#include <QN/ChannelStatus.hpp>
#include <QN/FrameTag.hpp>

namespace QN {

InputFrame::InputFrame(IChannel& channel, const ClassInfo& classInfo) : channel_(channel) {
  headerStatus_ = ReadHeader(classInfo);
}

InputFrame::~InputFrame() { Close(); }

int32_t InputFrame::GetStatus() const {
  return channel_.GetStatus() != ChannelStatus::OK ? channel_.GetStatus() : headerStatus_;
}

int32_t InputFrame::Finish(int32_t status) {
  int32_t closed = Close();
  return status != ChannelStatus::OK ? status : closed;
}

int32_t InputFrame::Close() {
  if (depth_ == 0) return channel_.GetStatus();
  size_t depth = depth_;
  depth_ = 0;
  return channel_.EndFrame(depth);
}

int32_t InputFrame::ReadHeader(const ClassInfo& classInfo) {
  // No byte at all is a clean end of input; once a frame has begun, a header cut short is damage.
  std::byte tag[sizeof(kFrameTag)];
  int32_t status = channel_.Read(tag, 1);
  if (status != ChannelStatus::OK) return status;
  status = channel_.Read(tag + 1, sizeof(tag) - 1);
  if (status == ChannelStatus::OK && DecodeNumber<uint32_t>(tag, ByteOrder::LittleEndian) != kFrameTag) {
    return channel_.MarkDamaged();
  }
  UniString name;
  uint16_t major = 0;
  uint16_t minor = 0;
  uint32_t bodyLength = 0;
  if (status == ChannelStatus::OK) status = name.Read(channel_);
  if (status == ChannelStatus::OK) status = channel_.Read(major);
  if (status == ChannelStatus::OK) status = channel_.Read(minor);
  if (status == ChannelStatus::OK) status = channel_.Read(bodyLength);
  if (status == ChannelStatus::EndOfInput) return channel_.MarkDamaged();
  if (status != ChannelStatus::OK) return status;
  depth_ = channel_.BeginFrame(bodyLength);
  if (depth_ == 0) return channel_.GetStatus();
  if (name != classInfo.GetName()) return ChannelStatus::WrongClass;
  major_ = major;
  minor_ = minor;
  return ChannelStatus::OK;
}

}  // namespace QN
