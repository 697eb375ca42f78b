#pragma once

#include <cstdint>

#include <IO/Location.hpp>

namespace Orvane::Server::ManagementTool::Core {

// The Velmo Server installed on this computer, as its registration in the machine-wide preferences
// (registry key "SOFTWARE\Brassvane\Velmo Server") and its configuration file tell. Version numbers here are
// the configurator's (major * 100 + minor * 10, 17.2 is 1720).
//
// Both functions report every registry and configuration problem by their result and keep nothing between
// calls. Thread-safe; they block on the configuration file's lock (at most 10 s).

// The model-service port of the installed server of `version` ("OrvaneServer.Services.ModelService.port" of
// its "Config/OrvaneServer.config.xml"); a version below 1300 means the registered "Master Module Version".
// 0 when it cannot be found or is not a port number.
int16_t GetLocalServerModelPort(unsigned int version);

// How far the installed server is set up: 0 none registered or older than the running product, 1 not
// configured, 2 configured but not all of its monitor, management and messaging services are known to run,
// 3 configured and running. When `folder` is given and the installation folder is registered, it receives
// that folder.
int GetLocalServerState(IO::Location* folder = nullptr);

}  // namespace Orvane::Server::ManagementTool::Core
