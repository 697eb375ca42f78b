/*
 * Keeps the login of a one-server dialog in userName_ and password_ and holds the items in step
 * with it. Typing, a choice in the user pop-up and a newly created account each change these two
 * strings first and then go through HandleUserChanged, which refreshes the edits, the pop-up and
 * "More Options". On an accepted close the edits are read once more before the derived dialog's
 * CheckLogin decides.
 */
#include "ServerAccess/LoginDialogBase.hpp"

#include <VX/Events.hpp>
#include <VX/Icon.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "ServerAccess/LoginEdits.hpp"
#include "ServerAccess/MoreOptionsMenu.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The pop-up manager is built on userPopup_, so that item must stay declared before it.
LoginDialogBase::LoginDialogBase(VX::ResourceId dialogId, const Items& items, const QN::UniString& host, short port,
                                 const QN::UniString& userName, bool allowCreate)
    : VX::ModalDialog(OVC::GetLibResModule(), dialogId),
      okButton_(*this, items.okButton),
      cancelButton_(*this, items.cancelButton),
      wideLine_(*this, items.wideLine),
      userNameEdit_(*this, items.userNameEdit),
      userPopup_(*this, items.userPopup),
      passwordEdit_(*this, items.passwordEdit),
      separator_(*this, items.separator),
      moreOptions_(*this, items.moreOptionsMenu),
      userPopupManager_(userPopup_, QN::MakeCounted<OrvaneInfo>(), nullptr),
      host_(host),
      port_(port),
      userName_(userName),
      allowCreate_(allowCreate) {
  // The user name and the menu are filled before the observers are attached, so this first fill
  // cannot reach the change handlers below.
  userNameEdit_.SetText(userName_);
  FillMoreOptionsMenu(moreOptions_, host_, userName_, allowCreate_);
  userPopup_.SetButtonIcon(VX::Icon());
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
  userNameEdit_.Attach(*this);
  passwordEdit_.Attach(*this);
  moreOptions_.Attach(*this);
  userPopupManager_.Attach(*this);
}

LoginDialogBase::~LoginDialogBase() {
  userPopupManager_.Detach(*this);
  Detach(static_cast<VX::PanelObserver&>(*this));
}

void LoginDialogBase::SetLogin(const QN::UniString& userName, const QN::UniString& password) {
  userName_ = userName;
  password_ = password;
}

// The password stays as it is and is shown again with the new name, whereas a choice in the user
// pop-up replaces it too.
void LoginDialogBase::ShowUserName(const QN::UniString& userName) {
  userName_ = userName;
  HandleUserChanged();
}

void LoginDialogBase::FixUserName() {
  userNameEdit_.Disable();
  userPopup_.Disable();
}

void LoginDialogBase::FocusFirstFieldToType() {
  userName_.IsEmpty() ? userNameEdit_.SetFocus() : passwordEdit_.SetFocus();
}

void LoginDialogBase::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  // A close that is not accepted, such as Cancel, passes without taking the edits or checking a
  // login.
  if (!event.IsAccepted()) return;
  // CheckLogin reads the stored login, so the texts must be taken first.
  Edits().Take();
  // The flag is only ever lowered here; an agreeing CheckLogin leaves it as it came.
  if (!CheckLogin()) *accepted = false;
}

void LoginDialogBase::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{okButton_, Follow::MoveX},
                         {cancelButton_, Follow::MoveX},
                         {userPopup_, Follow::MoveX},
                         {wideLine_, Follow::GrowX},
                         {userNameEdit_, Follow::GrowX},
                         {passwordEdit_, Follow::GrowX},
                         {separator_, Follow::GrowX},
                         {moreOptions_, Follow::GrowX}});
}

void LoginDialogBase::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_);
}

void LoginDialogBase::TextEditChanged(const VX::TextEditChangeEvent& event) {
  Edits().CopyChange(event);
  HandleUserChanged();
}

void LoginDialogBase::UserControlChanged(const VX::UserControlChangeEvent& event) {
  // Without allowCreate_ the menu choice is not even looked at, and the login stays unchanged.
  if (allowCreate_ && ActOnMoreOptionsChoice(event, moreOptions_, host_, port_, userName_, password_)) {
    HandleUserChanged();
  }
}

void LoginDialogBase::_SelectionChanged(int, UserPopupManager& manager) {
  userName_ = manager.GetSelectedName();
  // The password is looked up for this dialog's host. Both strings are set before anything is
  // shown, so the edits do not pair the new name with the previous user's password.
  password_ = manager.GetSelectedUserPassword(host_);
  HandleUserChanged();
}

// Every caller sets the login beforehand; the pop-up and the menu are both rebuilt from userName_
// as it stands now.
void LoginDialogBase::HandleUserChanged() {
  Edits().Show();
  userPopupManager_.Rebuild(&userName_);
  FillMoreOptionsMenu(moreOptions_, host_, userName_, allowCreate_);
}

// Made anew for each use from the dialog's own edits and strings, so there is no second copy of
// the login to keep in step.
LoginEdits LoginDialogBase::Edits() { return LoginEdits{userNameEdit_, passwordEdit_, userName_, password_}; }

}  // namespace Orvane::Server::ManagementTool::GUI
