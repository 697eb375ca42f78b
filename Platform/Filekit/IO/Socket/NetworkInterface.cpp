/*
 * Lists the network interfaces by gathering the entries of getifaddrs into one item per name and
 * adding the gateways found in /proc/net/route. A table injected for tests replaces that whole
 * path. The table is process-wide and read and set under its lock, which is released before the
 * system is asked.
 */
#include <IO/Socket/NetworkInterface.hpp>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace IO::Socket {
namespace {

struct Injected {
  QN::Lock mutex;
  std::optional<std::vector<NetworkInterface>> table QN_GUARDED_BY(mutex);
};

// The local static is built on first use, and the language makes that safe when several threads
// arrive at once.
Injected& TheInjected() {
  static Injected injected;
  return injected;
}

uint16_t PrefixLength(const sockaddr* netmask) {
  if (netmask == nullptr || netmask->sa_family != AF_INET) return 0;
  uint32_t bits = ntohl(reinterpret_cast<const sockaddr_in*>(netmask)->sin_addr.s_addr);
  uint16_t length = 0;
  while (length < 32 && (bits & (0x80000000u >> length)) != 0) ++length;
  return length;
}

// Gateways per interface name from the kernel's IPv4 routing table.
std::map<std::string, std::vector<InternetAddress>> ReadGateways() {
  std::map<std::string, std::vector<InternetAddress>> gateways;
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // the header
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags;
    if (!(fields >> name >> destination >> gateway >> flags)) continue;
    uint32_t gatewayBits = static_cast<uint32_t>(std::stoul(gateway, nullptr, 16));
    uint32_t flagBits = static_cast<uint32_t>(std::stoul(flags, nullptr, 16));
    // Routes to directly attached networks have no gateway and are passed over.
    if ((flagBits & RTF_GATEWAY) == 0 || gatewayBits == 0) continue;
    // The kernel prints the address word as it lies in memory, in network order. On a
    // little-endian machine 0101A8C0 becomes 0xC0A80101, which is 192.168.1.1.
    InternetAddress address(ntohl(gatewayBits));
    auto& list = gateways[name];
    bool known = false;
    // Several routes can share one gateway, so it is listed once per interface.
    for (const InternetAddress& existing : list) known = known || existing == address;
    if (!known) list.push_back(address);
  }
  return gateways;
}

int32_t ReadSystemInterfaces(QN::Array<NetworkInterface>& interfaces) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return errno;
  std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, ::freeifaddrs);
  // getifaddrs gives an entry per address, so one interface can appear several times; the map
  // merges them and sets the name order.
  std::map<std::string, NetworkInterface> byName;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    NetworkInterface& item = byName[entry->ifa_name];
    item.name = QN::UniString(entry->ifa_name);
    if ((entry->ifa_flags & IFF_UP) != 0) item.flags |= NetworkInterface::Up;
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0) item.flags |= NetworkInterface::Loopback;
    // Name and flags are stored before this test, so an interface without an IPv4 address is still
    // listed.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
    item.addresses.push_back({InternetAddress(address), PrefixLength(entry->ifa_netmask)});
  }
  std::map<std::string, std::vector<InternetAddress>> gateways = ReadGateways();
  for (auto& [name, item] : byName) {
    // This waits until the loop above is done, since only then are an interface's addresses
    // complete.
    if ((item.flags & NetworkInterface::Up) != 0 && (item.flags & NetworkInterface::Loopback) == 0 &&
        !item.addresses.empty()) {
      item.flags |= NetworkInterface::IPv4Network;
    }
    item.gateways = gateways[name];
    interfaces.Push(item);
  }
  return 0;
}

}  // namespace

int32_t NetworkInterface::GetNetworkInterfaces(QN::Array<NetworkInterface>& interfaces) {
  {
    Injected& injected = TheInjected();
    QN::Synchronized hold(injected.mutex);
    if (injected.table) {
      for (const NetworkInterface& item : *injected.table) interfaces.Push(item);
      return 0;
    }
  }
  return ReadSystemInterfaces(interfaces);
}

void NetworkInterface::SetTableForTesting(std::optional<std::vector<NetworkInterface>> table) {
  Injected& injected = TheInjected();
  QN::Synchronized hold(injected.mutex);
  // An empty optional brings back the system's interfaces, while an empty vector reports a
  // computer with none.
  injected.table = std::move(table);
}

}  // namespace IO::Socket
