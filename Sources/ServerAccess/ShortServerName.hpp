#pragma once

#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::Core {

// The short form of a server name, by which remembered passwords and the pop-ups' texts name a server: an
// IPv4 address is kept whole, also in its absolute form with a trailing dot ("10.0.0.5." is the address
// 10.0.0.5, IO::Socket::GetHostNameKey); any other name is cut before its first "." ("srv.lan" is "srv").
// Pure functions; thread-safe.
QN::UniString GetShortServerName(const QN::UniString& serverName);

// Whether two server names name one server: their short forms are one host name as the name system compares
// names (IO::Socket::IsSameHostName: ASCII letters without regard to case, every other character exactly).
bool ServerNamesMatch(const QN::UniString& left, const QN::UniString& right);

}  // namespace Orvane::Server::ManagementTool::Core
