/*
 * Builds the login dialog shown after a refused login, on top of LoginDialogBase, which gets the
 * item numbers, the host and the user name. What is specific here is the message: MessageText
 * chooses a wording and fills in the user and server names. A fixed user name is also locked in
 * and rules out creating a user.
 */
#include "ServerAccess/AuthenticationFailedDialog.hpp"

#include <string>
#include <utility>

#include <OVCB/ConnectionValidator.hpp>

#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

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
  // Both positions are found before anything is replaced. In "User ^0 on ^1" they are 5 and 11, so
  // the values "a^1" and "srv" give "User a^1 on srv".
  Fill fills[] = {{chars.find(u"^0"), &first}, {chars.find(u"^1"), &second}};
  // The copy below runs from left to right, so the fills must be in text order. A missing
  // placeholder has position npos, the largest value, and sorts last.
  if (fills[1].at < fills[0].at) std::swap(fills[0], fills[1]);
  std::u16string result;
  size_t from = 0;
  for (const Fill& fill : fills) {
    if (fill.at == std::u16string::npos) continue;
    result += chars.substr(from, fill.at - from) + fill.value->GetContent();
    // Skips the two characters of the placeholder.
    from = fill.at + 2;
  }
  return QN::UniString(result + chars.substr(from));
}

constexpr LoginDialogBase::Items kItems{
    .okButton = AuthenticationFailedDialog::kOkButton,
    .cancelButton = AuthenticationFailedDialog::kCancelButton,
    .wideLine = AuthenticationFailedDialog::kMessageText,
    .userNameEdit = AuthenticationFailedDialog::kUserNameEdit,
    .userPopup = AuthenticationFailedDialog::kUserPopup,
    .passwordEdit = AuthenticationFailedDialog::kPasswordEdit,
    .separator = AuthenticationFailedDialog::kSeparator,
    .moreOptionsMenu = AuthenticationFailedDialog::kMoreOptionsMenu,
};

}  // namespace

AuthenticationFailedDialog::AuthenticationFailedDialog(const QN::UniString& host, const QN::UniString& messageUser,
                                                       const QN::UniString& fixedUser, short port,
                                                       const QN::UniString& messageTemplate)
    : LoginDialogBase(kDialogId, kItems, host, port, fixedUser, /*allowCreate=*/fixedUser.IsEmpty()) {
  // The base receives the name in either case; this extra step is only for a login bound to one
  // user.
  if (!fixedUser.IsEmpty()) FixUserName();
  WideLine().SetText(MessageText(messageUser, messageTemplate));
}

void AuthenticationFailedDialog::SetUserName(const QN::UniString& userName) {
  // An empty name leaves whatever the dialog already shows.
  if (userName.IsEmpty()) return;
  ShowUserName(userName);
}

// A message user takes precedence, and the template is then ignored. Otherwise the template is
// used or, if that is empty, the text the item already has, which is why the constructor calls
// this before overwriting the item. "[]" becomes the server name known for the host, or the host
// itself if none is known.
QN::UniString AuthenticationFailedDialog::MessageText(const QN::UniString& messageUser,
                                                      const QN::UniString& messageTemplate) const {
  if (!messageUser.IsEmpty()) {
    return FillPlaceholders(OVC::GetLibResIndString(kTexts, kTextRefusedUser), messageUser, Host());
  }
  QN::UniString text = messageTemplate.IsEmpty() ? WideLine().GetText() : messageTemplate;
  QN::UniString server = OVCB::ConnectionValidator::GetInstance().GetServerNameForHost(Host());
  if (server.IsEmpty()) server = Host();
  text.Replace("[]", server);
  return text;
}

}  // namespace Orvane::Server::ManagementTool::GUI
