#pragma once

#include <QN/Array.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/ListBoxObserver.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/TabPage.hpp>
#include <VX/UserControlObserver.hpp>
#include <WB/PopupControl.hpp>
#include <WB/PopupMenu.hpp>

#include "UserInterface/UsersPageMembers.hpp"

namespace WR {
class IRollPanel;
}

namespace Orvane::Server::ManagementTool::GUI {

// The "Users" page (32205) of the project settings for servers of the first management generation: the
// project's members with their roles (UsersPageMembers), edited in the creator's member set as the user works.
// Users and roles are read when the page opens, on the user-interface thread behind the waiting dialog; when
// a read fails the page stays empty and disabled. Users that share a display name are not told apart. The
// page writes nothing to the server: its owner reads the member set and the change record (IsChanged,
// IsEveryoneChanged, GetModifiedUsers) after its dialog closed confirmed.
//
// Thread rules: user-interface thread only.
class PSUsersPage_13 : public VX::TabPage,
                       public VX::PanelObserver,
                       public VX::ListBoxObserver,
                       public VX::ButtonItemObserver,
                       public VX::UserControlObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32205;
  enum Item : short {
    kRolePopUp = 1,
    kUsersList = 2,
    kRemoveButton = 3,
    kAddPopUp = 4,
  };

  using OpenMode = UsersPageMembers::OpenMode;
  using MemberSet = UsersPageMembers::MemberSet;
  using RowData = UsersPageMembers::RowData;
  using GroupUser = UsersPageMembers::GroupUser;
  using SortMethod = UsersPageMembers::SortMethod;

  // The page on `panel`'s tab control, or null for a null panel or a page that cannot be built (never throws).
  // REQUIRES: `members` outlives the page.
  static PSUsersPage_13* Create(MemberSet& members, WR::IRollPanel* panel, OpenMode mode);

  // REQUIRES: `members` outlives the page.
  PSUsersPage_13(MemberSet& members, const VX::TabControl& tabControl, OpenMode mode);
  ~PSUsersPage_13() override;

  bool IsChanged() const { return members_.IsChanged(); }
  bool IsEveryoneChanged() const { return members_.IsEveryoneChanged(); }
  // Login names of the edited members, in edit order, repeats kept.
  const QN::Array<QN::UniString>& GetModifiedUsers() const { return members_.GetModifiedUsers(); }

  // The load-time objects of the page class: the texts "Everyone", "Default" and "Custom".
  static void BuildEveryoneString(const char* row);
  static void BuildDefaultRoleNameString(const char* row);
  static void BuildCustomRoleNameString(const char* row);

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void PanelResizeExited(const VX::PanelResizeEvent& event) override;
  void ListBoxSelectionChanged(const VX::ListBoxSelectionEvent& event) override;
  void ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) override;
  short ListBoxHeaderItemResized(const VX::ListBoxHeaderItemResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void UserControlChanged(const VX::UserControlChangeEvent& event) override;

  static UsersPageMembers::ClassState classState;

  WB::PopupControl rolePopUp_;
  VX::SingleSelListBox usersList_;
  VX::Button removeButton_;
  WB::PopupMenu addPopUp_;
  UsersPageMembers members_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
