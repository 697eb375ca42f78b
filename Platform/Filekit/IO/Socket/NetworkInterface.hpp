#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <IO/Socket/InternetAddress.hpp>
#include <QN/Array.hpp>
#include <QN/UniString.hpp>

namespace IO::Socket {

// One network interface of this computer with its IPv4 addresses and the gateways routed through it.
//
// Thread rules: one thread at a time (a value type). GetNetworkInterfaces and SetTableForTesting: any thread.
struct NetworkInterface {
  enum Flags : uint32_t {
    Up = 1,
    Loopback = 2,
    // Up, not the loopback interface, and with at least one IPv4 address: an interface on a network.
    IPv4Network = 4,
  };
  struct Address {
    InternetAddress address;
    uint16_t prefixLength = 0;
  };

  QN::UniString name;
  uint32_t flags = 0;
  std::vector<Address> addresses;
  std::vector<InternetAddress> gateways;

  // Appends this computer's interfaces (from getifaddrs and the kernel's routing table) in name order, or
  // the injected table. Returns 0, or an errno value when the system cannot list them.
  static int32_t GetNetworkInterfaces(QN::Array<NetworkInterface>& interfaces);
  // Makes GetNetworkInterfaces return `table`; nothing restores the system's interfaces.
  static void SetTableForTesting(std::optional<std::vector<NetworkInterface>> table);
};

}  // namespace IO::Socket
