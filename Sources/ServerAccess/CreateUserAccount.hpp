#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// Creating a user account on a server from a login dialog's "More Options".
//
// Thread rules: user-interface thread only.

// Asks for a Server Administrator login on host and port, lets the administrator fill the user settings of a
// new account (enabled, with the server's least-used colour) and inserts it. Only when the server then holds
// the new record under its login (a login that existed already is no new account) the server's
// authenticator is told and the new login name and password go to the outputs that are not null. An
// abandoned login, a cancelled dialog, a refused insert and any failure leave the outputs unchanged.
void CreateUserAccountOnServer(const QN::UniString& host, uint16_t port, QN::UniString* user, QN::UniString* password);

// Tells the authenticator of the server at host and port (object "TheAuthenticator") of the new login,
// connecting as that login. Every failure is swallowed.
void NotifyAuthenticatorOfNewUser(const QN::UniString& host, uint16_t port, const QN::UniString& login,
                                  const QN::UniString& password);

}  // namespace Orvane::Server::ManagementTool::GUI
