/*
 * Turns a member's granted and revoked sets into one editable column of effective rights, and that
 * column back into the two sets on OK. PanelOpened adds the rows, reads the member with its
 * default role and fills the columns; PanelCloseRequested remembers whether the close was
 * accepted, and PanelClosed writes only then. Both directions use the copied default role to
 * decide which set a right belongs to, so the copy has to live until the write is done.
 */
#include "UserInterface/EditCustomRoleDialog.hpp"

#include <QN/Guid.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

using Core::UserRepositoryManager;

constexpr int16_t kManagementStrings = 32101;
constexpr int16_t kEveryoneString = 14;
constexpr int16_t kCustomStrings = 32105;
constexpr int16_t kCustomString = 1;

Core::ResourceSession<UserRepositoryManager> UserManager() {
  return Core::ServerConnectionManager::GetInstance().GetUserManager();
}

}  // namespace

// roleList_ is built on list_, so list_ has to stay declared before it: members are initialised in
// the order of their declaration.
EditCustomRoleDialog::EditCustomRoleDialog(Orvane::Server::Management::V1::ProjectMember* member, bool isGroup)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      cancelButton_(*this, kCancelButton),
      nameEdit_(*this, kNameEdit),
      list_(*this, kAccessRightList),
      separator_(*this, kSeparator),
      roleList_(list_),
      isGroup_(isGroup),
      member_(member) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
}

EditCustomRoleDialog::~EditCustomRoleDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Detach(*this);
  cancelButton_.Detach(*this);
}

void EditCustomRoleDialog::PanelOpened(const VX::PanelOpenEvent&) {
  if (member_ == nullptr) return;
  // The rows have to be there before SetupRoleList, which walks them to fill its columns.
  AddAccessRights();
  try {
    QN::UniString name;
    // False means that no default role was copied, and WriteMember later returns early for a user
    // on just that.
    if (!ReadMember(name)) return;
    SetupRoleList();
    if (defaultRole_ != nullptr) name += " (" + defaultRole_->GetName() + ")";
    nameEdit_.SetText(name);
  } catch (...) {
    // The list stays without rows, so OK changes nothing.
  }
}

void EditCustomRoleDialog::AddAccessRights() {
  try {
    UserRepositoryManager::List<UserRepositoryManager::PermissionSet> sets;
    if (!UserManager()->GetPermissionSets(sets)) return;
    for (const auto& set : sets) {
      roleList_.AddAccessRightGroupDescriptor({set.GetId(), set.GetName()});
      for (const auto& permission : set.GetPermissions()) {
        roleList_.AddAccessRightDescriptor({permission.GetId(), set.GetId(), permission.GetName()});
      }
    }
  } catch (...) {
    // The repository manager told the user; the list shows what was read.
  }
}

bool EditCustomRoleDialog::ReadMember(QN::UniString& name) {
  if (isGroup_) {
    name = OVC::GetLibResIndString(kManagementStrings, kEveryoneString);
    return true;
  }
  UserRepositoryManager::User user;
  if (!UserManager()->GetUser(member_->GetMemberId(), user)) {
    // The close is only posted and the result is true, so PanelOpened still goes on to set up the
    // list, with an empty name and no default role. WriteMember would write nothing in that state
    // either.
    PostCloseRequest(VX::kCancel);
    return true;
  }
  // Without a default role there is nothing the custom permissions could be exceptions to: no list.
  if (user.GetDefaultRole().IsNull()) return false;
  // Copied because the user record is local to this method, while the role is needed until
  // PanelClosed.
  defaultRole_ = std::make_unique<Orvane::Server::Management::V1::Role>(*user.GetDefaultRole());
  name = user.GetName();
  return true;
}

void EditCustomRoleDialog::SetupRoleList() {
  const IdSet inDefaultRole = DefaultRolePermissionIds();
  const IdSet granted = member_->GetGrantedPermissions();
  const IdSet revoked = member_->GetRevokedPermissions();
  // A freshly generated id keeps the custom column apart from the default role's column, which
  // goes by the role's own id.
  customColumnId_ = QN::Guid::Generate().ToUniString();
  roleList_.AddRole(customColumnId_, OVC::GetLibResIndString(kCustomStrings, kCustomString));
  RoleList_13::Role* custom = roleList_.GetRole(customColumnId_);
  for (const RoleList_13::AccessRightDescriptor& right : roleList_.EnumerateAccessRights()) {
    const bool fromRole = inDefaultRole.Contains(right.id);
    // With role rights A and B, B revoked and C granted, the column shows A and C on and B off.
    const bool effective = fromRole ? !revoked.Contains(right.id) : granted.Contains(right.id);
    *custom->GetAccessRightData(right.id) = {effective, /*changeable=*/true};
  }
  if (defaultRole_ != nullptr) {
    roleList_.AddRole(defaultRole_->GetId(), defaultRole_->GetName());
    RoleList_13::Role* role = roleList_.GetRole(defaultRole_->GetId());
    for (const RoleList_13::AccessRightDescriptor& right : roleList_.EnumerateAccessRights()) {
      *role->GetAccessRightData(right.id) = {inDefaultRole.Contains(right.id), /*changeable=*/false};
    }
  }
  roleList_.FullRebuildListBox();
}

EditCustomRoleDialog::IdSet EditCustomRoleDialog::DefaultRolePermissionIds() const {
  IdSet ids;
  if (defaultRole_ != nullptr) {
    for (const auto& permission : defaultRole_->GetPermissions()) ids.Add(permission.GetId());
  }
  return ids;
}

void EditCustomRoleDialog::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool*) {
  accepted_ = event.IsAccepted();
}

void EditCustomRoleDialog::PanelClosed(const VX::PanelCloseEvent&) {
  if (accepted_ && member_ != nullptr) {
    try {
      WriteMember();
    } catch (...) {
      // The member stays as it was.
    }
  }
  // Released only after the write, since WriteMember takes a missing role of a user as a sign that
  // there was nothing to edit.
  defaultRole_.reset();
}

void EditCustomRoleDialog::WriteMember() {
  UserRepositoryManager::List<UserRepositoryManager::Permission> permissions;
  if (!UserManager()->GetPermissions(permissions)) return;
  // A user without a default role copy never got a list to edit.
  if (!isGroup_ && defaultRole_ == nullptr) return;
  const RoleList_13::Role* custom = roleList_.GetRole(customColumnId_);
  if (custom == nullptr) return;
  const IdSet inDefaultRole = DefaultRolePermissionIds();
  // These are working copies: the member gets both sets only after the loop, so an exception on
  // the way leaves it unchanged.
  IdSet granted = member_->GetGrantedPermissions();
  IdSet revoked = member_->GetRevokedPermissions();
  bool changed = false;
  for (const auto& permission : permissions) {
    const QN::UniString& id = permission.GetId();
    const RoleList_13::AccessRightData* cell = custom->GetAccessRightData(id);
    // A right the list does not show was not edited: it keeps its state.
    if (cell == nullptr) continue;
    const bool fromRole = inDefaultRole.Contains(id);
    // A right of the default role is kept unless revoked; any other is had only when granted.
    IdSet& exceptions = fromRole ? revoked : granted;
    // Switching off role right B makes this true and adds B to the revoked set; switching it on
    // again deletes B there. A right C outside the role goes the same way through the granted set,
    // with on and off swapped.
    const bool wantException = fromRole ? !cell->granted : cell->granted;
    if (wantException && !exceptions.Contains(id)) {
      exceptions.Add(id);
      changed = true;
    } else if (!wantException && exceptions.Contains(id)) {
      exceptions.Delete(id);
      changed = true;
    }
  }
  member_->SetGrantedPermissions(granted);
  member_->SetRevokedPermissions(revoked);
  // True only if an id was added or deleted, so OK on an unedited list ends with false.
  changed_ = changed;
}

void EditCustomRoleDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_);
}

void EditCustomRoleDialog::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{okButton_, Follow::MoveX | Follow::MoveY},
                         {cancelButton_, Follow::MoveX | Follow::MoveY},
                         {nameEdit_, Follow::GrowX},
                         {list_, Follow::GrowX | Follow::GrowY},
                         {separator_, Follow::MoveY | Follow::GrowX}});
}

}  // namespace Orvane::Server::ManagementTool::GUI
