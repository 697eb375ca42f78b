#pragma once

#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::GUI {

class OrvaneInfo;

// Which password may go to a server in a background login nobody typed: the one remembered for the server
// or else the user's default one, for servers the user entered by hand, picked or a caller supplied; or only
// a password remembered for that very server, for servers merely found on the network, which nobody vouched
// for (an unverified peer must not collect the default password).
enum class PasswordSource { RememberedOrDefault, RememberedForServerOnly };

// The password the settings allow to send to `host` for `user` under `source`; empty when none may go (the
// caller then only connects or lists anonymously). Server entries match by short name (see
// OrvaneInfo::GetUserPassword). A failed look-up sends nothing.
//
// Thread rules: one thread at a time. The settings are used by the calling thread only.
QN::UniString PasswordForServer(const OrvaneInfo& settings, const QN::UniString& user, const QN::UniString& host,
                                PasswordSource source);

}  // namespace Orvane::Server::ManagementTool::GUI
