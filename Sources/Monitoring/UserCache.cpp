/*
 * Stores and restores the two names with nothing marking which is which, so Read must follow
 * Write's order.
 */
#include "Monitoring/UserCache.hpp"

#include "Monitoring/CacheRecord.hpp"

void UserCache::Write(QN::OChannelX& channel) const {
  CacheRecord::WriteString(channel, loginName_);
  CacheRecord::WriteString(channel, displayName_);
}

void UserCache::Read(QN::IChannelX& channel) {
  loginName_ = CacheRecord::ReadString(channel);
  displayName_ = CacheRecord::ReadString(channel);
}
