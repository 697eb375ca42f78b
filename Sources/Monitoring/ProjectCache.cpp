/*
 * Moves a cached project between memory and a channel. The stored record carries no field tags, so
 * Write and Read must name the same fields in the same order and widths; a change to one needs the
 * same change in the other.
 */
#include "Monitoring/ProjectCache.hpp"

#include "Monitoring/CacheRecord.hpp"

ProjectCache::ProjectCache(QN::UniString name, QN::UniString id, uint8_t flag, int16_t moduleVersion,
                           uint16_t modelPort, uint16_t managementPort)
    : name_(std::move(name)),
      id_(std::move(id)),
      flag_(flag),
      modelPort_(modelPort),
      managementPort_(managementPort),
      moduleVersion_(moduleVersion) {}

void ProjectCache::GetModuleInfo(int16_t& version, uint16_t& modelPort, uint16_t& managementPort) const {
  version = moduleVersion_;
  modelPort = modelPort_;
  managementPort = managementPort_;
}

void ProjectCache::SetModuleInfo(int16_t version, uint16_t modelPort, uint16_t managementPort) {
  moduleVersion_ = version;
  modelPort_ = modelPort;
  managementPort_ = managementPort;
}

// Equality does compare the management port, so a project with a non-zero one differs from its
// read-back copy.
void ProjectCache::Write(QN::OChannelX& channel) const {
  CacheRecord::WriteString(channel, name_);
  CacheRecord::WriteString(channel, id_);
  channel.Write(flag_);
  channel.Write(moduleVersion_);
  channel.Write(modelPort_);
  channel.Write(static_cast<uint32_t>(members_.GetSize()));
  for (const UserCache& member : members_) member.Write(channel);
}

// Fields are overwritten as they arrive, so a throw midway leaves the object partly replaced.
void ProjectCache::Read(QN::IChannelX& channel) {
  name_ = CacheRecord::ReadString(channel);
  id_ = CacheRecord::ReadString(channel);
  flag_ = channel.Read<uint8_t>();
  moduleVersion_ = channel.ReadShort();
  modelPort_ = channel.ReadUShort();
  managementPort_ = 0;
  const uint32_t count = channel.ReadUInt();
  // Without this, reading into a filled object would append to its old members.
  members_.Clear();
  for (uint32_t i = 0; i < count; ++i) {
    UserCache member;
    member.Read(channel);
    members_.Push(std::move(member));
  }
}
