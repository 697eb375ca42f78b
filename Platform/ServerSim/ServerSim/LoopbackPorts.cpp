/*
 * Opens real listeners for one simulated server and routes its addresses to them. The constructor
 * works on a copy of the server: it collects the addresses, then calls Open for each port. Refuse
 * swaps a port's listener through the same Open, and CountConnections asks the listener now in
 * place.
 */
#include <ServerSim/LoopbackPorts.hpp>

#include <optional>
#include <set>

#include <IO/Socket/HostTable.hpp>
#include <QN/Exceptions.hpp>

namespace ServerSim {
namespace {

// Tries the text as an address before the host table, so a dotted address needs no entry there.
std::optional<IO::Socket::InternetAddress> AddressOf(const QN::UniString& host) {
  IO::Socket::InternetAddress address;
  if (IO::Socket::InternetAddress::ParseHostAddress(host, &address)) return address;
  return IO::Socket::HostTable::Find(host);
}

// A set, so a port listed both by a module and by its service table gets one listener.
std::set<uint16_t> AdvertisedPorts(const Server& server) {
  std::set<uint16_t> ports;
  for (const Module& module : server.modules) {
    ports.insert(module.ports.begin(), module.ports.end());
    for (const Service& service : module.services) ports.insert(service.port);
  }
  // Port 0 cannot be connected to; binding it would make the system pick some free port instead.
  ports.erase(0);
  return ports;
}

}  // namespace

LoopbackPorts::LoopbackPorts(const World& world, const QN::UniString& serverKey) {
  std::optional<Server> server = world.GetServer(serverKey);
  if (!server) QN_THROW(QN::PreconditionException, QN::UniString(u"No simulated server ") + serverKey);
  std::vector<QN::UniString> hosts{server->key};
  hosts.insert(hosts.end(), server->internalHosts.begin(), server->internalHosts.end());
  hosts.insert(hosts.end(), server->externalHosts.begin(), server->externalHosts.end());
  // The address list must be complete before the first Open, which advertises every address in it.
  for (const QN::UniString& host : hosts) {
    std::optional<IO::Socket::InternetAddress> address = AddressOf(host);
    if (address) addresses_.push_back(*address);
  }
  for (uint16_t port : AdvertisedPorts(*server)) Open(port, IO::Socket::LoopbackListener::Mode::Accepting);
}

void LoopbackPorts::Refuse(uint16_t port) {
  // Called for its check alone: without it, Open would create a listener for a port the server
  // does not advertise.
  ListenerOf(port);
  Open(port, IO::Socket::LoopbackListener::Mode::Refusing);
}

uint32_t LoopbackPorts::CountConnections(uint16_t port) { return ListenerOf(port).CountConnections(); }

IO::Socket::LoopbackListener& LoopbackPorts::ListenerOf(uint16_t port) {
  auto found = listeners_.find(port);
  if (found == listeners_.end()) {
    QN_THROW(QN::PreconditionException, QN::UniString::Printf("The server advertises no port %u", unsigned{port}));
  }
  return *found->second;
}

void LoopbackPorts::Open(uint16_t port, IO::Socket::LoopbackListener::Mode mode) {
  // The old listener goes first, taking its routes along; the new one puts them back.
  listeners_.erase(port);
  auto listener = std::make_unique<IO::Socket::LoopbackListener>(mode);
  for (const IO::Socket::InternetAddress& address : addresses_) listener->Advertise(address, port);
  listeners_[port] = std::move(listener);
}

}  // namespace ServerSim
