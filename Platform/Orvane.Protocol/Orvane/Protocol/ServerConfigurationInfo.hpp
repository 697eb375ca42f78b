#pragma once

#include <array>
#include <cstdint>

#include <Orvane/Protocol/ProductVersion.hpp>
#include <Orvane/Protocol/ServerModuleInfo.hpp>
#include <QN/Array.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Protocol {

// What a server tells of itself: id, name, version, kind and modules.
//  - kind 1: a server of one module, described by the configuration's own version and ports;
//  - kind 2: a server of several modules, listed in the module list;
//  - kind 3: the configuration to use answers at GetRedirectPort() on the same host.
//
// Thread rules: a value type.
class ServerConfigurationInfo {
 public:
  const QN::UniString& GetServerId() const { return serverId_; }
  void SetServerId(const QN::UniString& id) { serverId_ = id; }
  const QN::UniString& GetServerName() const { return serverName_; }
  void SetServerName(const QN::UniString& name) { serverName_ = name; }
  const ProductVersion& GetProductVersion() const { return version_; }
  void SetProductVersion(const ProductVersion& version) { version_ = version; }
  int32_t GetServerKind() const { return kind_; }
  void SetServerKind(int32_t kind) { kind_ = kind; }
  uint16_t GetRedirectPort() const { return redirectPort_; }
  void SetRedirectPort(uint16_t port) { redirectPort_ = port; }
  // The server's own ports, in the module order: management, messaging, model.
  const std::array<uint16_t, 3>& GetPorts() const { return ports_; }
  void SetPorts(const std::array<uint16_t, 3>& ports) { ports_ = ports; }
  const QN::PagedArray<ServerModuleInfo, 8>& GetModules() const { return modules_; }
  void SetModules(const QN::PagedArray<ServerModuleInfo, 8>& modules) { modules_ = modules; }

 private:
  QN::UniString serverId_;
  QN::UniString serverName_;
  ProductVersion version_;
  int32_t kind_ = 0;
  uint16_t redirectPort_ = 0;
  std::array<uint16_t, 3> ports_{};
  QN::PagedArray<ServerModuleInfo, 8> modules_;
};

}  // namespace Orvane::Protocol
