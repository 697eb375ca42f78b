#include "ServerAccess/PasswordForServer.hpp"

#include <OVCB/ConnectionValidator.hpp>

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

void RememberPasswordForServer(OrvaneInfo& settings, const QN::UniString& user, const QN::UniString& password,
                               const QN::UniString& host) {
  if (user.IsEmpty() || password.IsEmpty() || host.IsEmpty()) return;
  const QN::UniString lastServer = settings.GetLastServerName();
  if (!lastServer.IsEmpty() &&
      OVCB::ConnectionValidator::GetInstance().CheckAddressesEqual(host, lastServer, /*lookUp=*/true)) {
    settings.AddUser(user, password, lastServer);
    settings.SetUserDefaultPassword(user, password);
  } else {
    settings.AddUser(user, password, host);
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
