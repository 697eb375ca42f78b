#include <QN/InputFrame.hpp>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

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
  int32_t status = ChannelStatus::OK;
  if (const std::byte* stored = channel_.TakeInPlace(sizeof(tag)); stored != nullptr) {
    std::memcpy(tag, stored, sizeof(tag));
  } else {
    status = channel_.Read(tag, 1);
    if (status != ChannelStatus::OK) return status;
    status = channel_.Read(tag + 1, sizeof(tag) - 1);
  }
  if (status == ChannelStatus::OK && DecodeNumber<uint32_t>(tag, ByteOrder::LittleEndian) != kFrameTag) {
    return channel_.MarkDamaged();
  }
  bool sameClass = false;
  uint16_t major = 0;
  uint16_t minor = 0;
  uint32_t bodyLength = 0;
  if (status == ChannelStatus::OK) status = ReadClassName(classInfo.GetName(), sameClass);
  if (status == ChannelStatus::OK) status = channel_.Read(major);
  if (status == ChannelStatus::OK) status = channel_.Read(minor);
  if (status == ChannelStatus::OK) status = channel_.Read(bodyLength);
  if (status == ChannelStatus::EndOfInput) return channel_.MarkDamaged();
  if (status != ChannelStatus::OK) return status;
  depth_ = channel_.BeginFrame(bodyLength);
  if (depth_ == 0) return channel_.GetStatus();
  if (!sameClass) return ChannelStatus::WrongClass;
  major_ = major;
  minor_ = minor;
  return ChannelStatus::OK;
}

int32_t InputFrame::ReadClassName(const UniString& expected, bool& same) {
  const std::u16string& units = expected.GetContent();
  uint32_t count = 0;
  int32_t status = channel_.Read(count);
  if (status != ChannelStatus::OK) return status;
  if (count != units.size()) {
    // Another class: its name is not needed, only passed over (Skip bounds a forged count as reads do).
    same = false;
    return channel_.Skip(uint64_t{count} * sizeof(char16_t));
  }
  // The expected name bounds the count, so it may be read whole; usually it lies in the source's memory.
  std::vector<std::byte> copy;
  const std::byte* stored = channel_.TakeInPlace(units.size() * sizeof(char16_t));
  if (stored == nullptr && !units.empty()) {
    copy.resize(units.size() * sizeof(char16_t));
    status = channel_.ReadCounted(copy.data(), copy.size());
    if (status != ChannelStatus::OK) return status;
    stored = copy.data();
  }
  if constexpr (std::endian::native == std::endian::little) {
    same = units.empty() || std::memcmp(stored, units.data(), units.size() * sizeof(char16_t)) == 0;
  } else {
    same = true;
    for (size_t i = 0; i < units.size() && same; ++i) {
      same = DecodeNumber<uint16_t>(stored + i * sizeof(char16_t), ByteOrder::LittleEndian) == units[i];
    }
  }
  return ChannelStatus::OK;
}

}  // namespace QN
