/*
 * Supplies the engine with a query that reads a module's service ports from the simulated world.
 * The engine calls it on its worker thread, where an exception it throws becomes a failed server
 * case naming the model port.
 */
#include <Communication/ConnectionTest.hpp>

#include <Communication/CommunicationException.hpp>
#include <ServerSim/World.hpp>

namespace Communication {
namespace {

// The services of the module answering at the model port (the server's first module for a port outside its
// modules, as the protocol client takes it).
void AskServicePorts(const QN::UniString& host, uint16_t modelPort, QN::HashTable<QN::UniString, uint16_t>& ports) {
  auto world = ServerSim::World::Current();
  auto endpoint = world->Resolve(host, modelPort);
  QN::UniString server = endpoint ? endpoint->server : QN::UniString();
  for (const char* operation : {"Connect", "GetServicePortList"}) {
    // Any failure counts here, a refusal too, and the calls are put to the world even when the
    // address resolved to no server.
    if (world->Admit(server, operation, {host, QN::UniString::Printf("%u", unsigned{modelPort})}).Proceed()) {
      QN_THROW(CommunicationException, "The server does not answer.");
    }
  }
  bool answered = world->Read([&](const ServerSim::State& state) {
    const ServerSim::Server* found = endpoint ? state.FindServer(endpoint->server) : nullptr;
    if (found == nullptr || found->modules.empty()) return false;
    // With three modules, index 1 is kept, while 3 or -1 falls back to 0; the check for an empty
    // list above makes 0 valid.
    size_t index = endpoint->moduleIndex >= 0 && static_cast<size_t>(endpoint->moduleIndex) < found->modules.size()
                       ? static_cast<size_t>(endpoint->moduleIndex)
                       : 0;
    for (const ServerSim::Service& service : found->modules[index].services) ports.Put(service.name, service.port);
    return true;
  });
  if (!answered) QN_THROW(CommunicationException, "The server cannot be reached.");
}

}  // namespace

ConnectionTest::ConnectionTest() : ConnectionTestEngine(AskServicePorts) {}

}  // namespace Communication
