#pragma once

#include <cstdint>
#include <optional>

#include <QN/UniString.hpp>
#include <ServerSim/Server.hpp>

namespace ServerSim {

// Where an address leads: a server and, when the port is one of a module's, that module and the port's role.
struct Endpoint {
  QN::UniString server;  // the server's key
  uint16_t port = 0;
  int moduleIndex = -1;  // -1: the server's redirect port or a port outside its modules
  PortRole role = PortRole::Model;
};

// Resolves (host or alias, port) to a server. The world resolves against its own servers; a different
// directory (for example one that leads to a server process listening on the loopback address) can be
// put in its place with World::SetDirectory.
//
// Thread rules: any thread. Implementations are called outside the world's lock.
class Directory {
 public:
  virtual ~Directory() = default;
  virtual std::optional<Endpoint> Resolve(const QN::UniString& host, uint16_t port) const = 0;
};

}  // namespace ServerSim
