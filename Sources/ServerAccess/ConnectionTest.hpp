#pragma once

#include <Communication/ConnectionTestEngine.hpp>

namespace OVC {

// This library's connection test: the step-by-step test of the network path from this computer to a
// collaboration server, as Communication::ConnectionTestEngine describes it (test cases, the order of the
// callbacks, stopping), asking the server for its service ports through the protocol client. Derive from it
// and implement the five callbacks.
//
// Thread rules: user-interface thread only. Every call and every callback is on the user-interface thread.
class ConnectionTest : public Communication::ConnectionTestEngine {
 public:
  ConnectionTest();
};

}  // namespace OVC
