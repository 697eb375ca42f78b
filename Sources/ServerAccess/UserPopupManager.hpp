#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/EventSource.hpp>
#include <QN/Ref.hpp>
#include <QN/ThreadChecker.hpp>
#include <QN/UniString.hpp>
#include <VX/UserControlObserver.hpp>

#include "ServerAccess/ServerFilter.hpp"
#include "ServerAccess/UserPopupManagerObserver.hpp"

namespace WB {
class PopupMenu;
}

namespace Orvane::Server::ManagementTool::GUI {

class OrvaneInfo;

// The user chooser of the login dialogs and of the open and share dialogs: fills a pop-up menu button with
// the users remembered in the client settings, checks the chosen one, and offers "Different user..." (a login
// on a server of the user's choice, remembered at once) and "Delete <name> from list" (forgets the checked
// user at once). Additions and deletions are saved to the settings file straight away, so settings objects
// built later see them. Observers hear SelectionChanged whenever the choice may have changed.
//
// Menu items carry 0 (the "Specify User" line and the separator), 1 ("Different user..."), 2 (the delete
// item) or the address of the manager's own copy of a user name.
//
// Thread rules: user-interface thread only. The shared settings stay on that thread too.
class UserPopupManager : public QN::EventSource, public VX::UserControlObserver {
 public:
  // Fills `popup` with the settings' last user checked and listens to it. A null filter is the default one.
  // REQUIRES: `popup` and `orvaneInfo` outlive the manager; `orvaneInfo` is set.
  UserPopupManager(WB::PopupMenu& popup, const QN::CountedPtr<OrvaneInfo>& orvaneInfo, const ServerFilter* filter);
  UserPopupManager(const UserPopupManager&) = delete;
  UserPopupManager& operator=(const UserPopupManager&) = delete;
  ~UserPopupManager() override;

  void Attach(UserPopupManagerObserver& observer) { QN::EventSource::Attach(observer); }
  void Detach(UserPopupManagerObserver& observer) { QN::EventSource::Detach(observer); }

  // Refills the menu checking `userName`, or the settings' last user name when null. Nobody is told.
  void Rebuild(const QN::UniString* userName);
  // The checked user's name; "" when none is checked.
  QN::UniString GetSelectedName() const;
  // The password remembered for the checked user on `server`; "" when there is none or anything fails.
  QN::UniString GetSelectedUserPassword(const QN::UniString& server) const;
  // Checks every user item named exactly `userName` (letter case counts) and unchecks the others; the delete
  // item is neither added nor relabelled and nobody is told.
  void SelectUserByName(const QN::UniString& userName);
  uint32_t GetUserNumber() const;
  QN::CountedPtr<OrvaneInfo> GetOrvaneInfo() const;

  // VX::UserControlObserver: the user's choice in the menu.
  void UserControlChanged(const VX::UserControlChangeEvent& event) override;

 private:
  void FillPopUp(const QN::UniString* userName);
  // The first checked item from the top; 0 when none.
  short GetCheckedItemIndex() const;
  // The item's data; 0 for an item number of 0 or less.
  int64_t GetItemData(short item) const;
  void NotifySelectionChanged();
  // After a user item was chosen: moves the check mark to it and adds or relabels the delete item.
  void CheckUserItem(short previous, short chosen);
  void LoginAsDifferentUser();
  void DeleteUser(short previous);
  bool LastItemIsDeleteItem() const;
  QN::UniString DeleteItemText(const QN::UniString& userName) const;

  QN::CountedPtr<OrvaneInfo> orvaneInfo_;
  // The names the user items point to, kept while the menu shows them.
  QN::PagedArray<QN::Ref<QN::UniString>> names_;
  WB::PopupMenu& popup_;
  ServerFilter filter_;
  [[no_unique_address]] QN::ThreadChecker threadChecker_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
