#pragma once

#include <Orvane/Server/Management/V1/Permission.hpp>
#include <Orvane/Server/Management/V1/PermissionSet.hpp>
#include <Orvane/Server/Management/V1/Role.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/ListBox.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>

#include "UserInterface/RoleList_13.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// "Role Settings" (32320): the name and permissions of first-generation server roles in an access-right list.
// Either one role, whose column starts with nothing granted, or an array of existing roles with their present
// permissions; roles for comparison show beside them, fixed. OK refuses a name that a comparison role has
// (alert 32003), then writes the permissions (and a changed name of a lone role) into the caller's records;
// when existing roles changed, alert 32041 offers to force their users out of their projects. A permission the
// server does not list is dropped from a written role; one the list shows no row for keeps its state, and a
// role without a column (the permission sets could not be read) keeps its permissions. When the server's
// permissions cannot be read, OK is refused and nothing is written (the repository manager told the user).
// The caller writes the records to the server.
//
// Thread rules: user-interface thread only.
class RoleSettingsDialog_13 : public VX::ModalDialog,
                              public VX::PanelObserver,
                              public VX::ButtonItemObserver,
                              public VX::TextEditObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32320;
  enum Item : short {
    kOkButton = 1,
    kCancelButton = 2,
    kNameLabel = 3,
    kNameEdit = 4,
    kNamesEdit = 5,
    kAccessRightList = 6,
    kSeparator = 7
  };
  using Role = Orvane::Server::Management::V1::Role;
  using RoleArray = QN::Array<Role>;

  // Any of the three may be null; none is owned. REQUIRES: those given outlive the dialog.
  RoleSettingsDialog_13(Role* role, RoleArray* roles, const RoleArray* comparisonRoles);
  ~RoleSettingsDialog_13() override;

 private:
  using PermissionSet = Orvane::Server::Management::V1::PermissionSet;
  using Permission = Orvane::Server::Management::V1::Permission;
  using PermissionList = QN::PagedArray<Permission, 8>;

  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;

  void SetUpList(const QN::PagedArray<PermissionSet, 8>& sets);
  // A column for `role`: granted as its permissions say (or nothing, with `fromNothing`).
  void AddColumn(const Role& role, bool changeable, bool fromNothing);
  void ShowNames();
  // Whether the name typed is a comparison role's; alert 32003 tells the user when it is.
  bool NameClashes() const;
  // Reads the server's permissions and writes the roles; false, writing nothing, when the read failed.
  bool WriteRoles();
  void UpdatePermissions(const PermissionList& permissions);
  // `role`'s new permissions from its column; false, leaving it, when it has no column.
  bool UpdateRole(Role& role, const PermissionList& permissions);
  // Alert 32041, and on "Force Leave Now" the users of the changed roles forced out of their projects.
  void OfferForcedLeave() const;

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::TextEdit nameEdit_;
  VX::TextEdit namesEdit_;
  VX::SingleSelListBox list_;
  VX::Separator separator_;
  RoleList_13 roleList_;
  Role* role_;
  RoleArray* roles_;
  const RoleArray* comparisonRoles_;
  bool nameModified_ = false;
  QN::Array<QN::UniString> changedRoleIds_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
