/*
 * Gives the client's version from the simulated machine's state and the server's by asking through
 * a short-lived OrvaneClient, both as text such as "12.3" for major 12 and minor 3.
 */
#include <OVCB/Versions.hpp>

#include <OVCB/OrvaneClient.hpp>
#include <QN/Exceptions.hpp>
#include <ServerSim/World.hpp>

namespace OVCB {

QN::UniString GetClientVersionString() {
  return ServerSim::World::Current()->Read([](const ServerSim::State& state) {
    return QN::UniString::Printf("%u.%u", state.machine.clientMajor, state.machine.clientMinor);
  });
}

QN::UniString GetServerVersionString(const QN::UniString& host, uint16_t port) {
  try {
    // Made inside the try, so a QNException from the constructor also ends in the empty text.
    OrvaneClient client(host, port, true);
    Orvane::Protocol::ProductVersion version = client.GetServerVersion();
    return QN::UniString::Printf("%u.%u", version.major, version.minor);
  } catch (const QN::QNException&) {
    return QN::UniString();
  }
}

}  // namespace OVCB
