/*
 * Runs the login dialog in which the server is chosen along with the user. The server pop-up's
 * manager reports selections and the end of its search; a selection decides which items are
 * enabled and refills "More Options". Typed text and the login of an account created through the
 * menu both land in userName_ and password_, and HandleUserChanged then brings the edits and the
 * menu in line with them. Nothing here verifies the login, so after OK the caller reads host,
 * port, name and password.
 */
#include "ServerAccess/ChooseServerDialog.hpp"

#include <VX/Events.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "ServerAccess/AddMoreServersDialog.hpp"
#include "ServerAccess/LoginEdits.hpp"
#include "ServerAccess/MoreOptionsMenu.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The filter is copied, so the caller's object need not outlive the constructor. The pop-up
// manager gets the address of that copy, which is why filter_ has to stay declared before
// serverPopupManager_: members are built in declaration order and destroyed in reverse.
ChooseServerDialog::ChooseServerDialog(const ServerFilter* filter)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      cancelButton_(*this, kCancelButton),
      serverPopup_(*this, kServerPopup),
      upperSeparator_(*this, kUpperSeparator),
      userNameEdit_(*this, kUserNameEdit),
      passwordEdit_(*this, kPasswordEdit),
      lowerSeparator_(*this, kLowerSeparator),
      moreOptions_(*this, kMoreOptionsMenu),
      filter_(filter != nullptr ? *filter : ServerFilter()),
      serverPopupManager_(serverPopup_, &filter_) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
  userNameEdit_.Attach(*this);
  passwordEdit_.Attach(*this);
  moreOptions_.Attach(*this);
  serverPopupManager_.Attach(*this);
  // No server is chosen yet, so the items that need one start disabled; PanelOpened works the
  // state out again from the pop-up.
  okButton_.Disable();
  userNameEdit_.Disable();
  passwordEdit_.Disable();
  moreOptions_.Disable();
  FillMoreOptionsMenu(moreOptions_, QN::UniString(), QN::UniString(), /*allowCreate=*/true);
}

ChooseServerDialog::~ChooseServerDialog() {
  // Detaching happens in the destructor's body, while the manager and the items are still alive.
  serverPopupManager_.Detach(*this);
  Detach(static_cast<VX::PanelObserver&>(*this));
}

QN::UniString ChooseServerDialog::GetServerHostName() const {
  return serverPopupManager_.IsSpecificServerSelected() ? serverPopupManager_.GetSelectedHostName() : QN::UniString();
}

short ChooseServerDialog::GetServerPort() const { return serverPopupManager_.GetSelectedServerPort(); }

void ChooseServerDialog::PanelOpened(const VX::PanelOpenEvent&) { SetControlState(); }

void ChooseServerDialog::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{okButton_, Follow::MoveX},
                         {cancelButton_, Follow::MoveX},
                         {serverPopup_, Follow::GrowX},
                         {upperSeparator_, Follow::GrowX},
                         {userNameEdit_, Follow::GrowX},
                         {passwordEdit_, Follow::GrowX},
                         {lowerSeparator_, Follow::GrowX},
                         {moreOptions_, Follow::GrowX}});
}

void ChooseServerDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_);
}

void ChooseServerDialog::TextEditChanged(const VX::TextEditChangeEvent& event) {
  Edits().CopyChange(event);
  HandleUserChanged();
}

void ChooseServerDialog::UserControlChanged(const VX::UserControlChangeEvent& event) {
  // A true result means that userName_ and password_ now hold a new login, which still has to be
  // shown.
  if (ActOnMoreOptionsChoice(event, moreOptions_, serverPopupManager_.GetSelectedHostName(), GetServerPort(), userName_,
                             password_)) {
    HandleUserChanged();
  }
}

void ChooseServerDialog::_SelectionChanged(int, ServerPopupManager& manager) {
  SetControlState();
  // With any other kind of selection the menu keeps its former content.
  if (manager.IsSpecificServerSelected() || manager.IsAllServersSelected()) {
    FillMoreOptionsMenu(moreOptions_, manager.GetSelectedHostName(), userName_, /*allowCreate=*/true);
  }
}

void ChooseServerDialog::ServerListIsComplete(ServerPopupManager& manager) {
  QN::Array<ServerPopupManager::ServerData> servers;
  manager.GetServerList(servers);
  // One listed server is enough to leave the choice to the user.
  if (!servers.IsEmpty()) return;
  AddMoreServersDialog add(AddMoreServersDialog::LocalStart::NotOffered, AddMoreServersDialog::NoServerFound, nullptr);
  if (!add.Invoke()) {
    // Returning right after the request keeps a cancelled add-server dialog from registering or
    // selecting anything.
    PostCloseRequest(VX::kCancel);
    return;
  }
  // Selecting tells no observer and finds only listed servers: the server goes on the list, and the dialog
  // follows the new choice itself.
  add.RegisterEnteredByHand();
  manager.RefreshListAndSelectServer(add.GetHostName(), add.GetPort());
  // The handler ignores its first argument, so the 0 carries no meaning.
  _SelectionChanged(0, manager);
}

void ChooseServerDialog::SetControlState() {
  // "All servers" does not count here: with it OK stays disabled. Cancel and the server pop-up are
  // left out of the loop, so the user can still leave or choose again.
  const bool serverChosen = serverPopupManager_.IsSpecificServerSelected();
  for (VX::Item* item : {static_cast<VX::Item*>(&okButton_), static_cast<VX::Item*>(&userNameEdit_),
                         static_cast<VX::Item*>(&passwordEdit_), static_cast<VX::Item*>(&moreOptions_)}) {
    serverChosen ? item->Enable() : item->Disable();
  }
}

// Call this after userName_ and password_ have been set, because both the edits and the menu are
// filled from them.
void ChooseServerDialog::HandleUserChanged() {
  Edits().Show();
  FillMoreOptionsMenu(moreOptions_, serverPopupManager_.GetSelectedHostName(), userName_, /*allowCreate=*/true);
}

LoginEdits ChooseServerDialog::Edits() { return LoginEdits{userNameEdit_, passwordEdit_, userName_, password_}; }

}  // namespace Orvane::Server::ManagementTool::GUI
