#pragma once

#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::GUI {

class OrvaneInfo;

// Which password may go to a server in a background login nobody typed: the one remembered for the server
// or else the user's default one, for servers the user entered by hand, picked or a caller supplied; or only
// a password remembered for that very server, for servers merely found on the network or known only from
// the project caches, which nobody vouched for (an unverified peer must not collect the default password,
// nor the password of another server of the same short name).
enum class PasswordSource { RememberedOrDefault, RememberedForServerOnly };

// The password the settings allow to send to `host` for `user` under `source`; empty when none may go (the
// caller then only connects or lists anonymously). RememberedOrDefault: server entries match by short name
// (see OrvaneInfo::GetUserPassword), as where a person picks the server. RememberedForServerOnly: only an entry
// remembered for `host` itself, under the same whole host name (case aside) or a name of the same address
// (OVCB::ConnectionValidator::CheckAddressesEqual, without a new look-up of names); "srv1.attacker.example"
// gets nothing remembered for "srv1.corp.example". A failed look-up sends nothing.
//
// Thread rules: one thread at a time. The settings are used by the calling thread only.
QN::UniString PasswordForServer(const OrvaneInfo& settings, const QN::UniString& user, const QN::UniString& host,
                                PasswordSource source);

// Remembers `password`, given for `user` on `host`, for that server only: it becomes the user's default
// password (which any server the user enters by hand may receive) only when `host` is the settings' last
// server, and is then stored under the last server's name; otherwise it is stored under `host` and the default
// password stays. Servers are compared as OVCB::ConnectionValidator::CheckAddressesEqual does, names looked up.
// Nothing when the user, the password or the host is empty. A user the settings do not know yet still gets it
// as the default password too, as OrvaneInfo::AddUser gives every remembered user one. Nothing is saved.
//
// Thread rules: one thread at a time (as PasswordForServer). The look-up of names may block.
void RememberPasswordForServer(OrvaneInfo& settings, const QN::UniString& user, const QN::UniString& password,
                               const QN::UniString& host);

}  // namespace Orvane::Server::ManagementTool::GUI
