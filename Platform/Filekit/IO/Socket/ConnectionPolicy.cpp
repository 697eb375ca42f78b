/*
 * Decides where a connection really goes, from a process-wide route map and a loopback-only flag.
 * Destination looks for a route first and applies the flag only when none matches, so a routed
 * outside address still works in loopback-only mode. The map is guarded by its lock, the flag is
 * atomic.
 */
#include <IO/Socket/ConnectionPolicy.hpp>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>

#include <QN/Exceptions.hpp>
#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace IO::Socket {
namespace {

constexpr uint32_t kLoopback = 0x7F000001u;

bool LoopbackOnlyFromEnvironment() {
  const char* value = std::getenv("OVC_LOOPBACK_ONLY");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// The environment is read once, at initialization; later changes go through SetLoopbackOnly.
std::atomic<bool> loopbackOnly{LoopbackOnlyFromEnvironment()};

struct Routes {
  QN::Lock mutex;
  std::map<std::pair<uint32_t, uint16_t>, uint16_t> loopbackPorts QN_GUARDED_BY(mutex);
};

Routes& TheRoutes() {
  static Routes routes;
  return routes;
}

}  // namespace

void ConnectionPolicy::SetLoopbackOnly(bool only) { loopbackOnly = only; }

bool ConnectionPolicy::IsLoopbackOnly() { return loopbackOnly; }

void ConnectionPolicy::AddRoute(const InternetAddress& address, uint16_t port, uint16_t loopbackPort) {
  Routes& routes = TheRoutes();
  QN::Synchronized hold(routes.mutex);
  // A second route for the same address and port replaces the first.
  routes.loopbackPorts[{address.GetAddress(), port}] = loopbackPort;
}

void ConnectionPolicy::RemoveRoute(const InternetAddress& address, uint16_t port) {
  Routes& routes = TheRoutes();
  QN::Synchronized hold(routes.mutex);
  routes.loopbackPorts.erase({address.GetAddress(), port});
}

std::pair<InternetAddress, uint16_t> ConnectionPolicy::Destination(const InternetAddress& address, uint16_t port) {
  {
    Routes& routes = TheRoutes();
    QN::Synchronized hold(routes.mutex);
    // The exact address is tried before 0, the key for every address, so a specific route wins
    // over a general one on the same port.
    for (uint32_t key : {address.GetAddress(), 0u}) {
      auto found = routes.loopbackPorts.find({key, port});
      if (found != routes.loopbackPorts.end()) return {InternetAddress(kLoopback), found->second};
    }
  }
  if (loopbackOnly && !address.IsLoopbackAddress()) {
    QN_THROW(QN::IOException, QN::UniString(u"Connection outside this computer refused: ") + address.GetHostAddress());
  }
  return {address, port};
}

}  // namespace IO::Socket
