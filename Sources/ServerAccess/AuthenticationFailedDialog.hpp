#pragma once

#include <QN/UniString.hpp>

#include "ServerAccess/LoginDialogBase.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The failed-login dialog "Authentication Failed": says that a login on `host` was refused and asks for the
// user name and password again. With a fixed user only the password can change. The remembered users are
// offered in a user pop-up read from the client settings when the dialog is built.
//
// The message: with an empty message user, the dialog's own text, or `messageTemplate` when one is given,
// with every "[]" replaced by the server's name (the host when it has none); otherwise "Invalid user name or
// password for <message user> on <host>".
//
// The items and handling it shares with the identify dialog are LoginDialogBase's.
//
// Thread rules: user-interface thread only.
class AuthenticationFailedDialog : public LoginDialogBase {
 public:
  static constexpr VX::ResourceId kDialogId = 32433;
  enum Item : short {
    kOkButton = 1,
    kCancelButton = 2,
    kMessageText = 4,
    kUserNameEdit = 7,
    kPasswordEdit = 9,
    kUserPopup = 10,
    kSeparator = 11,
    kMoreOptionsMenu = 12,
  };

  // `port` is the refused login's; "More Options" creates accounts on that server.
  AuthenticationFailedDialog(const QN::UniString& host, const QN::UniString& messageUser,
                             const QN::UniString& fixedUser, short port, const QN::UniString& messageTemplate);

  QN::UniString GetUserPasswd() const { return Password(); }
  // Shows `userName` (an empty name changes nothing).
  void SetUserName(const QN::UniString& userName);

 private:
  QN::UniString MessageText(const QN::UniString& messageUser, const QN::UniString& messageTemplate) const;
};

}  // namespace Orvane::Server::ManagementTool::GUI
