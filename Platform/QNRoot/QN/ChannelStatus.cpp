/*
 * Keeps the status negative, so an exception with id 0 never reads as OK.
 */
#include <QN/ChannelStatus.hpp>

#include <QN/Exceptions.hpp>

namespace QN {

int32_t ChannelStatusOf(const QNException& e) { return e.GetID() < 0 ? e.GetID() : ChannelStatus::DeviceError; }

}  // namespace QN
