#pragma once

#include <Communication/ConnectionTest.hpp>

namespace OVC {

// The earlier build tests connections with the communication library's engine; shared code (the network test
// list, the diagnostics) names it as the later build names its own.
//
// Thread rules: user-interface thread only. Every call and every callback is on the user-interface thread.
using ConnectionTest = Communication::ConnectionTest;

}  // namespace OVC
