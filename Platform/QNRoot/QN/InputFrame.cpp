#include <QN/InputFrame.hpp>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include <QN/FrameTag.hpp>

namespace QN {
namespace {

// Whether the `units.size()` UTF-16 units stored little-endian at `stored` are `units`.
bool SameUnits(const std::byte* stored, const std::u16string& units) {
  if (units.empty()) return true;
  if constexpr (std::endian::native == std::endian::little) {
    return std::memcmp(stored, units.data(), units.size() * sizeof(char16_t)) == 0;
  } else {
    for (size_t i = 0; i < units.size(); ++i) {
      if (DecodeNumber<uint16_t>(stored + i * sizeof(char16_t), ByteOrder::LittleEndian) != units[i]) return false;
    }
    return true;
  }
}

}  // namespace

InputFrame::Header InputFrame::ReadHeaderByFields(IChannel& channel, const ClassInfo& classInfo) {
  // No byte at all is a clean end of input; once a frame has begun, a header cut short is damage.
  std::byte tag[sizeof(kFrameTag)];
  int32_t status = channel.Read(tag, 1);
  if (status != ChannelStatus::OK) return Header{.status = status};
  status = channel.Read(tag + 1, sizeof(tag) - 1);
  if (status == ChannelStatus::OK && DecodeNumber<uint32_t>(tag, ByteOrder::LittleEndian) != kFrameTag) {
    return Header{.status = channel.MarkDamaged()};
  }
  bool sameClass = false;
  uint16_t major = 0;
  uint16_t minor = 0;
  uint32_t bodyLength = 0;
  if (status == ChannelStatus::OK) status = ReadClassName(channel, classInfo.GetName(), sameClass);
  if (status == ChannelStatus::OK) status = channel.Read(major);
  if (status == ChannelStatus::OK) status = channel.Read(minor);
  if (status == ChannelStatus::OK) status = channel.Read(bodyLength);
  if (status == ChannelStatus::EndOfInput) status = channel.MarkDamaged();
  if (status != ChannelStatus::OK) return Header{.status = status};
  uint64_t outerLeft = 0;
  const size_t depth = channel.BeginFrame(bodyLength, outerLeft);
  return OpenBody(channel, depth, outerLeft, sameClass, major, minor);
}

int32_t InputFrame::ReadClassName(IChannel& channel, const UniString& expected, bool& same) {
  const std::u16string& units = expected.GetContent();
  uint32_t count = 0;
  int32_t status = channel.Read(count);
  if (status != ChannelStatus::OK) return status;
  if (count != units.size()) {
    // Another class: its name is not needed, only passed over (Skip bounds a forged count as reads do).
    same = false;
    return channel.Skip(uint64_t{count} * sizeof(char16_t));
  }
  // The expected name bounds the count, so it may be read whole; usually it lies in the source's memory.
  std::vector<std::byte> copy;
  const std::byte* stored = channel.TakeInPlace(units.size() * sizeof(char16_t));
  if (stored == nullptr && !units.empty()) {
    copy.resize(units.size() * sizeof(char16_t));
    status = channel.ReadCounted(copy.data(), copy.size());
    if (status != ChannelStatus::OK) return status;
    stored = copy.data();
  }
  same = SameUnits(stored, units);
  return ChannelStatus::OK;
}

}  // namespace QN
