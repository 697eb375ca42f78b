#pragma once

#include <Communication/ConnectionTestEngine.hpp>

namespace Communication {

// The communication library's connection test: the step-by-step test of the network path from this computer
// to a collaboration server, as ConnectionTestEngine describes it. The server's service ports come from the
// simulated world, as OVUtility's answers do: the server answering at the address and model port, the
// operations "Connect" and "GetServicePortList" admitted by the world (a failure injected on either fails the
// server's case with the model port). Derive from it and implement the five callbacks.
//
// Thread rules: user-interface thread only. Every call and every callback is on the user-interface thread.
class ConnectionTest : public ConnectionTestEngine {
 public:
  ConnectionTest();
};

}  // namespace Communication
