#include "ServerAccess/PasswordForServer.hpp"

#include "ServerAccess/OrvaneInfo.hpp"

namespace Orvane::Server::ManagementTool::GUI {

QN::UniString PasswordForServer(const OrvaneInfo& settings, const QN::UniString& user, const QN::UniString& host,
                                PasswordSource source) {
  try {
    if (source == PasswordSource::RememberedForServerOnly && !settings.IsUserInServerList(user, host)) {
      return QN::UniString();
    }
    return settings.GetUserPassword(user, host);
  } catch (...) {  // NOLINT: a failed look-up sends no password
    return QN::UniString();
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
