/*
 * Keeps a pop-up menu in step with the users held in the shared settings object. The menu's check
 * mark is the only record of the selection, so name and password lookups start from the checked
 * item and its data. A choice is sorted by item data into a moved check mark, a login or a
 * deletion. A successful login or a deletion changes and saves the settings first, then rebuilds
 * the menu from them, and only then tells the observers.
 */
#include "ServerAccess/UserPopupManager.hpp"

#include <VX/Events.hpp>
#include <VX/Icon.hpp>
#include <WB/PopupMenu.hpp>

#include "Base/UIUtilities.hpp"
#include "ServerAccess/LoginFunctions.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

// The user pop-up's texts.
constexpr int16_t kTexts = 32111;
constexpr int16_t kTextDifferentUser = 1;
constexpr int16_t kTextSpecifyUser = 2;
constexpr int16_t kTextDelete = 3;

// The reserved item data; any other value is the address of a user name.
constexpr int64_t kNoData = 0;
constexpr int64_t kDifferentUser = 1;
constexpr int64_t kDeleteUser = 2;

constexpr short kButtonType = 1;
constexpr short kButtonIcon = 29050;
// The dialog library's text style of the "Specify User" line.
constexpr short kSpecifyUserTextStyle = 32;

// Must hold before NameOf is called, which would otherwise dereference a reserved number as an
// address.
bool IsUserData(int64_t data) { return data != kNoData && data != kDifferentUser && data != kDeleteUser; }
// The reference points into names_ and is valid only until the next FillPopUp clears them.
const QN::UniString& NameOf(int64_t data) { return *reinterpret_cast<const QN::UniString*>(data); }

}  // namespace

UserPopupManager::UserPopupManager(WB::PopupMenu& popup, const QN::CountedPtr<OrvaneInfo>& orvaneInfo,
                                   const ServerFilter* filter)
    : orvaneInfo_(orvaneInfo), popup_(popup) {
  if (filter != nullptr) filter_ = *filter;
  popup_.SetButtonType(kButtonType);
  popup_.SetButtonIcon(VX::Icon(kButtonIcon, OVC::GetLibResModule()));
  // Filled before the manager attaches, so nothing in this first fill calls back into
  // UserControlChanged.
  FillPopUp(nullptr);
  popup_.Attach(*this);
}

UserPopupManager::~UserPopupManager() {
  QN_CHECK_THREAD(threadChecker_);
  popup_.Detach(*this);
}

void UserPopupManager::Rebuild(const QN::UniString* userName) {
  QN_CHECK_THREAD(threadChecker_);
  FillPopUp(userName);
}

QN::UniString UserPopupManager::GetSelectedName() const {
  QN_CHECK_THREAD(threadChecker_);
  // With nothing checked the index is 0, which GetItemData turns into kNoData, so the name comes
  // back empty.
  const int64_t data = GetItemData(GetCheckedItemIndex());
  return IsUserData(data) ? NameOf(data) : QN::UniString();
}

QN::UniString UserPopupManager::GetSelectedUserPassword(const QN::UniString& server) const {
  QN_CHECK_THREAD(threadChecker_);
  try {
    return orvaneInfo_->GetUserPassword(GetSelectedName(), server);
  } catch (...) {  // the caller only needs to know there is no password to offer
    return QN::UniString();
  }
}

void UserPopupManager::SelectUserByName(const QN::UniString& userName) {
  QN_CHECK_THREAD(threadChecker_);
  for (short item = 1; item <= popup_.GetItemCount(); ++item) {
    const int64_t data = GetItemData(item);
    // Each user item is set or cleared, so a name not in the menu leaves no user checked.
    if (IsUserData(data)) popup_.CheckItem(item, NameOf(data) == userName);
  }
}

uint32_t UserPopupManager::GetUserNumber() const {
  QN_CHECK_THREAD(threadChecker_);
  return orvaneInfo_->GetUserNumber();
}

QN::CountedPtr<OrvaneInfo> UserPopupManager::GetOrvaneInfo() const {
  QN_CHECK_THREAD(threadChecker_);
  return orvaneInfo_;
}

void UserPopupManager::UserControlChanged(const VX::UserControlChangeEvent& event) {
  QN_CHECK_THREAD(threadChecker_);
  if (event.GetSource() != &popup_) return;
  // Read before the check mark moves: CheckUserItem must uncheck this item, and DeleteUser takes
  // the user to forget from it.
  const short previous = GetCheckedItemIndex();
  const short chosen = popup_.GetChosenItem();
  if (chosen > 0) {
    const int64_t data = GetItemData(chosen);
    if (data == kDifferentUser) {
      LoginAsDifferentUser();
      // LoginAsDifferentUser has already refilled and notified, or was cancelled and must stay
      // silent.
      return;
    }
    if (data == kDeleteUser) {
      DeleteUser(previous);
      return;
    }
    if (IsUserData(data)) CheckUserItem(previous, chosen);
  }
  // Runs after the check mark has moved, so the label carries the newly chosen name; it also fills
  // in the empty text of an item CheckUserItem just appended.
  if (LastItemIsDeleteItem()) popup_.SetItemText(popup_.GetItemCount(), DeleteItemText(GetSelectedName()));
  NotifySelectionChanged();
}

void UserPopupManager::FillPopUp(const QN::UniString* userName) {
  // The items go before names_ because their data are raw addresses of those strings. userName is
  // read after the clearing, so it must not refer to a string in names_.
  popup_.DeleteAllItems();
  names_.Clear();
  const QN::UniString toCheck = userName != nullptr ? *userName : orvaneInfo_->GetLastUserName();
  QN::UniString checked;
  bool anyChecked = false;
  if (orvaneInfo_->GetUserNumber() > 0) {
    for (const auto& [user, password] : *orvaneInfo_->GetUserList()) {
      names_.Push(QN::MakeRef<QN::UniString>(user));
      const short item = popup_.AppendItem(user);
      // The address is that of the string the Ref holds, not of the array slot, so pushing further
      // names does not disturb it.
      popup_.SetItemData(item, reinterpret_cast<int64_t>(&*names_.GetLast()));
      if (user == toCheck) {
        popup_.CheckItem(item);
        checked = user;
        anyChecked = true;
      }
    }
  } else {
    const short item = popup_.AppendItem(OVC::GetLibResIndString(kTexts, kTextSpecifyUser));
    popup_.DisableItem(item);
    popup_.SetItemTextStyle(item, kSpecifyUserTextStyle);
  }
  popup_.AppendSeparator();
  popup_.SetItemData(popup_.AppendItem(OVC::GetLibResIndString(kTexts, kTextDifferentUser)), kDifferentUser);
  // Has to stay the last item, the only place LastItemIsDeleteItem looks. With two users and one
  // checked, the users are items 1 and 2, the separator 3, the login item 4 and this one 5; with
  // none checked the menu ends at 4.
  if (anyChecked) popup_.SetItemData(popup_.AppendItem(DeleteItemText(checked)), kDeleteUser);
}

short UserPopupManager::GetCheckedItemIndex() const { return popup_.GetCheckedItem(); }

int64_t UserPopupManager::GetItemData(short item) const { return item > 0 ? popup_.GetItemData(item) : kNoData; }

void UserPopupManager::NotifySelectionChanged() {
  NotifyObservers<UserPopupManagerObserver>(
      [this](UserPopupManagerObserver& observer) { observer.SelectionChanged(*this); });
}

void UserPopupManager::CheckUserItem(short previous, short chosen) {
  // Unchecking comes first so that choosing the already checked user again leaves it checked.
  if (previous > 0) popup_.CheckItem(previous, /*checked=*/false);
  popup_.CheckItem(chosen);
  if (!LastItemIsDeleteItem()) popup_.SetItemData(popup_.AppendItem(QN::UniString()), kDeleteUser);
}

// A failed or cancelled login changes nothing and tells nobody: the login functions report their failures.
void UserPopupManager::LoginAsDifferentUser() {
  QN::UniString host;
  short port = 0;
  QN::UniString user;
  QN::UniString password;
  if (!AuthenticateByDifferentUser(host, port, user, password, &filter_, Core::UserGroupType::AnyUser)) return;
  // The settings take the user before the refill, since FillPopUp can check only names it finds
  // there.
  orvaneInfo_->AddUser(user, password, host);
  orvaneInfo_->SaveOrvaneInfo();
  FillPopUp(&user);
  NotifyObservers<UserPopupManagerObserver>(
      [&](UserPopupManagerObserver& observer) { observer.ServerChanged(*this, host, port); });
  NotifySelectionChanged();
}

void UserPopupManager::DeleteUser(short previous) {
  const int64_t data = GetItemData(previous);
  if (IsUserData(data)) {
    // The name is the manager's own copy, so it outlasts the settings' entry, but it must be used
    // before FillPopUp frees it.
    orvaneInfo_->RemoveUser(NameOf(data));
    orvaneInfo_->SaveOrvaneInfo();
  }
  // Checks the settings' last user if still listed; otherwise nobody is checked and the delete
  // item is absent.
  FillPopUp(nullptr);
  NotifySelectionChanged();
}

bool UserPopupManager::LastItemIsDeleteItem() const {
  // The count test keeps an empty menu from being asked about item 0.
  return popup_.GetItemCount() > 0 && !popup_.IsSeparator(popup_.GetItemCount()) &&
         popup_.GetItemData(popup_.GetItemCount()) == kDeleteUser;
}

// The name is put in as it stands: a "%" in a user name is no format directive.
QN::UniString UserPopupManager::DeleteItemText(const QN::UniString& userName) const {
  QN::UniString text = OVC::GetLibResIndString(kTexts, kTextDelete);
  text.Replace("%ls", userName);
  return text;
}

}  // namespace Orvane::Server::ManagementTool::GUI
