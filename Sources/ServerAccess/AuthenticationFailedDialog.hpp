#pragma once

#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PasswordEdit.hpp>
#include <VX/Separator.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>
#include <WB/PopupMenu.hpp>

#include "ServerAccess/UserPopupManager.hpp"
#include "ServerAccess/UserPopupManagerObserver.hpp"

namespace Orvane::Server::ManagementTool::GUI {

struct LoginEdits;

// The failed-login dialog "Authentication Failed": says that a login on `host` was refused and asks for the
// user name and password again. With a fixed user only the password can change. The remembered users are
// offered in a user pop-up read from the client settings when the dialog is built.
//
// The message: with an empty message user, the dialog's own text, or `messageTemplate` when one is given,
// with every "[]" replaced by the server's name (the host when it has none); otherwise "Invalid user name or
// password for <message user> on <host>".
//
// Thread rules: user-interface thread only.
class AuthenticationFailedDialog : public VX::ModalDialog,
                                   public VX::PanelObserver,
                                   public VX::ButtonItemObserver,
                                   public VX::TextEditObserver,
                                   public UserPopupManagerObserver {
 public:
  AuthenticationFailedDialog(const QN::UniString& host, const QN::UniString& messageUser,
                             const QN::UniString& fixedUser, short port, const QN::UniString& messageTemplate);
  ~AuthenticationFailedDialog() override;

  QN::UniString GetUserName() const { return userName_; }
  QN::UniString GetUserPasswd() const { return password_; }
  // Shows `userName` (an empty name changes nothing).
  void SetUserName(const QN::UniString& userName);

 private:
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;
  void _SelectionChanged(int marker, UserPopupManager& manager) override;

  void HandleUserChanged();
  LoginEdits Edits();
  QN::UniString MessageText(const QN::UniString& messageUser, const QN::UniString& messageTemplate) const;

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::LeftText message_;
  VX::TextEdit userNameEdit_;
  VX::PasswordEdit passwordEdit_;
  WB::PopupMenu userPopup_;
  VX::Separator separator_;
  WB::PopupMenu moreOptions_;
  UserPopupManager userPopupManager_;
  QN::UniString host_;
  short port_;
  QN::UniString userName_;
  QN::UniString password_;
  bool allowCreate_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
