#pragma once

#include <Communication/NetworkInfo.hpp>

namespace OVC {

// One IPv4 network of a server or of this computer. Both builds share the communication library's value type,
// so that link files and the connection test hold the same networks whichever class reads them.
//
// Thread rules: one thread at a time (a value type). GetNetworkInfos: any thread.
using NetworkInfo = Communication::NetworkInfo;

}  // namespace OVC
