/*
 * Fills the "More Options" pop-up and carries out its account item. The order in which items are
 * appended must match MoreOptionsItem, because the choice comes back as a number.
 */
#include "ServerAccess/MoreOptionsMenu.hpp"

#include <OVCB/ConnectionValidator.hpp>
#include <VX/Events.hpp>
#include <WB/PopupMenu.hpp>

#include "Base/UIUtilities.hpp"
#include "ServerAccess/CreateUserAccount.hpp"
#include "ServerAccess/ShortServerName.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int16_t kTexts = 32115;
constexpr int16_t kTextMoreOptions = 1;
constexpr int16_t kTextRetrievePassword = 2;
constexpr int16_t kTextCreateAccount = 3;
constexpr short kButtonType = 2;

// A text of the list with its "%T" filled; the value is put in as it stands.
QN::UniString TextWith(int16_t index, const QN::UniString& value) {
  QN::UniString text = OVC::GetLibResIndString(kTexts, index);
  text.Replace("%T", value);
  return text;
}

}  // namespace

void FillMoreOptionsMenu(WB::PopupMenu& menu, const QN::UniString& host, const QN::UniString& user, bool allowCreate) {
  // Emptying first lets the menu be filled again when host or user changes, without doubled items.
  menu.DeleteAllItems();
  menu.SetButtonType(kButtonType);
  menu.SetButtonText(OVC::GetLibResIndString(kTexts, kTextMoreOptions));
  menu.AppendItem(TextWith(kTextRetrievePassword, user));
  if (!allowCreate) return;
  QN::UniString server = OVCB::ConnectionValidator::GetInstance().GetServerNameForHost(host);
  // A host without a cached server name is shown by its short name instead, so the item still
  // names a server.
  if (server.IsEmpty()) server = Core::GetShortServerName(host);
  menu.AppendItem(TextWith(kTextCreateAccount, server));
}

bool ActOnMoreOptionsChoice(const VX::UserControlChangeEvent& event, const WB::PopupMenu& menu,
                            const QN::UniString& host, short port, QN::UniString& userName, QN::UniString& password) {
  if (event.GetSource() != &menu || event.GetValue() != kCreateAccountItem) return false;
  // The new login is collected in locals, so the caller's texts stay as they were when no account
  // results.
  QN::UniString createdName;
  QN::UniString createdPassword;
  CreateUserAccountOnServer(host, static_cast<uint16_t>(port), &createdName, &createdPassword);
  // An empty name is the sign that no account was created.
  if (createdName.IsEmpty()) return false;
  userName = createdName;
  password = createdPassword;
  return true;
}

}  // namespace Orvane::Server::ManagementTool::GUI
