#pragma once

#include <cstdint>

#include <IO/Socket/HostName.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// One known server, as the server pop-up hands it to project discovery. The version is the server
// number major * 100 + minor (17.2 is 1702). Two records name one server when their hosts are one host name
// (IO::Socket::IsSameHostName) and their versions are equal; port, id and name are not compared.
//
// Thread rules: one thread at a time (a value type).
struct ServerData {
  QN::UniString host;
  uint16_t port = 0;
  uint32_t version = 0;
  QN::UniString serverId;
  QN::UniString serverName;

  bool operator==(const ServerData& other) const {
    return IO::Socket::IsSameHostName(host, other.host) && version == other.version;
  }
};

}  // namespace Orvane::Server::ManagementTool::GUI
