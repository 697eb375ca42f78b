#pragma once

#include <cstdint>

namespace QN {

// The statuses of the status-returning channels (QN::OChannel, QN::IChannel) and of the records written on
// them. 0 is success; every error is negative and lies in -2100..-2199, apart from the library's own record
// results (-7003 and the like), so a record reader can pass a channel's status on unchanged.
//
// The throwing channels (QN::OChannelX, QN::IChannelX) raise the same conditions as exceptions whose
// GetID() is the status below.
namespace ChannelStatus {

inline constexpr int32_t OK = 0;
// The input ended where a value was expected (outside any frame).
inline constexpr int32_t EndOfInput = -2101;
// The bytes cannot be what a writer made: a wrong frame tag, a length larger than what remains of the
// input or of the enclosing frame, a frame that ends inside a value, invalid text.
inline constexpr int32_t DamagedData = -2102;
// A frame holds a record of another class than the reader expected.
inline constexpr int32_t WrongClass = -2103;
// The device under the channel failed (disk full, file closed, an exception of the device).
inline constexpr int32_t DeviceError = -2104;
// The channel was used after Close.
inline constexpr int32_t Closed = -2105;
// A frame was closed out of order, or a value too large for its length field was written.
inline constexpr int32_t Misuse = -2106;

}  // namespace ChannelStatus

// The result of a record whose body gave `status` and whose frame gave `closed` when it closed: the body's
// error first, as the cause (closing after it often fails for the same reason).
inline int32_t FirstError(int32_t status, int32_t closed) { return status != ChannelStatus::OK ? status : closed; }

class QNException;
// The status that stands for `e` on a status-returning channel: its id when that is negative, otherwise
// ChannelStatus::DeviceError.
int32_t ChannelStatusOf(const QNException& e);

}  // namespace QN
