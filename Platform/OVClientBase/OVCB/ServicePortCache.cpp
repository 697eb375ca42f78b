/*
 * Looks up a service's port in the client machine's table and, on a miss, asks the server through
 * its model port. A port found this way is written back under the same key, so later lookups need
 * no server. Port 0 stands for "none" throughout and is not stored.
 */
#include <OVCB/ServicePortCache.hpp>

#include <tuple>

#include <IO/Socket/HostName.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Exceptions.hpp>
#include <QN/HashTable.hpp>
#include <ServerSim/World.hpp>

namespace OVCB {

namespace {

// These names are the keys of the server's port list, so type 1 is looked up as
// "MessagingService". An unknown type gives an empty name.
const char* ServiceName(int32_t serviceType) {
  switch (serviceType) {
    case ServicePortCache::ManagementService:
      return "ManagementService";
    case ServicePortCache::MessagingService:
      return "MessagingService";
    case ServicePortCache::DiscoveryService:
      return "DiscoveryService";
    default:
      return "";
  }
}

}  // namespace

ServicePortCache& ServicePortCache::GetInstance() {
  static ServicePortCache instance;
  return instance;
}

uint16_t ServicePortCache::GetServicePort(const QN::UniString& host, uint16_t modelPort, const QN::UniString& user,
                                          const QN::UniString& password, int32_t serviceType, bool askServer) {
  auto key = std::make_tuple(IO::Socket::GetHostNameKey(host), modelPort, serviceType);
  // The lookup is finished before the server is asked, so two threads missing the same key may
  // both ask; the later write then replaces the earlier one.
  uint16_t cached = ServerSim::World::Current()->Read([&](const ServerSim::State& state) -> uint16_t {
    auto found = state.machine.servicePorts.find(key);
    return found != state.machine.servicePorts.end() ? found->second : 0;
  });
  if (cached != 0 || !askServer) return cached;
  return AskServer(host, modelPort, user, password, serviceType);
}

uint16_t ServicePortCache::GetServicePortRefreshCacheIfUnsucceded(const QN::UniString& host, uint16_t modelPort,
                                                                  const QN::UniString& user,
                                                                  const QN::UniString& password, int32_t serviceType) {
  return GetServicePort(host, modelPort, user, password, serviceType, /*askServer=*/true);
}

uint16_t ServicePortCache::AskServer(const QN::UniString& host, uint16_t modelPort, const QN::UniString& user,
                                     const QN::UniString& password, int32_t serviceType) {
  QN::HashTable<QN::UniString, uint16_t> ports;
  try {
    Orvane::Client::OrvaneClient::GetServicePortList(host, modelPort, user, password, ports);
  } catch (const QN::InterruptedException&) {
    throw;  // no answer: the cancelled thread goes on ending
  } catch (const QN::QNException&) {
    // A failed request looks to the caller like a service without a port. Nothing is stored, so
    // the next call asks again.
    return 0;
  }
  uint16_t port = 0;
  ports.Get(QN::UniString(ServiceName(serviceType)), &port);
  if (port != 0) {
    ServerSim::World::Current()->Write([&](ServerSim::State& state) {
      // The key must be built just as in GetServicePort, host name key included, or the stored
      // port would not be found.
      state.machine.servicePorts[std::make_tuple(IO::Socket::GetHostNameKey(host), modelPort, serviceType)] = port;
    });
  }
  return port;
}

}  // namespace OVCB
