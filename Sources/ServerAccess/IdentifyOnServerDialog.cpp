#include "ServerAccess/IdentifyOnServerDialog.hpp"

#include <OVCB/ConnectionValidator.hpp>
#include <VX/Events.hpp>
#include <VX/Icon.hpp>
#include <VX/Utils.hpp>
#include <WB/PopupMenu.hpp>

#include "Base/UIUtilities.hpp"
#include "ServerAccess/AuthenticationFailedDialog.hpp"
#include "ServerAccess/LoginEdits.hpp"
#include "ServerAccess/LoginFunctions.hpp"
#include "ServerAccess/MoreOptionsMenu.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr VX::ResourceId kDialogId = 32431;
constexpr short kAccept = 1;
constexpr short kCancel = 2;
constexpr int16_t kNoAdministratorAlert = 32027;

}  // namespace

IdentifyOnServerDialog::IdentifyOnServerDialog(const QN::UniString& host, short port, const QN::UniString& userName,
                                               Core::UserGroupType::Value requiredGroup, bool skipVersionCheck)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, 1),
      cancelButton_(*this, 2),
      heading_(*this, 3),
      serverText_(*this, 4),
      userNameEdit_(*this, 6),
      userPopup_(*this, 7),
      passwordEdit_(*this, 9),
      separator_(*this, 10),
      moreOptions_(*this, 11),
      userPopupManager_(userPopup_, QN::MakeCounted<OrvaneInfo>(), nullptr),
      host_(host),
      port_(port),
      userName_(userName),
      skipVersionCheck_(skipVersionCheck),
      requiredGroup_(requiredGroup) {
  QN::UniString server = OVCB::ConnectionValidator::GetInstance().GetServerNameForHost(host_);
  serverText_.SetText(server.IsEmpty() ? host_ : server);
  userNameEdit_.SetText(userName_);
  userName_.IsEmpty() ? userNameEdit_.SetFocus() : passwordEdit_.SetFocus();
  FillMoreOptionsMenu(moreOptions_, host_, userName_, /*allowCreate=*/true);
  userPopup_.SetButtonIcon(VX::Icon());
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
  userNameEdit_.Attach(*this);
  passwordEdit_.Attach(*this);
  userPopupManager_.Attach(*this);
  serverText_.Attach(*this);
}

IdentifyOnServerDialog::~IdentifyOnServerDialog() {
  userPopupManager_.Detach(*this);
  Detach(static_cast<VX::PanelObserver&>(*this));
}

bool IdentifyOnServerDialog::Invoke() { return VX::ModalDialog::Invoke() && !failed_; }

void IdentifyOnServerDialog::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  if (!event.IsAccepted()) return;
  Edits().Take();
  *accepted = CheckLogin();
}

bool IdentifyOnServerDialog::CheckLogin() {
  bool authenticated = false;
  bool inGroup = false;
  const LoginOutcome outcome{nullptr, &authenticated, &inGroup};
  for (;;) {
    if (AuthenticateOnServer(host_, static_cast<uint16_t>(port_), userName_, password_, requiredGroup_,
                             LoginResult::Login, outcome, skipVersionCheck_)) {
      return true;
    }
    if (authenticated && !inGroup &&
        (requiredGroup_ == Core::UserGroupType::ProjectManagerGroup ||
         requiredGroup_ == Core::UserGroupType::AdministratorGroup)) {
      OVC::LibResAlert(kNoAdministratorAlert);
      return false;
    }
    AuthenticationFailedDialog failed(host_, QN::UniString(), QN::UniString(), port_, QN::UniString());
    if (!failed.Invoke()) {
      failed_ = true;
      return true;
    }
    userName_ = failed.GetUserName();
    password_ = failed.GetUserPasswd();
  }
}

void IdentifyOnServerDialog::PanelResized(const VX::PanelResizeEvent& event) {
  const int dx = event.GetHorizontalChange();
  BeginMoveResizeItems();
  okButton_.Move(dx, 0);
  cancelButton_.Move(dx, 0);
  userPopup_.Move(dx, 0);
  serverText_.Resize(dx, 0);
  userNameEdit_.Resize(dx, 0);
  passwordEdit_.Resize(dx, 0);
  separator_.Resize(dx, 0);
  moreOptions_.Resize(dx, 0);
  EndMoveResizeItems();
}

void IdentifyOnServerDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &okButton_) PostCloseRequest(kAccept);
  if (event.GetSource() == &cancelButton_) PostCloseRequest(kCancel);
}

void IdentifyOnServerDialog::ItemToolTipRequested(const VX::ItemHelpEvent& event, QN::UniString* toolTip) {
  if (event.GetSource() != &serverText_) return;
  if (!VX::Utils::CanTextFitInArea(serverText_.GetText(), serverText_.GetRect(), serverText_.GetFontStyle())) {
    *toolTip = host_;
  }
}

void IdentifyOnServerDialog::TextEditChanged(const VX::TextEditChangeEvent& event) {
  Edits().CopyChange(event);
  HandleUserChanged();
}

void IdentifyOnServerDialog::_SelectionChanged(int, UserPopupManager& manager) {
  userName_ = manager.GetSelectedName();
  password_ = manager.GetSelectedUserPassword(host_);
  HandleUserChanged();
}

void IdentifyOnServerDialog::HandleUserChanged() {
  Edits().Show();
  userPopupManager_.Rebuild(&userName_);
  FillMoreOptionsMenu(moreOptions_, host_, userName_, /*allowCreate=*/true);
}

LoginEdits IdentifyOnServerDialog::Edits() { return LoginEdits{userNameEdit_, passwordEdit_, userName_, password_}; }

}  // namespace Orvane::Server::ManagementTool::GUI
