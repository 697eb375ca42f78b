#pragma once

#include <cstdint>
#include <functional>

#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// The administrator login a dialog asks for before it lets a user act on a server the user does not
// administer. Until the administrator dialog is in place this refuses every login; tests script the answer.
//
// Thread rules: user-interface thread only.

// Asks for an administrator login on host and port with the dialog of `dialogType` (1 or 2). True when one
// was given; then `user` and `password` (either may be null) receive it.
bool AuthenticateAdministratorWithDialog(const QN::UniString& host, uint16_t port, int32_t dialogType,
                                         QN::UniString* user, QN::UniString* password);

using AdministratorLoginScript = std::function<bool(const QN::UniString& host, uint16_t port, int32_t dialogType)>;
// Replaces the answer of AuthenticateAdministratorWithDialog; an empty script refuses again.
void SetAdministratorLoginScriptForTesting(AdministratorLoginScript script);

}  // namespace Orvane::Server::ManagementTool::GUI
