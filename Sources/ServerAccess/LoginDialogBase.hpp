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
#include <VX/UserControlObserver.hpp>
#include <WB/PopupMenu.hpp>

#include "ServerAccess/UserPopupManager.hpp"
#include "ServerAccess/UserPopupManagerObserver.hpp"

namespace Orvane::Server::ManagementTool::GUI {

struct LoginEdits;

// What the dialogs that ask for a login on one given server share, the identify dialog and the failed-login
// dialog: OK and Cancel, the user name and password edits, the pop-up of the users remembered in the client
// settings (read when the dialog is built), the separator, "More Options", and the line above the edits that
// widens with the dialog (the server's name or the failure message). Their layouts number these items
// differently, so each dialog gives its own numbers.
//
// Typing in either edit or choosing a user in the pop-up sets the login, shows it in both edits, checks the
// user in the pop-up and fills "More Options" for the user anew. An accepted close takes both edits' texts and
// closes when CheckLogin agrees. The dialog grows in width only: OK, Cancel and the user pop-up keep to the
// right edge; the line, the edits, the separator and "More Options" widen.
//
// Thread rules: user-interface thread only.
class LoginDialogBase : public VX::ModalDialog,
                        public VX::PanelObserver,
                        public VX::ButtonItemObserver,
                        public VX::TextEditObserver,
                        public VX::UserControlObserver,
                        public UserPopupManagerObserver {
 public:
  // The layout's numbers of the shared items.
  struct Items {
    short okButton;
    short cancelButton;
    short wideLine;
    short userNameEdit;
    short userPopup;
    short passwordEdit;
    short separator;
    short moreOptionsMenu;
  };

  ~LoginDialogBase() override;

  QN::UniString GetUserName() const { return userName_; }

 protected:
  // Shows `userName` in its edit; "More Options" offers to create an account on the server of `host` and `port`
  // only with `allowCreate`; a created account's login then fills the edits.
  LoginDialogBase(VX::ResourceId dialogId, const Items& items, const QN::UniString& host, short port,
                  const QN::UniString& userName, bool allowCreate);

  // Whether the login just taken from the edits may close the dialog; false keeps it open. Any login may.
  virtual bool CheckLogin() { return true; }

  const QN::UniString& Host() const { return host_; }
  const QN::UniString& Password() const { return password_; }
  // Sets the login without showing it.
  void SetLogin(const QN::UniString& userName, const QN::UniString& password);
  // Sets the user name and shows it, as a choice in the user pop-up does.
  void ShowUserName(const QN::UniString& userName);
  // The user name can no longer change: its edit and the user pop-up are disabled.
  void FixUserName();
  // The focus goes where the user types first: the user name edit while there is no user name, else the
  // password edit.
  void FocusFirstFieldToType();
  VX::LeftText& WideLine() { return wideLine_; }
  const VX::LeftText& WideLine() const { return wideLine_; }

 private:
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) final;
  void PanelResized(const VX::PanelResizeEvent& event) final;
  void ButtonClicked(const VX::ButtonClickEvent& event) final;
  void TextEditChanged(const VX::TextEditChangeEvent& event) final;
  void UserControlChanged(const VX::UserControlChangeEvent& event) final;
  void _SelectionChanged(int marker, UserPopupManager& manager) final;

  void HandleUserChanged();
  LoginEdits Edits();

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::LeftText wideLine_;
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
  bool allowCreate_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
