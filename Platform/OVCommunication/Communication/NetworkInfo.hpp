#pragma once

#include <cstdint>

#include <IO/Socket/InternetAddress.hpp>
#include <IO/Socket/SubnetMask.hpp>
#include <QN/Array.hpp>

namespace Communication {

// One IPv4 network of a server (as a server link file names it) or of this computer: an address, its subnet
// mask and the gateways of that network in the order found. Two infos are equal when their addresses,
// masks and gateway lists (same length, equal addresses in the same order) are.
//
// Thread rules: one thread at a time (a value type). GetNetworkInfos: any thread.
class NetworkInfo {
 public:
  using Gateways = QN::PagedArray<IO::Socket::InternetAddress, 8>;

  // A network without gateways.
  NetworkInfo(const IO::Socket::InternetAddress& address, const IO::Socket::SubnetMask& mask)
      : address_(address), mask_(mask) {}

  const IO::Socket::InternetAddress& GetAddress() const { return address_; }
  const IO::Socket::SubnetMask& GetSubnetMask() const { return mask_; }
  const Gateways& GetGateways() const { return gateways_; }
  void AddGateway(const IO::Socket::InternetAddress& gateway) { gateways_.Push(gateway); }

  bool operator==(const NetworkInfo& other) const = default;

  // Appends this computer's networks: one info per IPv4 address of every interface on a network
  // (IO::Socket::NetworkInterface::IPv4Network), with the mask of the address's prefix length and those of
  // the interface's gateways that lie in that subnet (a gateway may join several infos). Interface by
  // interface, in address order. Returns how many infos it appended: 0 also when the system cannot list
  // its interfaces.
  static uint32_t GetNetworkInfos(QN::PagedArray<NetworkInfo, 8>& infos);

 private:
  IO::Socket::InternetAddress address_;
  IO::Socket::SubnetMask mask_;
  Gateways gateways_;
};

}  // namespace Communication
