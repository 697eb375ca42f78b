/*
 * Fills an access-right list from the server's permission sets when the panel opens and turns its
 * cells back into the caller's role records on an accepted close. Columns are matched to records
 * by role id and rows to permissions by permission id, so neither direction depends on an order.
 * The close runs in a fixed sequence: name check, fresh read of the server's permissions, update
 * of the records, then the offer to log users out. The first two steps can still refuse the close,
 * which is why no record is changed before them.
 */
#include "UserInterface/RoleSettingsDialog_13.hpp"

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"
#include "Messaging/UserUtils.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

using Core::UserRepositoryManager;

constexpr short kRowHeight = 20;
constexpr int16_t kNameExistsAlert = 32003;
constexpr int16_t kRoleChangesAlert = 32041;
constexpr int16_t kForceLeaveNow = 3;

Core::ResourceSession<UserRepositoryManager> UserManager() {
  return Core::ServerConnectionManager::GetInstance().GetUserManager();
}

// The probe carries an id and an empty second argument, so a hit depends on Permission comparing
// and hashing by id alone.
bool HasPermission(const QN::HashSet<UserRepositoryManager::Permission>& permissions, const QN::UniString& id) {
  return permissions.Contains(UserRepositoryManager::Permission(id, QN::UniString()));
}

}  // namespace

// roleList_ works on list_ from its constructor to its destructor, so list_ must stay declared
// before it: members are built in declaration order and destroyed in reverse.
RoleSettingsDialog_13::RoleSettingsDialog_13(Role* role, RoleArray* roles, const RoleArray* comparisonRoles)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      cancelButton_(*this, kCancelButton),
      nameEdit_(*this, kNameEdit),
      namesEdit_(*this, kNamesEdit),
      list_(*this, kAccessRightList),
      separator_(*this, kSeparator),
      roleList_(list_),
      role_(role),
      roles_(roles),
      comparisonRoles_(comparisonRoles) {
  namesEdit_.Hide();
  list_.SetItemHeight(kRowHeight);
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
  nameEdit_.Attach(*this);
}

RoleSettingsDialog_13::~RoleSettingsDialog_13() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Detach(*this);
  cancelButton_.Detach(*this);
  nameEdit_.Detach(*this);
}

void RoleSettingsDialog_13::PanelOpened(const VX::PanelOpenEvent&) {
  try {
    QN::PagedArray<PermissionSet, 8> sets;
    if (UserManager()->GetPermissionSets(sets)) SetUpList(sets);
  } catch (...) {
    // The list stays empty; OK then leaves the roles' permissions as they are.
  }
}

void RoleSettingsDialog_13::SetUpList(const QN::PagedArray<PermissionSet, 8>& sets) {
  for (const PermissionSet& set : sets) {
    roleList_.AddAccessRightGroupDescriptor({set.GetId(), set.GetName()});
    for (const Permission& permission : set.GetPermissions()) {
      roleList_.AddAccessRightDescriptor({permission.GetId(), set.GetId(), permission.GetName()});
    }
  }
  // Columns come after the rights because AddColumn sets cells for the rights known at that
  // moment; a right added later would get {false, false} in them.
  if (role_ != nullptr) AddColumn(*role_, /*changeable=*/true, /*fromNothing=*/true);
  if (roles_ != nullptr) {
    for (const Role& role : *roles_) AddColumn(role, /*changeable=*/true, /*fromNothing=*/false);
  }
  if (comparisonRoles_ != nullptr) {
    for (const Role& role : *comparisonRoles_) {
      // An edited role must not come round again as a comparison: AddRole would ignore the known
      // id and AddColumn would then turn its cells fixed. With A and B edited and A and C
      // compared, the columns are A, B and C, and C alone is fixed.
      const bool edited = roles_ != nullptr && roles_->FindFirstIf([&](const Role& r) {
        return r.GetId() == role.GetId();
      }) != QN::MaxUIndex;
      if (!edited) AddColumn(role, /*changeable=*/false, /*fromNothing=*/false);
    }
  }
  ShowNames();
  roleList_.FullRebuildListBox();
}

void RoleSettingsDialog_13::AddColumn(const Role& role, bool changeable, bool fromNothing) {
  roleList_.AddRole(role.GetId(), role.GetName());
  // Neither lookup can give null here: AddRole has just made sure of the role, and a role has an
  // entry for each right the list knows.
  RoleList_13::Role* column = roleList_.GetRole(role.GetId());
  for (const RoleList_13::AccessRightDescriptor& right : roleList_.EnumerateAccessRights()) {
    *column->GetAccessRightData(right.id) = {!fromNothing && HasPermission(role.GetPermissions(), right.id),
                                             changeable};
  }
}

void RoleSettingsDialog_13::ShowNames() {
  if (role_ != nullptr) {
    nameEdit_.SetText(role_->GetName());
  } else if (roles_ != nullptr && roles_->GetSize() == 1) {
    nameEdit_.SetText(roles_->GetFirst().GetName());
  } else if (roles_ != nullptr) {
    QN::UniString names;
    for (const Role& role : *roles_) names += role.GetName() + "; ";
    nameEdit_.Hide();
    namesEdit_.SetText(names);
    namesEdit_.Show();
  }
}

void RoleSettingsDialog_13::TextEditChanged(const VX::TextEditChangeEvent& event) {
  if (event.GetSource() == &nameEdit_) nameModified_ = true;
}

void RoleSettingsDialog_13::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_);
}

void RoleSettingsDialog_13::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  if (!event.IsAccepted()) return;
  if (NameClashes() || !WriteRoles()) {
    *accepted = false;
    return;
  }
  // The ids are collected from roles_ alone, so a dialog opened with just role_ closes without the
  // offer.
  if (!changedRoleIds_.IsEmpty()) OfferForcedLeave();
}

bool RoleSettingsDialog_13::NameClashes() const {
  if (comparisonRoles_ == nullptr) return false;
  const Role* edited = role_;
  // Only a lone role has an editable name, so several roles never clash. The text is compared as
  // it stands, even if the user did not touch it.
  if (edited == nullptr && roles_ != nullptr && roles_->GetSize() == 1) edited = &roles_->GetFirst();
  if (edited == nullptr) return false;
  const QN::UniString name = nameEdit_.GetText();
  for (const Role& other : *comparisonRoles_) {
    // A comparison role that is the edited role itself keeps its own name.
    const bool itself = edited != role_ && other.GetId() == edited->GetId();
    if (!itself && other.GetName() == name) {
      OVC::LibResAlert(kNameExistsAlert);
      return true;
    }
  }
  return false;
}

bool RoleSettingsDialog_13::WriteRoles() {
  try {
    PermissionList permissions;
    if (!UserManager()->GetPermissions(permissions)) return false;
    UpdatePermissions(permissions);
    return true;
  } catch (...) {
    return false;
  }
}

void RoleSettingsDialog_13::UpdatePermissions(const PermissionList& permissions) {
  if (role_ != nullptr) {
    UpdateRole(*role_, permissions);
    if (nameModified_) role_->SetName(nameEdit_.GetText());
  }
  if (roles_ == nullptr) return;
  for (Role& role : *roles_) {
    // A copy, not a reference: UpdateRole replaces the role's set, and the comparison below needs
    // the old one.
    const QN::HashSet<Permission> before = role.GetPermissions();
    if (!UpdateRole(role, permissions)) continue;
    const QN::HashSet<Permission>& after = role.GetPermissions();
    // Equal sizes do not prove equal sets. From {a, b} to {a, c} both hold two, but c is missing
    // from the old set, so the role counts as changed.
    bool changed = after.GetSize() != before.GetSize();
    for (const Permission& permission : after) changed = changed || !before.Contains(permission);
    if (changed) changedRoleIds_.Push(role.GetId());
  }
  if (roles_->GetSize() == 1 && nameModified_) roles_->GetFirst().SetName(nameEdit_.GetText());
}

bool RoleSettingsDialog_13::UpdateRole(Role& role, const PermissionList& permissions) {
  const RoleList_13::Role* column = roleList_.GetRole(role.GetId());
  if (column == nullptr) return false;
  QN::HashSet<Permission> granted;
  for (const Permission& permission : permissions) {
    const RoleList_13::AccessRightData* cell = column->GetAccessRightData(permission.GetId());
    // A permission without a row was not shown, so it keeps the role's present state.
    const bool keep = cell != nullptr ? cell->granted : role.GetPermissions().Contains(permission);
    if (keep) granted.Add(permission);
  }
  // Set after the loop, since a permission without a row is decided by the role's present set. A
  // role holding {a, x}, where x has no row and a was unticked, ends with {x}.
  role.SetPermissions(granted);
  return true;
}

void RoleSettingsDialog_13::OfferForcedLeave() const {
  if (OVC::LibResAlert(kRoleChangesAlert) != kForceLeaveNow) return;
  try {
    UserRepositoryManager::List<UserRepositoryManager::User> users;
    if (!UserManager()->GetUsers(users)) return;
    UserUtils::Logins logins;
    // Users are picked by default role alone; one without a default role is passed over.
    for (const UserRepositoryManager::User& user : users) {
      const auto& defaultRole = user.GetDefaultRole();
      if (!defaultRole.IsNull() && changedRoleIds_.Contains(defaultRole->GetId())) logins.Add(user.GetLoginName());
    }
    UserUtils::Instance().ForceUsersLogout(logins);
  } catch (...) {
    // The roles are written; whoever is still in a project gets the change at the next join.
  }
}

void RoleSettingsDialog_13::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{okButton_, Follow::MoveX | Follow::MoveY},
                         {cancelButton_, Follow::MoveX | Follow::MoveY},
                         {nameEdit_, Follow::GrowX},
                         {namesEdit_, Follow::GrowX},
                         {list_, Follow::GrowX | Follow::GrowY},
                         {separator_, Follow::MoveY | Follow::GrowX}});
}

}  // namespace Orvane::Server::ManagementTool::GUI
