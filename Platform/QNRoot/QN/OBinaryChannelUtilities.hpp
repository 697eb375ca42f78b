#pragma once

#include <QN/OChannelX.hpp>
#include <QN/UTF8Serialization.hpp>
#include <QN/UniString.hpp>

namespace QN {

// Writing texts as UTF-8 on a throwing channel.
class OBinaryChannelUtilities {
 public:
  // Writes `text` as UTF-8 delimited as `serialization` says, preceded by the byte order mark EF BB BF when
  // `withByteOrderMark` (inside the counted bytes for WithLength). Unpaired surrogates become U+FFFD.
  // Throws QN::IllegalArgumentException for a ZeroTerminated text that holds U+0000 or a WithLength text of
  // 4 GiB or more, and whatever the channel throws.
  static void WriteUniStringAsUTF8(OChannelX& channel, const UniString& text, UTF8Serialization serialization,
                                   bool withByteOrderMark);
};

}  // namespace QN
