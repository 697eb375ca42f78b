#pragma once

#include <Communication/ServerShortcutData.hpp>

#include "ServerAccess/NetworkInfo.hpp"

namespace OVC {

// The earlier build reads and writes server link files with the communication library's class; shared code
// names it as the later build names its own.
//
// Thread rules: one thread at a time (a value type).
using ServerShortcutData = Communication::ServerShortcutData;

}  // namespace OVC
