/*
 * Asks for a login on one fixed server and lets the dialog close only with an accepted login or an
 * abandoned attempt. The base class takes the texts from the edits on OK and calls CheckLogin,
 * which authenticates in a loop and gets each further login from the failed-login dialog. Because
 * CheckLogin can only say whether to close, failed_ carries the abandoned case on to Invoke.
 */
#include "ServerAccess/IdentifyOnServerDialog.hpp"

#include <OVCB/ConnectionValidator.hpp>
#include <VX/Events.hpp>
#include <VX/Utils.hpp>

#include "Base/UIUtilities.hpp"
#include "ServerAccess/AuthenticationFailedDialog.hpp"
#include "ServerAccess/LoginFunctions.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int16_t kNoAdministratorAlert = 32027;

// Designated initializers must follow the declaration order of LoginDialogBase::Items, so
// userPopup stands before passwordEdit here.
constexpr LoginDialogBase::Items kItems{
    .okButton = IdentifyOnServerDialog::kOkButton,
    .cancelButton = IdentifyOnServerDialog::kCancelButton,
    .wideLine = IdentifyOnServerDialog::kServerNameText,
    .userNameEdit = IdentifyOnServerDialog::kUserNameEdit,
    .userPopup = IdentifyOnServerDialog::kUserPopup,
    .passwordEdit = IdentifyOnServerDialog::kPasswordEdit,
    .separator = IdentifyOnServerDialog::kSeparator,
    .moreOptionsMenu = IdentifyOnServerDialog::kMoreOptionsMenu,
};

}  // namespace

// The port is stored here as well as in the base class, whose own copy is private.
IdentifyOnServerDialog::IdentifyOnServerDialog(const QN::UniString& host, short port, const QN::UniString& userName,
                                               Core::UserGroupType::Value requiredGroup, bool skipVersionCheck)
    : LoginDialogBase(kDialogId, kItems, host, port, userName, /*allowCreate=*/true),
      port_(port),
      skipVersionCheck_(skipVersionCheck),
      requiredGroup_(requiredGroup) {
  // A host without a known server name is shown as the host itself.
  const QN::UniString server = OVCB::ConnectionValidator::GetInstance().GetServerNameForHost(host);
  WideLine().SetText(server.IsEmpty() ? host : server);
  FocusFirstFieldToType();
  WideLine().Attach(*this);
}

// The base version is named in full, since a plain Invoke() would call this method again.
bool IdentifyOnServerDialog::Invoke() { return VX::ModalDialog::Invoke() && !failed_; }

bool IdentifyOnServerDialog::CheckLogin() {
  bool authenticated = false;
  bool inGroup = false;
  const LoginOutcome outcome{nullptr, &authenticated, &inGroup};
  for (;;) {
    if (AuthenticateOnServer(Host(), static_cast<uint16_t>(port_), GetUserName(), Password(), requiredGroup_,
                             LoginResult::Login, outcome, skipVersionCheck_)) {
      return true;
    }
    // Only these two groups lead to the alert. A login that lacks any other required group goes on
    // to the failed-login dialog, like a wrong password.
    if (authenticated && !inGroup &&
        (requiredGroup_ == Core::UserGroupType::ProjectManagerGroup ||
         requiredGroup_ == Core::UserGroupType::AdministratorGroup)) {
      OVC::LibResAlert(kNoAdministratorAlert);
      return false;
    }
    // The empty strings select the dialog's own message and leave the user name editable.
    AuthenticationFailedDialog failed(Host(), QN::UniString(), QN::UniString(), port_, QN::UniString());
    if (!failed.Invoke()) {
      // True lets this dialog close although nobody is logged in; failed_ then turns the result of
      // Invoke into false.
      failed_ = true;
      return true;
    }
    // The next pass checks this login, and once it is accepted the getters return it instead of
    // the one first typed.
    SetLogin(failed.GetUserName(), failed.GetUserPasswd());
  }
}

void IdentifyOnServerDialog::ItemToolTipRequested(const VX::ItemHelpEvent& event, QN::UniString* toolTip) {
  const VX::LeftText& serverText = WideLine();
  if (event.GetSource() != &serverText) return;
  if (!VX::Utils::CanTextFitInArea(serverText.GetText(), serverText.GetRect(), serverText.GetFontStyle())) {
    *toolTip = Host();
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
