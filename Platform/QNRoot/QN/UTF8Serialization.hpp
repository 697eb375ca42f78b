#pragma once

#include <cstdint>
#include <string_view>

namespace QN {

// How a text stored as UTF-8 on a throwing channel is delimited (QN::OBinaryChannelUtilities,
// QN::IBinaryChannelUtilities).
enum class UTF8Serialization : int32_t {
  // An unsigned 32-bit byte count in the channel's byte order, then the bytes.
  WithLength = 0,
  // The bytes, then a zero byte. A text that holds U+0000 cannot be written this way.
  ZeroTerminated = 1,
  // The bytes alone, up to the end of the stream: a whole text file.
  ToEnd = 2,
};

// The byte order mark that may open a UTF-8 text.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace QN
