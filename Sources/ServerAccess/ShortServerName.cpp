#include "ServerAccess/ShortServerName.hpp"

#include <arpa/inet.h>

#include <string>

namespace Orvane::Server::ManagementTool::Core {

namespace {

bool IsIPv4Address(const QN::UniString& text) {
  in_addr address{};
  return inet_pton(AF_INET, text.ToUtf8().c_str(), &address) == 1;
}

}  // namespace

QN::UniString GetShortServerName(const QN::UniString& serverName) {
  if (IsIPv4Address(serverName)) return serverName;
  size_t dot = serverName.FindFirst(u'.');
  return dot == QN::UniString::npos ? serverName : serverName.GetSubstring(0, dot);
}

bool ServerNamesMatch(const QN::UniString& left, const QN::UniString& right) {
  return GetShortServerName(left).IsEqual(GetShortServerName(right), QN::CaseInsensitive);
}

}  // namespace Orvane::Server::ManagementTool::Core
