#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <Orvane/Protocol/ProductVersion.hpp>

namespace Orvane::Protocol {

// One module of a server: its product version (the major number is the module version: 13 for the first
// management interface generation, 14 and later for the second) and its three ports in the order the
// server reports them: the management port, the messaging port, the model port.
//
// Thread rules: one thread at a time (a value type).
class ServerModuleInfo {
 public:
  enum Port : int { ManagementPort = 0, MessagingPort = 1, ModelPort = 2 };

  ServerModuleInfo() = default;
  ServerModuleInfo(ProductVersion version, std::array<uint16_t, 3> ports) : version_(version), ports_(ports) {}

  const ProductVersion& GetProductVersion() const { return version_; }
  uint32_t GetModuleVersion() const { return version_.major; }
  // REQUIRES: index < 3.
  uint16_t GetPort(int index) const { return ports_.at(static_cast<size_t>(index)); }
  uint16_t GetManagementPort() const { return ports_[ManagementPort]; }
  uint16_t GetModelPort() const { return ports_[ModelPort]; }
  const std::array<uint16_t, 3>& GetPorts() const { return ports_; }

  bool operator==(const ServerModuleInfo&) const = default;

 private:
  ProductVersion version_;
  std::array<uint16_t, 3> ports_{};
};

}  // namespace Orvane::Protocol
