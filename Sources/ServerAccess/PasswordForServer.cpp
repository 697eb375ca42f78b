#include "ServerAccess/PasswordForServer.hpp"

#include <OVCB/ConnectionValidator.hpp>

#include "ServerAccess/OrvaneInfo.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

// The password remembered for `host` itself: under the same whole host name, without regard to case, or under
// a name of the same address. A server that only shares the short name ("srv1.rogue" for "srv1.corp.example")
// gets none. Names are not looked up anew, so that no caller waits on the network here.
QN::UniString PasswordRememberedFor(const OrvaneInfo& settings, const QN::UniString& user, const QN::UniString& host) {
  const OVCB::ConnectionValidator& validator = OVCB::ConnectionValidator::GetInstance();
  return settings.GetUserPasswordFor(user, [&](const QN::UniString& serverName) {
    return validator.CheckAddressesEqual(host, serverName, /*lookUp=*/false);
  });
}

}  // namespace

QN::UniString PasswordForServer(const OrvaneInfo& settings, const QN::UniString& user, const QN::UniString& host,
                                PasswordSource source) {
  try {
    if (source == PasswordSource::RememberedForServerOnly) return PasswordRememberedFor(settings, user, host);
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
