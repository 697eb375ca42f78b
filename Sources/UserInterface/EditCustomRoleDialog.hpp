#pragma once

#include <memory>

#include <Orvane/Server/Management/V1/ProjectMember.hpp>
#include <Orvane/Server/Management/V1/Role.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/ListBox.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/TextEdit.hpp>

#include "UserInterface/RoleList_13.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// "Edit Custom Role" (32330): gives one project member custom permissions in an access-right list with one
// editable column, "Custom", showing the member's effective permissions. A user's start from the user's
// default role (shown beside it, fixed): OK writes the rights taken away into the member's revoked set and
// the rights added into its granted set. A group (Everyone) starts from nothing: OK writes its granted set.
// Nothing is written to the server. A user whose record cannot be read closes the dialog as cancelled; a user
// without a default role gets an empty list, so OK changes nothing. Only rights the list shows are written:
// a right without a row keeps its state.
//
// The users pages of the two server generations each have their own class of it (EditCustomRoleDialog_13 and
// EditCustomRoleDialog_14); both are this dialog.
//
// Thread rules: user-interface thread only.
class EditCustomRoleDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32330;
  enum Item : short {
    kOkButton = 1,
    kCancelButton = 2,
    kNameLabel = 3,
    kNameEdit = 4,
    kAccessRightList = 5,
    kSeparator = 6
  };

  // `member` (null: the dialog shows nothing) is edited in place on OK. REQUIRES: it outlives the dialog.
  EditCustomRoleDialog(Orvane::Server::Management::V1::ProjectMember* member, bool isGroup);
  ~EditCustomRoleDialog() override;

  // Whether the last OK changed the member's granted or revoked permissions.
  bool IsChanged() const { return changed_; }

 private:
  using IdSet = QN::HashSet<QN::UniString>;

  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelClosed(const VX::PanelCloseEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  // The server's permission sets as the list's groups and rows.
  void AddAccessRights();
  // The member's name, with its default role copied for a user (a group has none, so every right counts
  // as outside a role); false when the user cannot be shown.
  bool ReadMember(QN::UniString& name);
  void SetupRoleList();
  // Writes the Custom column into the member's sets.
  void WriteMember();
  IdSet DefaultRolePermissionIds() const;

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::TextEdit nameEdit_;
  VX::SingleSelListBox list_;
  VX::Separator separator_;
  RoleList_13 roleList_;
  bool isGroup_;
  bool changed_ = false;
  bool accepted_ = false;
  Orvane::Server::Management::V1::ProjectMember* member_;
  std::unique_ptr<Orvane::Server::Management::V1::Role> defaultRole_;
  QN::UniString customColumnId_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
