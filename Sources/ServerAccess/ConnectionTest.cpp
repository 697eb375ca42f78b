#include "ServerAccess/ConnectionTest.hpp"

#include <Orvane/Client/OrvaneClient.hpp>

namespace OVC {
namespace {

// The protocol client on the model port, without a login.
void AskServicePorts(const QN::UniString& host, uint16_t modelPort, QN::HashTable<QN::UniString, uint16_t>& ports) {
  Orvane::Client::OrvaneClient client(host, modelPort, QN::UniString(), QN::UniString(), /*option=*/true);
  client.GetServicePortList(ports);
}

}  // namespace

ConnectionTest::ConnectionTest() : ConnectionTestEngine(AskServicePorts) {}

}  // namespace OVC
