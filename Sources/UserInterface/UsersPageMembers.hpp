#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <Orvane/Server/Management/V1/ProjectMember.hpp>
#include <Orvane/Server/Management/V1/Role.hpp>
#include <Orvane/Server/Management/V2/User.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/SingleSelListBox.hpp>
#include <WB/PopupControl.hpp>
#include <WB/PopupMenu.hpp>

#include "Base/LoadTimeObject.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The member editing that the users and roles pages of both server generations share: a project's member set
// shown as rows of a users list (name, role and the role pop-up's column), the role pop-up of the selected
// row, the "Add" pop-up of the groups and server users that are not members, and Remove. Every edit changes
// the member set at once; role choices and accepted custom-role edits are recorded for the page's owner,
// which decides from them whom to force out of the project. Nothing is written to the server.
//
// A member's role id means: empty, the user's default role (for a group, "Default"); the id of the user's
// default role, custom permissions on top of it ("Custom"); any other id, that role.
//
// The two generations differ in three places: a group without a role id is "Custom" on the second when it
// has permissions of its own and always "Default" on the first; "Default" for a group clears its permissions
// on the second and keeps them on the first; "Custom" for a user without a default role empties the role id
// on the second and keeps it on the first. The first generation also leaves the role pop-up's state alone.
//
// Thread rules: user-interface thread only.
class UsersPageMembers {
 public:
  using ProjectMember = Orvane::Server::Management::V1::ProjectMember;
  using MemberSet = QN::HashSet<ProjectMember>;
  using User = Orvane::Server::Management::V2::User;
  using Role = Orvane::Server::Management::V1::Role;
  using Users = QN::PagedArray<User, 8>;
  using Roles = QN::PagedArray<Role, 8>;

  enum class Generation { First, Second };
  // Editable: every edit; read-only: the list can be looked at and sorted.
  enum class OpenMode { Editable = 1, ReadOnly = 2 };
  enum SortMethod : int32_t { kByName = 1, kByRole = 2 };
  // A row's role kind; kNoKind for a role id that names no offered role, or a user without one.
  enum Kind : int32_t { kNoKind = 0, kRoleKind = 1, kDefaultKind = 2, kCustomKind = 3 };
  // The users list's columns; the third carries the role pop-up.
  enum Column : short { kNameColumn = 1, kRoleColumn = 2, kPopUpColumn = 3 };
  // Item data of the role pop-up's entries besides the roles' indexes (0 and above).
  enum RoleChoice : int64_t {
    kGroupDefault = -1,
    kUserDefault = -2,
    kCustomChoice = -3,
    kEditCustomChoice = -4,
  };

  struct RowData {
    User user;  // for a group: a blank record whose id is the group's
    Role role;
    int32_t kind = kNoKind;
  };
  struct GroupUser {
    QN::UniString id;
    bool inProject = false;
  };

  // What is class-wide for one page class: its three texts (built at load with their English texts and read
  // again from the library's resources by every page) and its sort order, which carries over to the next
  // opening of that class's page but not to the other generation's.
  struct ClassState {
    OVC::Inner::LoadTimeObject<QN::UniString> everyone;
    OVC::Inner::LoadTimeObject<QN::UniString> defaultRoleName;
    OVC::Inner::LoadTimeObject<QN::UniString> customRoleName;
    SortMethod sortMethod = kByName;
    bool sortAscending = true;
  };

  // The page's items; the page owns them.
  struct Controls {
    VX::SingleSelListBox& users;
    WB::PopupControl& rolePopUp;
    WB::PopupMenu& addPopUp;
    VX::Button& removeButton;
  };

  // What differs by page. `editCustomRole` runs the generation's custom-role dialog over the member and says
  // whether it changed it; `listRebuilt` follows every rebuild of the users list; `statusUpdated` follows
  // every update of the buttons' states.
  struct Hooks {
    std::function<bool(ProjectMember& member, bool isGroup)> editCustomRole;
    std::function<void()> listRebuilt;
    std::function<void()> statusUpdated;
  };

  // REQUIRES: `members`, the controls and `state` outlive the editor.
  UsersPageMembers(MemberSet& members, Controls controls, Generation generation, OpenMode mode, ClassState& state,
                   Hooks hooks);

  // The texts of `state` read again from the library's resources.
  static void ReloadTexts(ClassState& state);
  // Builds one of the texts of a class state with its English text; its destruction goes to the exit list.
  static void BuildText(OVC::Inner::LoadTimeObject<QN::UniString>& text, const char* english, const char* row);

  // The users list's headers, the pop-ups' looks.
  void Init();
  // The users list's columns after a resize of the list or of its first header.
  void LayoutTabfields();
  void DisableControls();
  // The server's users and roles become the page's: the Everyone group, the users that may be offered and
  // the roles that may be offered, then the rows of the members; the change record starts empty.
  void TakeOver(const Users& users, const Roles& roles);

  void UpdateControlsStatus();
  void UsersSelectionChanged();
  void HeaderClicked(short headerItem);
  void RoleChosen();
  void AddChosen();
  void RemoveSelected();

  bool IsEditable() const { return mode_ == OpenMode::Editable; }
  bool IsChanged() const { return changed_; }
  bool IsEveryoneChanged() const { return everyoneChanged_; }
  const QN::Array<QN::UniString>& GetModifiedUsers() const { return modifiedUsers_; }
  const std::vector<RowData>& GetRows() const { return rows_; }

 private:
  void GetGroupUsers();
  void FillUsersArray(const Users& users);
  void FillRolesArray(const Roles& roles);
  void SetUpListBoxData();
  void SortUsersArray(QN::UniString key);
  void UpdateControls(const QN::UniString& key);
  void RefreshRoleControl();
  void PlaceRolePopUp(short row);
  void RebuildAddPopUp();
  void ApplyCustomRole(RowData& row, ProjectMember& member, short chosen);
  // False only when the server reported that the user of `row` no longer exists.
  bool UserStillExists(const RowData& row) const;
  void RecordChange(const RowData& row);

  RowData* SelectedRow();
  const ProjectMember* FindMember(const QN::UniString& id) const;
  bool GetUser(const QN::UniString& id, User& user) const;
  bool IsGroupUser(const QN::UniString& id) const;
  bool IsEveryone(const RowData& row) const;
  void SetGroupUserStateInProject(const QN::UniString& id, bool inProject);
  bool AllGroupUserInProject() const;
  int GroupUsersNotInProject() const;
  QN::UniString NameText(const RowData& row) const;
  QN::UniString RoleText(const RowData& row) const;
  bool SortsBefore(const RowData& a, const RowData& b) const;

  MemberSet& members_;
  Controls controls_;
  Generation generation_;
  OpenMode mode_;
  ClassState& state_;
  Hooks hooks_;

  std::vector<RowData> rows_;  // row i is list item i + 1
  std::vector<GroupUser> groups_;
  std::vector<User> availableUsers_;
  std::vector<Role> roles_;
  bool everyoneChanged_ = false;
  bool changed_ = false;
  QN::Array<QN::UniString> modifiedUsers_;
  short minimumRoleWidth_ = 0;
};

}  // namespace Orvane::Server::ManagementTool::GUI
