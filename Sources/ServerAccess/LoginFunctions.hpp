#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

#include "ManagementCore/UserGroupType.hpp"

namespace Orvane::Server::ManagementTool::GUI {

class ServerFilter;

// The library's login entry points. Each runs modally: it opens the login dialogs and waits for the login
// check behind the waiting dialog. A filter whose required version is 0 skips the server's version check; a
// null filter keeps it.
//
// Thread rules: user-interface thread only.

// Makes sure a user is remembered. True at once, showing nothing and leaving the arguments untouched, when
// the client settings remember any user: that is no proof of a login. Otherwise runs
// AuthenticateByDifferentUser and, on success, remembers the login as the last user and server and saves
// the settings file. False when the user gave up (arguments cleared: empty texts, port 0).
bool Authenticate(QN::UniString& host, short& port, QN::UniString& user, QN::UniString& password,
                  const ServerFilter* filter, Core::UserGroupType::Value requiredGroup);

// Runs the login dialog until a login on the chosen server succeeds (true, the arguments hold it) or the
// user gives up or the server refuses this client's version (false, arguments cleared). A wrong login offers
// a retry on the same server; a login outside the required group starts over with an empty login dialog.
// Stores nothing.
bool AuthenticateByDifferentUser(QN::UniString& host, short& port, QN::UniString& user, QN::UniString& password,
                                 const ServerFilter* filter, Core::UserGroupType::Value requiredGroup);

// What a login check found out, for the callers that need more than the result.
struct LoginOutcome {
  bool* compatible = nullptr;       // false only when the server refused this client's version
  bool* authenticated = nullptr;    // the user name and password were accepted
  bool* inGroup = nullptr;          // the user belongs to the required group
  bool* cancelledByUser = nullptr;  // the user gave the wait up before the server answered
};

enum class LoginResult {
  Login,       // true when the login was accepted and is in the required group
  Connection,  // true when the server could be reached, logged in or not
};

// Runs one login check behind the waiting dialog; the outcome's set pointers receive its flags.
bool AuthenticateOnServer(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                          const QN::UniString& password, Core::UserGroupType::Value requiredGroup, LoginResult result,
                          const LoginOutcome& outcome, bool skipVersionCheck);

// Tells the user that the server at host and port does not fit this client (alert 32021 with the server's
// version text, then the client's).
void ShowIncompatibleServer(const QN::UniString& host, uint16_t port);

}  // namespace Orvane::Server::ManagementTool::GUI
