/*
 * Runs a modal dialog whose server and user pop-ups work on one shared settings object and follow
 * each other through observer callbacks. A change reported by one manager is passed on to the
 * other where needed, and the OK button and title are then recomputed from the server manager's
 * state. The chosen pair is read out as a location, and the settings are written both at that
 * point and when the dialog is destroyed.
 */
#include "ServerAccess/SelectServerDialog.hpp"

#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>

#include "Base/DialogKit.hpp"
#include "Base/OrvaneURLScheme.hpp"
#include "Base/UIUtilities.hpp"
#include "ManagementCore/ServerQueries.hpp"

namespace OVC {

namespace Core = Orvane::Server::ManagementTool::Core;

namespace {

constexpr int16_t kTitles = 32190;
constexpr int16_t kTitleText = 1;

}  // namespace

SelectServerDialog::SelectServerDialog(const QN::UniString& userName, const QN::UniString& text,
                                       const ServerFilter* filter)
    : VX::ModalDialog(GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      cancelButton_(*this, kCancelButton),
      callerText_(*this, kCallerText),
      serverPopup_(*this, kServerPopup),
      userPopup_(*this, kUserPopup),
      settings_(QN::MakeCounted<Orvane::Server::ManagementTool::GUI::OrvaneInfo>()),
      filter_(filter != nullptr ? *filter : ServerFilter()),
      userPopupManager_(std::make_unique<UserPopupManager>(userPopup_, settings_, nullptr)) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
  callerText_.SetText(text);
  if (!userName.IsEmpty()) userPopupManager_->Rebuild(&userName);
  // The user manager must already be rebuilt, because its selected name seeds the server manager.
  // The filter is passed as a pointer to the member copy, which is declared before both managers
  // and so outlives them.
  serverPopupManager_ = std::make_unique<ServerPopupManager>(serverPopup_, settings_, /*allServersItem=*/false,
                                                             userPopupManager_->GetSelectedName(), &filter_,
                                                             /*startSearch=*/true, ServerPopupManager::AnyUser);
  // Attached once both managers exist, since the handlers below dereference both pointers.
  serverPopupManager_->Attach(*this);
  userPopupManager_->Attach(*this);
  RefreshButtonState();
  RefreshTitle();
}

SelectServerDialog::~SelectServerDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Detach(*this);
  cancelButton_.Detach(*this);
  serverPopupManager_->Detach(*this);
  userPopupManager_->Detach(*this);
  // The managers are still alive in the destructor body, so the chosen name can be read before the
  // members are destroyed.
  settings_->SetLastUserName(userPopupManager_->GetSelectedName());
  settings_->SaveOrvaneInfo();
}

IO::Location SelectServerDialog::GetSelectedId() const {
  const QN::UniString host = serverPopupManager_->GetSelectedHostName();
  const QN::UniString user = serverPopupManager_->GetUserName();
  IO::Location location;
  OVCB::SetServerName(location, host);
  // The port arrives as a signed short, so one above 32767 is negative; the cast restores it, for
  // example -15536 becomes 50000.
  location.SetPort(static_cast<uint16_t>(serverPopupManager_->GetSelectedServerPort()));
  location.SetScheme(GetOrvaneURLScheme());
  location.SetUserName(user);
  // Coded, as in every project location: its readers decode it.
  location.SetPassword(OVCB::CodePassword(settings_->GetUserPassword(user, host)));
  settings_->SaveOrvaneInfo();
  return location;
}

void SelectServerDialog::PanelResized(const VX::PanelResizeEvent& event) {
  ApplyResizeTable(*this, event,
                   {{okButton_, Follow::MoveX},
                    {cancelButton_, Follow::MoveX},
                    {userPopup_, Follow::MoveX},
                    {serverPopup_, Follow::GrowX}});
}

void SelectServerDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_);
}

void SelectServerDialog::_SelectionChanged(int, ServerPopupManager&) {
  RefreshButtonState();
  RefreshTitle();
}

void SelectServerDialog::UserChanged(ServerPopupManager&, const QN::UniString& userName, const QN::UniString&) {
  userPopupManager_->Rebuild(&userName);
  RefreshButtonState();
  RefreshTitle();
}

// Passes the new user to the server manager first, because its rebuild can lose the selection; the
// server is therefore tested afterwards. The administrator query runs only if the project manager
// query fails, and both use the password for the selected host. ResetSelection also notifies this
// dialog, while the final refresh covers the paths that leave the selection alone.
void SelectServerDialog::_SelectionChanged(int, UserPopupManager& manager) {
  const QN::UniString user = manager.GetSelectedName();
  serverPopupManager_->SetUserName(user);
  if (serverPopupManager_->IsSpecificServerSelected()) {
    const QN::UniString host = serverPopupManager_->GetSelectedHostName();
    const short port = serverPopupManager_->GetSelectedServerPort();
    const QN::UniString password = manager.GetSelectedUserPassword(host);
    const bool mayChoose = Core::IsUserInGroup(host, port, user, password, Core::UserGroupType::ProjectManagerGroup) ||
                           Core::IsUserInGroup(host, port, user, password, Core::UserGroupType::AdministratorGroup);
    if (!mayChoose) serverPopupManager_->ResetSelection();
  }
  RefreshButtonState();
  RefreshTitle();
}

void SelectServerDialog::ServerChanged(UserPopupManager&, const QN::UniString& host, short port) {
  // SelectServer tells no observer, so the button and title must be refreshed here.
  serverPopupManager_->SelectServer(host, port);
  RefreshButtonState();
  RefreshTitle();
}

void SelectServerDialog::RefreshButtonState() { okButton_.SetStatus(serverPopupManager_->IsSpecificServerSelected()); }

void SelectServerDialog::RefreshTitle() {
  QN::UniString title = GetLibResIndString(kTitles, kTitleText);
  title.Replace("%ls", serverPopupManager_->GetUserName());
  SetTitle(title);
}

}  // namespace OVC
