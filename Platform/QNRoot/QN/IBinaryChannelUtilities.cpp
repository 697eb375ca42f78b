/*
 * Reads a UTF-8 text in two stages: ReadBytes collects the raw bytes as the serialization delimits
 * them, then ReadUniStringAsUTF8 drops the mark, validates and converts. The delimiter, be it a
 * count or a zero, is consumed but never becomes part of the text.
 */
#include <QN/IBinaryChannelUtilities.hpp>

#include <unicode/utf8.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QN/ChannelStatus.hpp>
#include <QN/Exceptions.hpp>

namespace QN {

namespace {

// U8_NEXT moves i past each sequence and makes c negative for an ill-formed one, so a text cut off
// inside a character fails too. Empty text is valid.
bool IsValidUtf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  auto length = static_cast<int32_t>(bytes.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(data, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::vector<std::byte> ReadBytes(IChannelX& channel, UTF8Serialization serialization) {
  std::vector<std::byte> bytes;
  switch (serialization) {
    case UTF8Serialization::WithLength:
      bytes = channel.ReadBlock(channel.ReadUInt());
      break;
    case UTF8Serialization::ZeroTerminated:
      for (auto b = channel.Read<uint8_t>(); b != 0; b = channel.Read<uint8_t>()) bytes.push_back(std::byte{b});
      break;
    case UTF8Serialization::ToEnd:
      bytes = channel.ReadToEnd();
      break;
  }
  return bytes;
}

}  // namespace

UniString IBinaryChannelUtilities::ReadUniStringAsUTF8(IChannelX& channel, UTF8Serialization serialization,
                                                       bool skipByteOrderMark, bool rejectInvalid) {
  // The bytes are converted where they were read into, without a copy of their own.
  const std::vector<std::byte> bytes = ReadBytes(channel, serialization);
  // Only a view: `bytes` must stay alive until the conversion below. One mark at most is removed,
  // before validation.
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (skipByteOrderMark && text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  if (rejectInvalid && !IsValidUtf8(text)) {
    throw DataIntegrityException("The text is not valid UTF-8.", __FILE__, __LINE__, ChannelStatus::DamagedData);
  }
  return UniString(text);
}

}  // namespace QN
