#include "ServerAccess/ChooseServerDialog.hpp"

#include <VX/Events.hpp>

#include "Base/UIUtilities.hpp"
#include "ServerAccess/AddMoreServersDialog.hpp"
#include "ServerAccess/LoginEdits.hpp"
#include "ServerAccess/MoreOptionsMenu.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr VX::ResourceId kDialogId = 32432;
constexpr short kAccept = 1;
constexpr short kCancel = 2;

}  // namespace

ChooseServerDialog::ChooseServerDialog(const ServerFilter* filter)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, 1),
      cancelButton_(*this, 2),
      serverPopup_(*this, 4),
      upperSeparator_(*this, 5),
      userNameEdit_(*this, 8),
      passwordEdit_(*this, 10),
      lowerSeparator_(*this, 11),
      moreOptions_(*this, 12),
      filter_(filter != nullptr ? *filter : ServerFilter()),
      serverPopupManager_(serverPopup_, &filter_) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
  userNameEdit_.Attach(*this);
  passwordEdit_.Attach(*this);
  serverPopupManager_.Attach(*this);
  okButton_.Disable();
  userNameEdit_.Disable();
  passwordEdit_.Disable();
  moreOptions_.Disable();
  FillMoreOptionsMenu(moreOptions_, QN::UniString(), QN::UniString(), /*allowCreate=*/true);
}

ChooseServerDialog::~ChooseServerDialog() {
  serverPopupManager_.Detach(*this);
  Detach(static_cast<VX::PanelObserver&>(*this));
}

QN::UniString ChooseServerDialog::GetServerHostName() const {
  return serverPopupManager_.IsSpecificServerSelected() ? serverPopupManager_.GetSelectedHostName() : QN::UniString();
}

short ChooseServerDialog::GetServerPort() const { return serverPopupManager_.GetSelectedServerPort(); }

void ChooseServerDialog::PanelOpened(const VX::PanelOpenEvent&) { SetControlState(); }

void ChooseServerDialog::PanelResized(const VX::PanelResizeEvent& event) {
  const int dx = event.GetHorizontalChange();
  BeginMoveResizeItems();
  okButton_.Move(dx, 0);
  cancelButton_.Move(dx, 0);
  serverPopup_.Resize(dx, 0);
  upperSeparator_.Resize(dx, 0);
  userNameEdit_.Resize(dx, 0);
  passwordEdit_.Resize(dx, 0);
  lowerSeparator_.Resize(dx, 0);
  moreOptions_.Resize(dx, 0);
  EndMoveResizeItems();
}

void ChooseServerDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &okButton_) PostCloseRequest(kAccept);
  if (event.GetSource() == &cancelButton_) PostCloseRequest(kCancel);
}

void ChooseServerDialog::TextEditChanged(const VX::TextEditChangeEvent& event) {
  Edits().CopyChange(event);
  HandleUserChanged();
}

void ChooseServerDialog::_SelectionChanged(int, ServerPopupManager& manager) {
  SetControlState();
  if (manager.IsSpecificServerSelected() || manager.IsAllServersSelected()) {
    FillMoreOptionsMenu(moreOptions_, manager.GetSelectedHostName(), userName_, /*allowCreate=*/true);
  }
}

void ChooseServerDialog::ServerListIsComplete(ServerPopupManager& manager) {
  QN::Array<ServerPopupManager::ServerData> servers;
  manager.GetServerList(servers);
  if (!servers.IsEmpty()) return;
  AddMoreServersDialog add(AddMoreServersDialog::LocalStart::NotOffered, AddMoreServersDialog::NoServerFound, nullptr);
  if (!add.Invoke()) {
    PostCloseRequest(kCancel);
    return;
  }
  // Selecting tells no observer and finds only listed servers: the server goes on the list, and the dialog
  // follows the new choice itself.
  add.RegisterEnteredByHand();
  manager.RefreshListAndSelectServer(add.GetHostName(), add.GetPort());
  _SelectionChanged(0, manager);
}

void ChooseServerDialog::SetControlState() {
  const bool serverChosen = serverPopupManager_.IsSpecificServerSelected();
  for (VX::Item* item : {static_cast<VX::Item*>(&okButton_), static_cast<VX::Item*>(&userNameEdit_),
                         static_cast<VX::Item*>(&passwordEdit_), static_cast<VX::Item*>(&moreOptions_)}) {
    serverChosen ? item->Enable() : item->Disable();
  }
}

void ChooseServerDialog::HandleUserChanged() {
  Edits().Show();
  FillMoreOptionsMenu(moreOptions_, serverPopupManager_.GetSelectedHostName(), userName_, /*allowCreate=*/true);
}

LoginEdits ChooseServerDialog::Edits() { return LoginEdits{userNameEdit_, passwordEdit_, userName_, password_}; }

}  // namespace Orvane::Server::ManagementTool::GUI
