#pragma once

#include <QN/IChannelX.hpp>
#include <QN/UTF8Serialization.hpp>
#include <QN/UniString.hpp>

namespace QN {

// Reading texts stored as UTF-8 on a throwing channel.
class IBinaryChannelUtilities {
 public:
  // Reads a text that OBinaryChannelUtilities::WriteUniStringAsUTF8 wrote with `serialization`. A leading
  // byte order mark is dropped when `skipByteOrderMark` (and kept as U+FEFF otherwise). Invalid UTF-8
  // throws QN::DataIntegrityException (id ChannelStatus::DamagedData) when `rejectInvalid`, and becomes
  // U+FFFD otherwise. A byte count larger than what remains throws QN::DataIntegrityException without a
  // large allocation; so does a ZeroTerminated text whose input ends before the zero.
  static UniString ReadUniStringAsUTF8(IChannelX& channel, UTF8Serialization serialization, bool skipByteOrderMark,
                                       bool rejectInvalid);
};

}  // namespace QN
