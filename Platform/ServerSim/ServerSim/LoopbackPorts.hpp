#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <IO/Socket/InternetAddress.hpp>
#include <IO/Socket/LoopbackListener.hpp>
#include <QN/UniString.hpp>
#include <ServerSim/World.hpp>

namespace ServerSim {

// Real TCP listeners behind the ports of one simulated server, for code that opens connections of its own:
// one IO::Socket::LoopbackListener per port the server advertises (each module's three ports and its service
// table), reached from every address the server answers to. The server's key and host aliases that are
// dotted addresses count as they are; names resolve through IO::Socket::HostTable, and a name that resolves
// nowhere is passed over. The routes go away with the object.
//
//   IO::Socket::HostTable::Add(u"srv1", address);
//   ServerSim::LoopbackPorts ports(*world, u"srv1");
//   ports.Refuse(5681);  // the messaging service is down
//
// Thread rules: one thread at a time. The routes it adds are process-wide.
class LoopbackPorts {
 public:
  // REQUIRES: the world holds a server with that key (QN::PreconditionException otherwise). Throws
  // QN::IOException when a port cannot be bound.
  LoopbackPorts(const World& world, const QN::UniString& serverKey);
  LoopbackPorts(const LoopbackPorts&) = delete;
  LoopbackPorts& operator=(const LoopbackPorts&) = delete;

  // The service at `port` goes down: from now on connections to it are refused at once.
  // REQUIRES: the server advertises `port` (QN::PreconditionException otherwise).
  void Refuse(uint16_t port);
  // How many connections reached the service at `port` so far. REQUIRES: as for Refuse.
  uint32_t CountConnections(uint16_t port);

 private:
  IO::Socket::LoopbackListener& ListenerOf(uint16_t port);
  void Open(uint16_t port, IO::Socket::LoopbackListener::Mode mode);

  std::vector<IO::Socket::InternetAddress> addresses_;
  std::map<uint16_t, std::unique_ptr<IO::Socket::LoopbackListener>> listeners_;
};

}  // namespace ServerSim
