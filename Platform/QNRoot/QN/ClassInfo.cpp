/*
 * Lays out a class's frame header once, so that writing a frame is a copy and recognising one
 * takes a few word comparisons. The constructor encodes the tag, name length, name units and
 * version in little-endian order; BuildProbe derives the comparison words from those bytes, so it
 * must run after them. IsOtherFrameNameAt uses the words for names too short or too long for the
 * inline check.
 */
#include <QN/ClassInfo.hpp>

#include <algorithm>
#include <cstring>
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
  headSize_ = FrameHeadBytes(units.size());
  frameHead_.resize(headSize_);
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
  BuildProbe();
  const bool headIsShort = headSize_ <= kShortHeadBytes;
  if (headIsShort) std::memcpy(shortHead_, frameHead_.data(), headSize_);
  // An 18-unit name gives a 48-byte head, which still fits shortHead_ but needs 52 bytes of room
  // with the body length.
  frameRoom_ = std::max(headSize_ + sizeof(uint32_t), headIsShort ? kShortHeadBytes : 0);
}

void ClassInfo::BuildProbe() {
  nameEnd_ = frameHead_.size() - 2 * sizeof(uint16_t);
  // A whole header (the head and the body length) is at least 16 bytes, so both blocks may be read even when
  // the name ends sooner; the bytes after its end are masked out.
  const size_t half = kProbeBytes / 2;
  // For a 5-unit name nameEnd_ is 8 + 10 = 18 and tailAt_ is 2, so the words start at 0, 8, 2 and
  // 10.
  tailAt_ = nameEnd_ > half ? nameEnd_ - half : 0;
  probeIsWhole_ = nameEnd_ >= half && nameEnd_ <= kProbeBytes;
  for (size_t i = 0; i < 4; ++i) {
    const size_t wordAt = (i < 2 ? 0 : tailAt_) + (i % 2) * sizeof(uint64_t);
    unsigned char pattern[sizeof(uint64_t)] = {};
    unsigned char mask[sizeof(uint64_t)] = {};
    for (size_t b = 0; b < sizeof(uint64_t); ++b) {
      const size_t offset = wordAt + b;
      if (offset >= nameEnd_) continue;
      pattern[b] = static_cast<unsigned char>(frameHead_[offset]);
      mask[b] = 0xFF;
    }
    std::memcpy(&probe_[i], pattern, sizeof(uint64_t));
    std::memcpy(&probeMask_[i], mask, sizeof(uint64_t));
  }
}

bool ClassInfo::IsOtherFrameNameAt(const std::byte* at) const {
  auto differs = [&](size_t i, const std::byte* from) {
    uint64_t word;
    std::memcpy(&word, from, sizeof(word));
    return (word ^ probe_[i]) & probeMask_[i];
  };
  const std::byte* tail = at + tailAt_;
  if ((differs(0, at) | differs(1, at + 8) | differs(2, tail) | differs(3, tail + 8)) != 0) return false;
  // The probe covers the first and last 16 bytes, so a longer name leaves nameEnd_ - 32 bytes in
  // the middle: 16 for 20 units.
  return nameEnd_ <= kProbeBytes ||
         detail::SameBytes(at + kProbeBytes / 2, frameHead_.data() + kProbeBytes / 2, nameEnd_ - kProbeBytes);
}

}  // namespace QN
