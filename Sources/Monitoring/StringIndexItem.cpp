/*
 * Orders index entries by their text value and stores each as the base class's record followed by
 * the value, so Read has to take the two parts in the order Write put them.
 */
#include "Monitoring/StringIndexItem.hpp"

namespace {

constexpr int32_t kChannelFailed = -7003;

}  // namespace

int StringIndexItem::Compare(const IndexItem* other) const {
  const auto* item = dynamic_cast<const StringIndexItem*>(other);
  if (item == nullptr) return 1;
  if (value_ < item->value_) return -1;
  return value_ == item->value_ ? 0 : 1;
}

int32_t StringIndexItem::Write(QN::OChannel& channel) const {
  if (IndexItem::Write(channel) != 0) return kChannelFailed;
  return value_.Write(channel);
}

int32_t StringIndexItem::Read(QN::IChannel& channel) {
  if (IndexItem::Read(channel) != 0) return kChannelFailed;
  return value_.Read(channel);
}
