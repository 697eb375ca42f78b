#include <QN/OutputFrame.hpp>

#include <bit>
#include <cstring>
#include <limits>
#include <string>

#include <QN/FrameTag.hpp>

namespace QN {

OutputFrame::OutputFrame(OChannel& channel, const ClassInfo& classInfo)
    : channel_(channel), version_(classInfo.GetVersion()) {
  depth_ = channel_.BeginFrame();
  WriteHeader(classInfo.GetName());
  channel_.BeginBody();
}

void OutputFrame::WriteHeader(const UniString& className) {
  const std::u16string& name = className.GetContent();
  const size_t nameBytes = name.size() * sizeof(char16_t);
  // The usual case: the header fits where the frame's bytes go, and is put there in one piece (the units
  // as they are, on a little-endian host). The status sticks in the channel, so the writes of the other
  // case need no checks of their own.
  constexpr bool kUnitsAsStored = std::endian::native == std::endian::little;
  std::byte* header = kUnitsAsStored && name.size() <= std::numeric_limits<uint32_t>::max()
                          ? channel_.TakeRoom(FrameHeadBytes(name.size()))
                          : nullptr;
  if (header == nullptr) {
    channel_.Write(kFrameTag);
    className.Write(channel_);
    channel_.Write(version_.GetMajor());
    channel_.Write(version_.GetMinor());
    return;
  }
  EncodeNumber(kFrameTag, ByteOrder::LittleEndian, header);
  EncodeNumber(static_cast<uint32_t>(name.size()), ByteOrder::LittleEndian, header + sizeof(uint32_t));
  std::byte* units = header + 2 * sizeof(uint32_t);
  if (!name.empty()) std::memcpy(units, name.data(), nameBytes);
  EncodeNumber(version_.GetMajor(), ByteOrder::LittleEndian, units + nameBytes);
  EncodeNumber(version_.GetMinor(), ByteOrder::LittleEndian, units + nameBytes + sizeof(uint16_t));
}

}  // namespace QN
