/*
 * Cuts host names to their first label and compares servers by the result.
 */
#include "ServerAccess/ShortServerName.hpp"

#include <IO/Socket/HostName.hpp>
#include <IO/Socket/InternetAddress.hpp>

namespace Orvane::Server::ManagementTool::Core {

QN::UniString GetShortServerName(const QN::UniString& serverName) {
  if (IO::Socket::InternetAddress::ParseHostAddress(IO::Socket::GetHostNameKey(serverName))) return serverName;
  size_t dot = serverName.FindFirst(u'.');
  return dot == QN::UniString::npos ? serverName : serverName.GetSubstring(0, dot);
}

bool ServerNamesMatch(const QN::UniString& left, const QN::UniString& right) {
  return IO::Socket::IsSameHostName(GetShortServerName(left), GetShortServerName(right));
}

}  // namespace Orvane::Server::ManagementTool::Core
