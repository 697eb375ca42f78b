#include "ServerAccess/AuthenticationFailedDialog.hpp"

#include <string>
#include <utility>

#include <OVCB/ConnectionValidator.hpp>
#include <VX/Events.hpp>
#include <VX/Icon.hpp>

#include "Base/UIUtilities.hpp"
#include "ServerAccess/LoginEdits.hpp"
#include "ServerAccess/MoreOptionsMenu.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr VX::ResourceId kDialogId = 32433;
constexpr short kAccept = 1;
constexpr short kCancel = 2;
constexpr int16_t kTexts = 32115;
constexpr int16_t kTextRefusedUser = 4;

// `text` with its first "^0" replaced by `first` and its first "^1" by `second`, both found in `text` as it
// stands: a "^1" inside the first value is the user's text, not a place to fill.
QN::UniString FillPlaceholders(const QN::UniString& text, const QN::UniString& first, const QN::UniString& second) {
  const std::u16string& chars = text.GetContent();
  struct Fill {
    size_t at;
    const QN::UniString* value;
  };
  Fill fills[] = {{chars.find(u"^0"), &first}, {chars.find(u"^1"), &second}};
  if (fills[1].at < fills[0].at) std::swap(fills[0], fills[1]);
  std::u16string result;
  size_t from = 0;
  for (const Fill& fill : fills) {
    if (fill.at == std::u16string::npos) continue;
    result += chars.substr(from, fill.at - from) + fill.value->GetContent();
    from = fill.at + 2;
  }
  return QN::UniString(result + chars.substr(from));
}

}  // namespace

AuthenticationFailedDialog::AuthenticationFailedDialog(const QN::UniString& host, const QN::UniString& messageUser,
                                                       const QN::UniString& fixedUser, short port,
                                                       const QN::UniString& messageTemplate)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, 1),
      cancelButton_(*this, 2),
      message_(*this, 4),
      userNameEdit_(*this, 7),
      passwordEdit_(*this, 9),
      userPopup_(*this, 10),
      separator_(*this, 11),
      moreOptions_(*this, 12),
      userPopupManager_(userPopup_, QN::MakeCounted<OrvaneInfo>(), nullptr),
      host_(host),
      port_(port),
      userName_(fixedUser),
      allowCreate_(fixedUser.IsEmpty()) {
  if (!fixedUser.IsEmpty()) {
    userNameEdit_.SetText(fixedUser);
    userNameEdit_.Disable();
    userPopup_.Disable();
  }
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
  userNameEdit_.Attach(*this);
  passwordEdit_.Attach(*this);
  userPopupManager_.Attach(*this);
  message_.SetText(MessageText(messageUser, messageTemplate));
  FillMoreOptionsMenu(moreOptions_, host_, userName_, allowCreate_);
  userPopup_.SetButtonIcon(VX::Icon());
}

AuthenticationFailedDialog::~AuthenticationFailedDialog() {
  userPopupManager_.Detach(*this);
  Detach(static_cast<VX::PanelObserver&>(*this));
}

void AuthenticationFailedDialog::SetUserName(const QN::UniString& userName) {
  if (userName.IsEmpty()) return;
  userName_ = userName;
  HandleUserChanged();
}

void AuthenticationFailedDialog::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool*) {
  if (!event.IsAccepted()) return;
  Edits().Take();
}

void AuthenticationFailedDialog::PanelResized(const VX::PanelResizeEvent& event) {
  const int dx = event.GetHorizontalChange();
  BeginMoveResizeItems();
  okButton_.Move(dx, 0);
  cancelButton_.Move(dx, 0);
  userPopup_.Move(dx, 0);
  message_.Resize(dx, 0);
  userNameEdit_.Resize(dx, 0);
  passwordEdit_.Resize(dx, 0);
  separator_.Resize(dx, 0);
  moreOptions_.Resize(dx, 0);
  EndMoveResizeItems();
}

void AuthenticationFailedDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &okButton_) PostCloseRequest(kAccept);
  if (event.GetSource() == &cancelButton_) PostCloseRequest(kCancel);
}

void AuthenticationFailedDialog::TextEditChanged(const VX::TextEditChangeEvent& event) {
  Edits().CopyChange(event);
  HandleUserChanged();
}

void AuthenticationFailedDialog::_SelectionChanged(int, UserPopupManager& manager) {
  userName_ = manager.GetSelectedName();
  password_ = manager.GetSelectedUserPassword(host_);
  HandleUserChanged();
}

void AuthenticationFailedDialog::HandleUserChanged() {
  Edits().Show();
  userPopupManager_.Rebuild(&userName_);
  FillMoreOptionsMenu(moreOptions_, host_, userName_, allowCreate_);
}

QN::UniString AuthenticationFailedDialog::MessageText(const QN::UniString& messageUser,
                                                      const QN::UniString& messageTemplate) const {
  if (!messageUser.IsEmpty()) {
    return FillPlaceholders(OVC::GetLibResIndString(kTexts, kTextRefusedUser), messageUser, host_);
  }
  QN::UniString text = messageTemplate.IsEmpty() ? message_.GetText() : messageTemplate;
  QN::UniString server = OVCB::ConnectionValidator::GetInstance().GetServerNameForHost(host_);
  if (server.IsEmpty()) server = host_;
  text.Replace("[]", server);
  return text;
}

LoginEdits AuthenticationFailedDialog::Edits() {
  return LoginEdits{userNameEdit_, passwordEdit_, userName_, password_};
}

}  // namespace Orvane::Server::ManagementTool::GUI
