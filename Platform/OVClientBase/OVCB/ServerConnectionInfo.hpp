#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace OVCB {

// One way to reach a server, as the connection cache keeps it: host, port, server id, server name, the
// server version required of it (major * 100 + minor, 0: any) and its category.
//
// Thread rules: a value type.
class ServerConnectionInfo {
 public:
  enum Category : int32_t { EnteredByHand = 1, Found = 2 };

  ServerConnectionInfo() = default;
  ServerConnectionInfo(QN::UniString host, uint16_t port, QN::UniString id, QN::UniString name, uint32_t version,
                       int32_t category)
      : host_(std::move(host)),
        port_(port),
        id_(std::move(id)),
        name_(std::move(name)),
        version_(version),
        category_(category) {}

  const QN::UniString& GetHost() const { return host_; }
  void SetHost(const QN::UniString& host) { host_ = host; }
  uint16_t GetPort() const { return port_; }
  void SetPort(uint16_t port) { port_ = port; }
  const QN::UniString& GetId() const { return id_; }
  void SetId(const QN::UniString& id) { id_ = id; }
  const QN::UniString& GetName() const { return name_; }
  void SetName(const QN::UniString& name) { name_ = name; }
  uint32_t GetVersion() const { return version_; }
  void SetVersion(uint32_t version) { version_ = version; }
  int32_t GetCategory() const { return category_; }
  void SetCategory(int32_t category) { category_ = category; }

  bool operator==(const ServerConnectionInfo&) const = default;

 private:
  QN::UniString host_;
  uint16_t port_ = 0;
  QN::UniString id_;
  QN::UniString name_;
  uint32_t version_ = 0;
  int32_t category_ = Found;
};

}  // namespace OVCB
