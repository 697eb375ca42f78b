#include <QN/ClassInfo.hpp>

#include <limits>

#include <QN/ByteOrder.hpp>
#include <QN/Exceptions.hpp>
#include <QN/FrameTag.hpp>

namespace QN {

ClassInfo::ClassInfo(const UniString& name, ClassVersion version) : name_(name), version_(version) {
  const std::u16string& units = name_.GetContent();
  if (units.size() > std::numeric_limits<uint32_t>::max()) {
    QN_THROW(IllegalArgumentException, "A class name is too long for a frame.");
  }
  frameHead_.resize(FrameHeadBytes(units.size()));
  std::byte* at = frameHead_.data();
  EncodeNumber(kFrameTag, ByteOrder::LittleEndian, at);
  EncodeNumber(static_cast<uint32_t>(units.size()), ByteOrder::LittleEndian, at + sizeof(uint32_t));
  at += 2 * sizeof(uint32_t);
  for (char16_t unit : units) {
    EncodeNumber(static_cast<uint16_t>(unit), ByteOrder::LittleEndian, at);
    at += sizeof(uint16_t);
  }
  EncodeNumber(version_.GetMajor(), ByteOrder::LittleEndian, at);
  EncodeNumber(version_.GetMinor(), ByteOrder::LittleEndian, at + sizeof(uint16_t));
}

}  // namespace QN
