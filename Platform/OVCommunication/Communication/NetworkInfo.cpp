/*
 * Lists this computer's IPv4 networks by pairing each interface address with its mask and the
 * gateways it can reach directly.
 */
#include <Communication/NetworkInfo.hpp>

#include <IO/Socket/NetworkInterface.hpp>

namespace Communication {

uint32_t NetworkInfo::GetNetworkInfos(QN::PagedArray<NetworkInfo, 8>& infos) {
  QN::Array<IO::Socket::NetworkInterface> interfaces;
  if (IO::Socket::NetworkInterface::GetNetworkInterfaces(interfaces) != 0) return 0;
  uint32_t appended = 0;
  for (const IO::Socket::NetworkInterface& networkInterface : interfaces) {
    if ((networkInterface.flags & IO::Socket::NetworkInterface::IPv4Network) == 0) continue;
    for (const IO::Socket::NetworkInterface::Address& address : networkInterface.addresses) {
      NetworkInfo info(address.address, IO::Socket::SubnetMask(address.prefixLength));
      for (const IO::Socket::InternetAddress& gateway : networkInterface.gateways) {
        if (info.mask_.GetSubnetAddress(gateway) == info.mask_.GetSubnetAddress(info.address_))
          info.AddGateway(gateway);
      }
      infos.Push(info);
      ++appended;
    }
  }
  return appended;
}

}  // namespace Communication
