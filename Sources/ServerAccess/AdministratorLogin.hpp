#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

#include "ServerAccess/AdminPasswordDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The administrator login a dialog asks for before it lets a user act on a server the user does not
// administer.
//
// Thread rules: user-interface thread only.

// Asks for an administrator login on host and port with the administrator dialog of `dialogType`, checks it
// on the server (the administrators group) and, after a refused one, offers "Try Again" with an empty
// dialog. True when a login passed; then `user` and `password` (either may be null) receive it. False when
// the user gave up, the outputs untouched.
bool AuthenticateAdministratorWithDialog(const QN::UniString& host, uint16_t port,
                                         AdminPasswordDialog::DialogType dialogType, QN::UniString* user,
                                         QN::UniString* password);

}  // namespace Orvane::Server::ManagementTool::GUI
