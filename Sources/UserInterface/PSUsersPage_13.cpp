/*
 * Connects the controls of the first-generation Users page to UsersPageMembers, which does the
 * work on the member set. The constructor hands it the four controls and a callback for the custom
 * role dialog; opening the panel reads users and roles and passes them on, and the event methods
 * forward each event to it. Only the resizing of the items is done here. The three texts in
 * classState are static and so shared by all pages of this class.
 */
#include "UserInterface/PSUsersPage_13.hpp"

#include <memory>
#include <new>

#include <QN/Log.hpp>
#include <WR/IRollPanel.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"
#include "UserInterface/EditCustomRoleDialog_13.hpp"

namespace Orvane::Server::ManagementTool::GUI {

UsersPageMembers::ClassState PSUsersPage_13::classState;

void PSUsersPage_13::BuildEveryoneString(const char* row) {
  UsersPageMembers::BuildText(classState.everyone, "Everyone", row);
}

void PSUsersPage_13::BuildDefaultRoleNameString(const char* row) {
  UsersPageMembers::BuildText(classState.defaultRoleName, "Default", row);
}

void PSUsersPage_13::BuildCustomRoleNameString(const char* row) {
  UsersPageMembers::BuildText(classState.customRoleName, "Custom", row);
}

PSUsersPage_13* PSUsersPage_13::Create(MemberSet& members, WR::IRollPanel* panel, OpenMode mode) {
  // Tested first because the tab control is taken from the panel below.
  if (panel == nullptr) return nullptr;
  try {
    auto page = std::make_unique<PSUsersPage_13>(members, panel->GetTabControl(), mode);
    // An invalid page is still owned by the unique_ptr and is deleted on this return; ownership
    // goes to the caller only through release().
    if (!page->IsValid()) return nullptr;
    return page.release();
  } catch (const std::bad_alloc&) {
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  }
  return nullptr;
}

PSUsersPage_13::PSUsersPage_13(MemberSet& members, const VX::TabControl& tabControl, OpenMode mode)
    : VX::TabPage(tabControl, OVC::GetLibResModule(), kDialogId),
      rolePopUp_(*this, kRolePopUp),
      usersList_(*this, kUsersList),
      removeButton_(*this, kRemoveButton),
      addPopUp_(*this, kAddPopUp),
      members_(members, {usersList_, rolePopUp_, addPopUp_, removeButton_}, UsersPageMembers::Generation::First, mode,
               classState,
               {.editCustomRole =
                    [](UsersPageMembers::ProjectMember& member, bool isGroup) {
                      // The dialog edits the member in place through the pointer; the returned
                      // flag tells UsersPageMembers whether it did.
                      EditCustomRoleDialog_13 dialog(&member, isGroup);
                      dialog.Invoke();
                      return dialog.IsChanged();
                    },
                .listRebuilt = nullptr,
                .statusUpdated = nullptr}) {
  // Attached only now, when the four controls and members_ are built, because the callbacks below
  // use them.
  Attach(static_cast<VX::PanelObserver&>(*this));
  rolePopUp_.Attach(static_cast<VX::UserControlObserver&>(*this));
  addPopUp_.Attach(static_cast<VX::UserControlObserver&>(*this));
  usersList_.Attach(static_cast<VX::ListBoxObserver&>(*this));
  removeButton_.Attach(static_cast<VX::ButtonItemObserver&>(*this));
  members_.Init();
  members_.LayoutTabfields();
  UsersPageMembers::ReloadTexts(classState);
}

PSUsersPage_13::~PSUsersPage_13() {
  // Detached while the controls and members_ still exist, as members are destroyed only after this
  // body.
  Detach(static_cast<VX::PanelObserver&>(*this));
  rolePopUp_.Detach(static_cast<VX::UserControlObserver&>(*this));
  addPopUp_.Detach(static_cast<VX::UserControlObserver&>(*this));
  usersList_.Detach(static_cast<VX::ListBoxObserver&>(*this));
  removeButton_.Detach(static_cast<VX::ButtonItemObserver&>(*this));
}

// Read on the user-interface thread: a request that fails has told the user already and leaves the page empty.
void PSUsersPage_13::PanelOpened(const VX::PanelOpenEvent&) {
  // Disabled before anything can fail, so each failing path below leaves the controls that way.
  members_.DisableControls();
  try {
    Core::ResourceSession<Core::UserRepositoryManager> manager =
        Core::ServerConnectionManager::GetInstance().GetUserManager();
    UsersPageMembers::Users users;
    UsersPageMembers::Roles roles;
    // The && skips the roles when the users could not be read, and TakeOver runs only with both
    // lists complete.
    if (manager->GetUsers(users) && manager->GetRoles(roles)) members_.TakeOver(users, roles);
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  }
}

void PSUsersPage_13::PanelResized(const VX::PanelResizeEvent& event) {
  const int dx = event.GetHorizontalChange();
  const int dy = event.GetVerticalChange();
  // Example: dx 40 and dy 10 make the list 40 wider and 10 higher, move the remove button 10 down
  // and the add pop-up 40 right and 10 down. The role pop-up is not moved here. The columns are
  // laid out last, when the list has its new width.
  usersList_.Resize(dx, dy);
  removeButton_.Move(0, dy);
  addPopUp_.Move(dx, dy);
  members_.LayoutTabfields();
}

void PSUsersPage_13::PanelResizeExited(const VX::PanelResizeEvent&) { members_.LayoutTabfields(); }

void PSUsersPage_13::ListBoxSelectionChanged(const VX::ListBoxSelectionEvent&) { members_.UsersSelectionChanged(); }

void PSUsersPage_13::ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) {
  members_.HeaderClicked(event.GetHeaderItem());
}

short PSUsersPage_13::ListBoxHeaderItemResized(const VX::ListBoxHeaderItemResizeEvent&) {
  members_.LayoutTabfields();
  return 0;
}

void PSUsersPage_13::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &removeButton_) members_.RemoveSelected();
}

void PSUsersPage_13::UserControlChanged(const VX::UserControlChangeEvent& event) {
  // Both pop-ups report through this one callback, so the source decides which action runs.
  if (event.GetSource() == &rolePopUp_) members_.RoleChosen();
  if (event.GetSource() == &addPopUp_) members_.AddChosen();
}

}  // namespace Orvane::Server::ManagementTool::GUI
