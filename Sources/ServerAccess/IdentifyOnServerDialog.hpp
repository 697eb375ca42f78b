#pragma once

#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PasswordEdit.hpp>
#include <VX/Separator.hpp>
#include <VX/StaticTextObserver.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>
#include <WB/PopupMenu.hpp>

#include "ManagementCore/UserGroupType.hpp"
#include "ServerAccess/UserPopupManager.hpp"
#include "ServerAccess/UserPopupManagerObserver.hpp"

namespace Orvane::Server::ManagementTool::GUI {

struct LoginEdits;

// The identify dialog "Identify yourself": asks for a login on one given server and checks it before it
// closes. A login outside the required group keeps the dialog open (alert 32027); any other refused login
// asks again through the failed-login dialog, and cancelling that one closes this dialog as not logged in.
//
// Thread rules: user-interface thread only.
class IdentifyOnServerDialog : public VX::ModalDialog,
                               public VX::PanelObserver,
                               public VX::ButtonItemObserver,
                               public VX::TextEditObserver,
                               public UserPopupManagerObserver,
                               public VX::StaticTextObserver {
 public:
  IdentifyOnServerDialog(const QN::UniString& host, short port, const QN::UniString& userName,
                         Core::UserGroupType::Value requiredGroup, bool skipVersionCheck);
  ~IdentifyOnServerDialog() override;

  // True only when the dialog closed with OK and the login was accepted.
  bool Invoke();
  QN::UniString GetUserName() const { return userName_; }
  QN::UniString GetUserPassword() const { return password_; }

 private:
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  // The server's name shows the host as its tooltip when it does not fit.
  void ItemToolTipRequested(const VX::ItemHelpEvent& event, QN::UniString* toolTip) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;
  void _SelectionChanged(int marker, UserPopupManager& manager) override;

  void HandleUserChanged();
  LoginEdits Edits();
  // Checks the login, asking again while it is refused; false keeps the dialog open.
  bool CheckLogin();

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::LeftText heading_;
  VX::LeftText serverText_;
  VX::TextEdit userNameEdit_;
  WB::PopupMenu userPopup_;
  VX::PasswordEdit passwordEdit_;
  VX::Separator separator_;
  WB::PopupMenu moreOptions_;
  UserPopupManager userPopupManager_;
  QN::UniString host_;
  short port_;
  QN::UniString userName_;
  QN::UniString password_;
  bool skipVersionCheck_;
  bool failed_ = false;
  Core::UserGroupType::Value requiredGroup_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
