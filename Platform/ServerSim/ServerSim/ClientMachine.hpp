#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include <QN/UniString.hpp>

namespace ServerSim {

// A server the client base knows of, as its connection cache keeps it.
struct KnownServer {
  QN::UniString id;
  QN::UniString host;
  uint16_t port = 0;
  QN::UniString name;
  uint32_t version = 0;  // major * 100 + minor
  int32_t category = 2;  // 1 entered by hand, 2 found on the network
  bool working = false;
};

// The machine the client runs on: its name, the server services running on it, and the process-wide
// caches of the client base (known servers, the last selected server, service ports).
struct ClientMachine {
  QN::UniString computerName = "WORKSTATION";
  std::set<QN::UniString> runningDaemons;
  std::set<QN::UniString> stoppedDaemons;  // installed server services that are not running
  std::vector<KnownServer> knownServers;
  bool validated = false;
  QN::UniString lastSelectedServer;
  // (host, model port, service type) -> port
  std::map<std::tuple<QN::UniString, uint16_t, int32_t>, uint16_t> servicePorts;
  // The network as the communication utility sees it: addresses that do not answer, and where the route
  // to an address ends when it does not end at the address itself.
  std::set<QN::UniString> unreachableAddresses;
  std::map<QN::UniString, QN::UniString> routeEnds;
  // The client base's own product version (major, minor); a server of another major version is
  // incompatible.
  uint32_t clientMajor = 14;
  uint32_t clientMinor = 0;
};

}  // namespace ServerSim
