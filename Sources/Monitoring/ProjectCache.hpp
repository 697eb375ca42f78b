#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/IChannelX.hpp>
#include <QN/OChannelX.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/UserCache.hpp"

// One cached project of a server: name, id (the key of every lookup), members, the flag byte of the
// project's record in the server's project list, and the module that lists it (model port, management port,
// module version: 13 for the first management generation, higher for the second). A default project has
// empty texts, no members and 0 in every number.
//
// Stored record, little-endian: name, id (cache strings, CacheRecord.hpp), flag (u8), module version (i16),
// model port (u16), member count (u32), the members (UserCache). The management port is not stored: a project
// read back has management port 0.
//
// Thread rules: one thread at a time (a value type).
class ProjectCache {
 public:
  using Members = QN::Array<UserCache>;

  ProjectCache() = default;
  // No members, the other fields as given.
  ProjectCache(QN::UniString name, QN::UniString id, uint8_t flag, int16_t moduleVersion, uint16_t modelPort,
               uint16_t managementPort);

  QN::UniString GetName() const { return name_; }
  QN::UniString GetId() const { return id_; }
  Members GetMembers() const { return members_; }
  uint8_t GetFlag() const { return flag_; }
  uint16_t GetModelPort() const { return modelPort_; }
  uint16_t GetManagementPort() const { return managementPort_; }
  int16_t GetModuleVersion() const { return moduleVersion_; }
  void GetModuleInfo(int16_t& version, uint16_t& modelPort, uint16_t& managementPort) const;

  void SetName(QN::UniString name) { name_ = std::move(name); }
  void SetId(QN::UniString id) { id_ = std::move(id); }
  void SetMembers(Members members) { members_ = std::move(members); }
  void SetFlag(uint8_t flag) { flag_ = flag; }
  void SetModuleInfo(int16_t version, uint16_t modelPort, uint16_t managementPort);

  bool operator==(const ProjectCache&) const = default;

  void Write(QN::OChannelX& channel) const;
  // Input that ends inside the record throws QN::DataIntegrityException. A forged member count reserves
  // nothing: members are read one by one until the count or the failure.
  void Read(QN::IChannelX& channel);

 private:
  QN::UniString name_;
  QN::UniString id_;
  Members members_;
  uint8_t flag_ = 0;
  uint16_t modelPort_ = 0;
  uint16_t managementPort_ = 0;
  int16_t moduleVersion_ = 0;
};
