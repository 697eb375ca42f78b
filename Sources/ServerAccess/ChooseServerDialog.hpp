#pragma once

#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PasswordEdit.hpp>
#include <VX/PopUp.hpp>
#include <VX/Separator.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>
#include <VX/UserControlObserver.hpp>
#include <WB/PopupMenu.hpp>

#include "ServerAccess/ServerFilter.hpp"
#include "ServerAccess/ServerPopupManager.hpp"
#include "ServerAccess/ServerPopupManagerObserver.hpp"

namespace Orvane::Server::ManagementTool::GUI {

struct LoginEdits;

// The login dialog "Login": the user chooses a server in the server pop-up and types a user name and a
// password. OK, both edits and "More Options" are enabled exactly while a single server is chosen. OK closes
// without any check: the caller reads the login through the getters and checks it. When the network search
// ends without any server, the add-server dialog "No Server Found" asks for one: the server it finds is
// registered as entered by hand and chosen; cancelling it cancels the login dialog.
//
// Thread rules: user-interface thread only.
class ChooseServerDialog : public VX::ModalDialog,
                           public VX::PanelObserver,
                           public VX::ButtonItemObserver,
                           public VX::TextEditObserver,
                           public VX::UserControlObserver,
                           public ServerPopupManagerObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32432;
  enum Item : short {
    kOkButton = 1,
    kCancelButton = 2,
    kServerPopup = 4,
    kUpperSeparator = 5,
    kUserNameEdit = 8,
    kPasswordEdit = 10,
    kLowerSeparator = 11,
    kMoreOptionsMenu = 12,
  };

  // A null filter is the default one.
  explicit ChooseServerDialog(const ServerFilter* filter);
  ~ChooseServerDialog() override;

  // The chosen server's host; empty unless a single server is chosen.
  QN::UniString GetServerHostName() const;
  // The chosen server's port; 0 unless a single server is chosen.
  short GetServerPort() const;
  QN::UniString GetExistingUserName() const { return userName_; }
  QN::UniString GetExistingUserPasswd() const { return password_; }

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;
  // "More Options": a created account's login fills the edits.
  void UserControlChanged(const VX::UserControlChangeEvent& event) override;
  void _SelectionChanged(int marker, ServerPopupManager& manager) override;
  // A search that found no server at all asks for one in the add-server dialog; giving it up cancels the login.
  void ServerListIsComplete(ServerPopupManager& manager) override;

  void SetControlState();
  void HandleUserChanged();
  LoginEdits Edits();

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::PopUp serverPopup_;
  VX::Separator upperSeparator_;
  VX::TextEdit userNameEdit_;
  VX::PasswordEdit passwordEdit_;
  VX::Separator lowerSeparator_;
  WB::PopupMenu moreOptions_;
  ServerFilter filter_;
  ServerPopupManager serverPopupManager_;
  QN::UniString userName_;
  QN::UniString password_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
