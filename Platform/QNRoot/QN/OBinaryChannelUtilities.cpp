/*
 * Converts a text to UTF-8 in memory and checks that it can be delimited as asked before the first
 * write, so a refused text leaves nothing on the channel.
 */
#include <QN/OBinaryChannelUtilities.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <QN/Exceptions.hpp>

namespace QN {

void OBinaryChannelUtilities::WriteUniStringAsUTF8(OChannelX& channel, const UniString& text,
                                                   UTF8Serialization serialization, bool withByteOrderMark) {
  // The text is converted once and written as it is, the mark and the delimiter around it.
  const std::string utf8 = text.ToUtf8();
  std::string_view mark = withByteOrderMark ? kUtf8ByteOrderMark : std::string_view();
  switch (serialization) {
    case UTF8Serialization::WithLength:
      // Taking the mark's size from the limit keeps the sum below from wrapping: with the 3-byte
      // mark, the longest text is 4294967292 bytes.
      if (utf8.size() > std::numeric_limits<uint32_t>::max() - mark.size()) {
        QN_THROW(IllegalArgumentException, "The text is too long for its length field.");
      }
      channel.Write(static_cast<uint32_t>(mark.size() + utf8.size()));
      break;
    case UTF8Serialization::ZeroTerminated:
      if (utf8.find('\0') != std::string::npos) {
        QN_THROW(IllegalArgumentException, "A zero-terminated text cannot hold a zero character.");
      }
      break;
    case UTF8Serialization::ToEnd:
      break;
  }
  if (!mark.empty()) channel.Write(mark.data(), mark.size());
  channel.Write(utf8.data(), utf8.size());
  // The uint8_t type makes the terminator one byte; a plain int 0 would go out at the width of an
  // int.
  if (serialization == UTF8Serialization::ZeroTerminated) channel.Write(uint8_t{0});
}

}  // namespace QN
