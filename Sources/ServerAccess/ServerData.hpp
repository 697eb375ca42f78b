#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// One known server, as the server pop-up hands it to project discovery. The version is the server
// number major * 100 + minor (17.2 is 1702). A value type.
struct ServerData {
  QN::UniString host;
  uint16_t port = 0;
  uint32_t version = 0;
  QN::UniString serverId;
  QN::UniString serverName;
};

}  // namespace Orvane::Server::ManagementTool::GUI
