#include <QN/OBinaryChannelUtilities.hpp>

#include <cstdint>
#include <limits>
#include <string>

#include <QN/Exceptions.hpp>

namespace QN {

void OBinaryChannelUtilities::WriteUniStringAsUTF8(OChannelX& channel, const UniString& text,
                                                   UTF8Serialization serialization, bool withByteOrderMark) {
  std::string bytes = withByteOrderMark ? std::string(kUtf8ByteOrderMark) : std::string();
  bytes += text.ToUtf8();
  switch (serialization) {
    case UTF8Serialization::WithLength:
      if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        QN_THROW(IllegalArgumentException, "The text is too long for its length field.");
      }
      channel.Write(static_cast<uint32_t>(bytes.size()));
      break;
    case UTF8Serialization::ZeroTerminated:
      if (bytes.find('\0') != std::string::npos) {
        QN_THROW(IllegalArgumentException, "A zero-terminated text cannot hold a zero character.");
      }
      bytes.push_back('\0');
      break;
    case UTF8Serialization::ToEnd:
      break;
  }
  channel.Write(bytes.data(), bytes.size());
}

}  // namespace QN
