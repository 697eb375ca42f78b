/*
 * Keeps the editor's lists in step with the controls that show them. TakeOver turns the server's
 * users and roles and the project's member set into rows, and keeps the remaining users for the
 * Add pop-up. Sort clicks and completed edits change that state and then go through
 * SortUsersArray, which sorts the rows and has UpdateControls rebuild the list, both pop-ups and
 * the button states. List and pop-up items are tied to the vectors by position alone, so the code
 * that fills a control and the code that decodes a choice from it must change together.
 */
#include "UserInterface/UsersPageMembers.hpp"

#include <algorithm>

#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>

#include "Base/LibraryExitList.hpp"
#include "Base/UIUtilities.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace V1 = Orvane::Server::Management::V1;

namespace {

// Resource id of the string list; the constants down to kCustomSuffix are indexes into it, so they
// have to agree with the library's resources.
constexpr short kStrings = 32101;
constexpr short kAddText = 8;
constexpr short kDefaultText = 11;
constexpr short kCustomText = 12;
constexpr short kEditCustomText = 13;
constexpr short kEveryoneText = 14;
constexpr short kNameHeader = 17;
constexpr short kRoleHeader = 18;
constexpr short kCustomSuffix = 32;

// Alignment and truncation arguments for SetTabFieldProperties.
constexpr short kLeft = 0;
constexpr short kCentred = 256;
constexpr short kNoTruncation = 0;
constexpr short kTruncateEnd = 1;

constexpr short kArrowNone = 0;
constexpr short kArrowUp = 1;
constexpr short kArrowDown = 2;

// The Add pop-up's button shows a text; the role pop-up is an arrow only.
constexpr short kTextButton = 0;
constexpr short kArrowButton = 3;

// The leading space is part of the result, so callers append it directly to a name: "Admin"
// followed by Parenthesised("x") reads "Admin (x)".
QN::UniString Parenthesised(const QN::UniString& text) { return " (" + text + ")"; }

}  // namespace

// Copying Controls copies references only, so the editor works on the page's own items, and sort
// changes written to the class state are seen by whoever else holds it.
UsersPageMembers::UsersPageMembers(MemberSet& members, Controls controls, Generation generation, OpenMode mode,
                                   ClassState& state, Hooks hooks)
    : members_(members),
      controls_(controls),
      generation_(generation),
      mode_(mode),
      state_(state),
      hooks_(std::move(hooks)) {}

void UsersPageMembers::BuildText(OVC::Inner::LoadTimeObject<QN::UniString>& text, const char* english,
                                 const char* row) {
  text.Build(english);
  // The lambda holds a reference to the text, not a copy, so the text object itself must still
  // exist when the exit list runs.
  OVC::Inner::AtLibraryExit(row, [&text] { text.Destroy(); });
}

void UsersPageMembers::ReloadTexts(ClassState& state) {
  state.everyone.Get() = OVC::GetLibResIndString(kStrings, kEveryoneText);
  state.defaultRoleName.Get() = OVC::GetLibResIndString(kStrings, kDefaultText);
  state.customRoleName.Get() = OVC::GetLibResIndString(kStrings, kCustomText);
}

// Must run before LayoutTabfields, which relies on the minimum role width taken here. With a list
// 400 wide, the minimum is 50 and both visible columns start out 200 wide.
void UsersPageMembers::Init() {
  VX::SingleSelListBox& users = controls_.users;
  const short width = users.GetItemWidth();
  minimumRoleWidth_ = static_cast<short>(width / 8);
  // The number of the last column doubles as the column count, so a column added after it has to
  // change this argument as well.
  users.SetTabFieldCount(kPopUpColumn);
  users.SetHeaderFlags(/*hasHeader=*/true);
  users.SetHeaderPushableButtons(/*pushable=*/true);
  for (short header : {kNameColumn, kRoleColumn}) users.SetHeaderItemSizeableFlag(header, /*sizeable=*/true);
  users.SetHeaderItemText(kNameColumn, OVC::GetLibResIndString(kStrings, kNameHeader));
  users.SetHeaderItemText(kRoleColumn, OVC::GetLibResIndString(kStrings, kRoleHeader));
  const short half = static_cast<short>(width / 2);
  users.SetTabFieldBeginEndPosition(kNameColumn, 0, half);
  users.SetTabFieldBeginEndPosition(kRoleColumn, half, width);
  controls_.addPopUp.SetButtonType(kTextButton);
  controls_.addPopUp.SetButtonText(OVC::GetLibResIndString(kStrings, kAddText));
  controls_.rolePopUp.SetButtonType(kArrowButton);
  // Four less than the row height, so that the button, once centred by PlaceRolePopUp, leaves a
  // gap of two above and below it within its row.
  const int side = users.GetItemHeight() - 4;
  controls_.rolePopUp.SetSize(side, side);
  controls_.rolePopUp.Hide();
}

// The name column keeps its width unless the role column would fall below its minimum; the role pop-up's
// column takes one and a half rows' height at the right end.
void UsersPageMembers::LayoutTabfields() {
  VX::SingleSelListBox& users = controls_.users;
  const short width = users.GetItemWidth();
  // The current width is read back from the list, so a header the user has dragged keeps its size
  // through the next layout.
  short first =
      static_cast<short>(users.GetTabFieldEndPosition(kNameColumn) - users.GetTabFieldBeginPosition(kNameColumn));
  short second = static_cast<short>(width - first);
  // Example with a list 400 wide and a minimum of 50: a name column dragged to 380 would leave the
  // role column 20, so the role column gets 50 and the name column is cut to 350. Both paths end
  // with first + second equal to width.
  if (second < minimumRoleWidth_) {
    second = minimumRoleWidth_;
    first = static_cast<short>(width - second);
  }
  const short popUpWidth = static_cast<short>(1.5 * users.GetItemHeight());
  // With a width of 400, a name column of 200 and rows 20 high, the pop-up column takes 30 and the
  // role column ends at 370. The maximum keeps the end from falling before the start when the role
  // column is narrower than the pop-up column.
  const short roleEnd = static_cast<short>(std::max<int>(first, first + second - popUpWidth));
  users.SetTabFieldProperties(kNameColumn, 0, first, kLeft, kTruncateEnd, /*separator=*/false, /*status=*/true);
  users.SetTabFieldProperties(kRoleColumn, first, roleEnd, kLeft, kTruncateEnd, /*separator=*/false,
                              /*status=*/true);
  users.SetTabFieldProperties(kPopUpColumn, roleEnd, width, kCentred, kNoTruncation, /*separator=*/false,
                              /*status=*/true);
  // The pop-up is positioned from the column's bounds, so it can only be placed after the columns
  // have been set.
  PlaceRolePopUp(users.GetSelectedItem());
}

void UsersPageMembers::DisableControls() {
  controls_.users.Disable();
  controls_.removeButton.Disable();
  controls_.addPopUp.Disable();
}

// The order matters: SetUpListBoxData asks the groups whether a member is a group, copies user
// records out of availableUsers_ and looks role ids up in roles_, so all three must be filled
// first. The controls disabled at the start get their state back from the UpdateControlsStatus
// call at the end of the list rebuild.
void UsersPageMembers::TakeOver(const Users& users, const Roles& roles) {
  DisableControls();
  GetGroupUsers();
  FillUsersArray(users);
  FillRolesArray(roles);
  SetUpListBoxData();
  changed_ = false;
  everyoneChanged_ = false;
  modifiedUsers_.Clear();
}

void UsersPageMembers::GetGroupUsers() { groups_.push_back(GroupUser{V1::GroupIdentifiers::EveryOne, false}); }

void UsersPageMembers::FillUsersArray(const Users& users) {
  availableUsers_.clear();
  for (const User& user : users) {
    // SetUpListBoxData finds members through this same list, so leaving a user out here also means
    // that a project member with that id gets no row.
    if (!user.IsExcluded()) availableUsers_.push_back(user);
  }
}

void UsersPageMembers::FillRolesArray(const Roles& roles) {
  roles_.clear();
  for (const Role& role : roles) {
    // A member holding a role that is left out here keeps its role id, but its row stays at
    // kNoKind with an empty role text, unless the role is the user's own default role, which is
    // compared first.
    if (!role.IsExcluded()) roles_.push_back(role);
  }
}

// Gives each member that can be shown a row and takes its user out of availableUsers_, so that a
// user is either a row or an Add entry. The member set itself is only read.
void UsersPageMembers::SetUpListBoxData() {
  rows_.clear();
  for (const ProjectMember& member : members_) {
    const bool group = IsGroupUser(member.GetMemberId());
    if (group) SetGroupUserStateInProject(member.GetMemberId(), /*inProject=*/true);
    RowData row;
    if (!GetUser(member.GetMemberId(), row.user)) {
      if (!group) continue;  // a user the server did not offer stays a member without a row
      row.user.SetId(member.GetMemberId());
    }
    const QN::Ref<Role, QN::Counter>& defaultRole = row.user.GetDefaultRole();
    if (!member.GetRoleId().IsEmpty()) {
      // Tested before the search in roles_, because the default role can be among the offered
      // roles too and would then be shown as a plain role instead of "Custom".
      if (!defaultRole.IsNull() && defaultRole->GetId() == member.GetRoleId()) {
        row.role = *defaultRole;
        row.kind = kCustomKind;
      } else if (auto role = std::find_if(roles_.begin(), roles_.end(),
                                          [&member](const Role& r) { return r.GetId() == member.GetRoleId(); });
                 role != roles_.end()) {
        row.role = *role;
        row.kind = kRoleKind;
      }
    } else if (group) {
      const bool ownPermissions =
          !member.GetGrantedPermissions().IsEmpty() || !member.GetRevokedPermissions().IsEmpty();
      row.kind = generation_ == Generation::Second && ownPermissions ? kCustomKind : kDefaultKind;
    } else if (!defaultRole.IsNull()) {
      row.role = *defaultRole;
      row.kind = kRoleKind;
    }
    std::erase_if(availableUsers_, [&row](const User& user) { return user.GetId() == row.user.GetId(); });
    rows_.push_back(std::move(row));
  }
  SortUsersArray(QN::UniString());
}

bool UsersPageMembers::IsEveryone(const RowData& row) const {
  return row.user.GetId() == V1::GroupIdentifiers::EveryOne;
}

// A group's row holds a record with nothing but an id set, so the text for Everyone comes from the
// class state instead of the user's name.
QN::UniString UsersPageMembers::NameText(const RowData& row) const {
  return IsEveryone(row) ? state_.everyone.Get() : row.user.GetName();
}

QN::UniString UsersPageMembers::RoleText(const RowData& row) const {
  switch (row.kind) {
    case kDefaultKind:
      return state_.defaultRoleName.Get();
    case kCustomKind:
      return state_.customRoleName.Get();
    case kRoleKind:
      return row.role.GetName();
    default:
      return QN::UniString();
  }
}

// Compares the texts as displayed, except that the default-role suffix added in UpdateControls
// plays no part. Descending order uses order > 0 rather than negating the ascending test, since a
// comparison that answers true for equal rows would break the strict ordering std::stable_sort
// requires.
bool UsersPageMembers::SortsBefore(const RowData& a, const RowData& b) const {
  const bool byRole = state_.sortMethod == kByRole;
  const int order = byRole ? RoleText(a).Compare(RoleText(b), QN::CaseInsensitive)
                           : NameText(a).Compare(NameText(b), QN::CaseInsensitive);
  return state_.sortAscending ? order < 0 : order > 0;
}

// The key is the id of the user to select after the rebuild; an empty key stands for the row
// selected now. It has to be read before sorting, while the list's item numbers still match the
// rows. After an edit that erased the selected row, the same item number already means the next
// row: with rows A, B, C and B removed, item 2 is C and becomes selected; with C removed, item 3
// is out of range and nothing is selected.
void UsersPageMembers::SortUsersArray(QN::UniString key) {
  if (key.IsEmpty()) {
    if (const RowData* selected = SelectedRow()) key = selected->user.GetId();
  }
  std::stable_sort(rows_.begin(), rows_.end(),
                   [this](const RowData& a, const RowData& b) { return SortsBefore(a, b); });
  UpdateControls(key);
}

// Rebuilds the list from rows_ in their present order, appending one item per row, which is what
// lets SelectedRow turn an item number back into a row.
void UsersPageMembers::UpdateControls(const QN::UniString& key) {
  VX::SingleSelListBox& users = controls_.users;
  users.DisableDraw();
  users.DeleteAllItems();
  short selected = 0;
  for (const RowData& row : rows_) {
    const short item = users.AppendItem();
    users.SetTabItemText(item, kNameColumn, NameText(row));
    QN::UniString role = RoleText(row);
    const QN::Ref<Role, QN::Counter>& defaultRole = row.user.GetDefaultRole();
    if (row.kind == kRoleKind && !defaultRole.IsNull() && defaultRole->GetId() == row.role.GetId()) {
      role += Parenthesised(state_.defaultRoleName.Get());
    }
    users.SetTabItemText(item, kRoleColumn, role);
    if (!key.IsEmpty() && row.user.GetId() == key) selected = item;
  }
  // Has to come before RefreshRoleControl, which finds its row through the list's selection. If no
  // row matched the key, selected is still 0 and PlaceRolePopUp hides the role pop-up.
  if (selected != 0) users.SelectItem(selected);
  RefreshRoleControl();
  PlaceRolePopUp(selected);
  for (short header : {kNameColumn, kRoleColumn}) {
    short arrow = kArrowNone;
    // Comparing a column with a sort method works because the numbers agree: kNameColumn and
    // kByName are 1, kRoleColumn and kByRole are 2. Renumbering one enum would put the arrow on
    // the wrong header.
    if (header == state_.sortMethod) arrow = state_.sortAscending ? kArrowUp : kArrowDown;
    users.SetHeaderItemArrowType(header, arrow);
  }
  users.EnableDraw();
  if (hooks_.listRebuilt) hooks_.listRebuilt();
  // Goes before UpdateControlsStatus, which enables the Add pop-up according to its item count.
  RebuildAddPopUp();
  UpdateControlsStatus();
}

// AddChosen decodes the chosen position from this layout: groups outside the project, a separator
// if there were any, then the available users in vector order.
void UsersPageMembers::RebuildAddPopUp() {
  WB::PopupMenu& add = controls_.addPopUp;
  add.DeleteAllItems();
  bool anyGroup = false;
  for (const GroupUser& group : groups_) {
    if (group.inProject) continue;
    add.AppendItem(group.id == V1::GroupIdentifiers::EveryOne ? state_.everyone.Get() : QN::UniString());
    anyGroup = true;
  }
  if (anyGroup) add.AppendSeparator();
  for (const User& user : availableUsers_) add.AppendItem(user.GetName());
}

void UsersPageMembers::UpdateControlsStatus() {
  // Enabled in read-only mode too, since looking through the list and sorting it stay possible
  // there.
  controls_.users.Enable();
  const bool selected = IsEditable() && SelectedRow() != nullptr;
  controls_.removeButton.SetStatus(selected);
  controls_.addPopUp.SetStatus(IsEditable() && controls_.addPopUp.GetItemCount() > 0);
  if (generation_ == Generation::Second) controls_.rolePopUp.SetStatus(selected);
  if (hooks_.statusUpdated) hooks_.statusUpdated();
}

// Moves the role pop-up over the given list row, counted from 1. Row 0, the value for no
// selection, and rows past the end hide it.
void UsersPageMembers::PlaceRolePopUp(short row) {
  WB::PopupControl& popUp = controls_.rolePopUp;
  const VX::SingleSelListBox& users = controls_.users;
  if (row < 1 || row > users.GetItemCount()) {
    popUp.Hide();
    return;
  }
  const VX::Rect list = users.GetRect();
  const VX::Rect current = popUp.GetRect();
  const int height = users.GetItemHeight();
  // Centred in its column: with the column running from 370 to 400 and a button 16 wide, it starts
  // 377 right of the list's left edge.
  const int x =
      list.GetLeft() + users.GetTabFieldBeginPosition(kPopUpColumn) +
      (users.GetTabFieldEndPosition(kPopUpColumn) - users.GetTabFieldBeginPosition(kPopUpColumn) - current.GetWidth()) /
          2;
  // The scroll position is counted in rows. With the list's top at 100, rows 20 high, a button 16
  // high, row 5 and a scroll position of 2, y is 100 + 2 * 20 + 2 = 142.
  const int y = list.GetTop() + (row - 1 - users.GetScrollPosition()) * height + (height - current.GetHeight()) / 2;
  popUp.SetPosition(x, y);
  popUp.Show();
}

void UsersPageMembers::UsersSelectionChanged() {
  UpdateControlsStatus();
  PlaceRolePopUp(controls_.users.GetSelectedItem());
  RefreshRoleControl();
}

void UsersPageMembers::HeaderClicked(short headerItem) {
  const SortMethod method = headerItem == kRoleColumn ? kByRole : kByName;
  // A click on the other column starts ascending; a click on the current sort column reverses the
  // direction.
  state_.sortAscending = method != state_.sortMethod ? true : !state_.sortAscending;
  state_.sortMethod = method;
  SortUsersArray(QN::UniString());
}

// Builds the entries in a fixed order: default entry, separator, the other roles, separator, the
// custom entry, the edit entry. RoleChosen and ApplyCustomRole rely on the default being item 1
// and the edit entry being last. With three roles, one of them the user's default, the roles are
// items 3 and 4, custom is 6 and edit is 7.
void UsersPageMembers::RefreshRoleControl() {
  WB::PopupControl& popUp = controls_.rolePopUp;
  popUp.DeleteAllItems();
  const RowData* row = SelectedRow();
  if (row == nullptr) return;
  const QN::Ref<Role, QN::Counter>& defaultRole = row->user.GetDefaultRole();
  if (IsGroupUser(row->user.GetId())) {
    popUp.SetItemData(popUp.AppendItem(state_.defaultRoleName.Get()), kGroupDefault);
    if (row->kind == kDefaultKind) popUp.SelectItem(1);
  } else {
    const QN::UniString text =
        defaultRole.IsNull() ? QN::UniString()
                             : defaultRole->GetName() + Parenthesised(OVC::GetLibResIndString(kStrings, kDefaultText));
    popUp.SetItemData(popUp.AppendItem(text), kUserDefault);
    if (!defaultRole.IsNull() && row->role.GetId() == defaultRole->GetId()) popUp.SelectItem(1);
  }
  popUp.AppendSeparator();
  const QN::UniString customSuffix = OVC::GetLibResIndString(kStrings, kCustomSuffix);
  for (size_t i = 0; i < roles_.size(); ++i) {
    const Role& role = roles_[i];
    if (!defaultRole.IsNull() && defaultRole->GetId() == role.GetId()) {
      // The user's default role already stands as item 1, so it gets no second entry; item 1 takes
      // over its index instead, and choosing it is then handled like choosing any other role.
      popUp.SetItemData(1, static_cast<int64_t>(i));
      continue;
    }
    const short item = popUp.AppendItem(role.GetName() + customSuffix);
    popUp.SetItemData(item, static_cast<int64_t>(i));
    if (row->kind == kRoleKind && role.GetId() == row->role.GetId()) popUp.SelectItem(item);
  }
  popUp.AppendSeparator();
  const short custom = popUp.AppendItem(state_.customRoleName.Get());
  popUp.SetItemData(custom, kCustomChoice);
  // Comes after the role selections on purpose: a custom row can carry the user's default role, in
  // which case item 1 was selected above and has to give way to this entry.
  if (row->kind == kCustomKind) popUp.SelectItem(custom);
  const short edit = popUp.AppendItem(OVC::GetLibResIndString(kStrings, kEditCustomText));
  popUp.SetItemData(edit, kEditCustomChoice);
  popUp.EnableItem(edit, /*enabled=*/row->kind == kCustomKind);
}

// Reads the choice from the pop-up and applies it to the selected row and its member together. The
// row pointer is valid only until rows_ is changed or sorted, so nothing uses it after
// SortUsersArray.
void UsersPageMembers::RoleChosen() {
  RowData* row = SelectedRow();
  if (row == nullptr) return;
  const ProjectMember* found = FindMember(row->user.GetId());
  if (found == nullptr) return;
  // The entry found in the set is const and goes away with Delete, so the edit is made on a copy
  // that is added back at the end.
  ProjectMember member = *found;
  members_.Delete(member);
  WB::PopupControl& popUp = controls_.rolePopUp;
  const short chosen = popUp.GetSelectedItem();
  // Without a valid selection there is no item data to read, and the choice counts as custom.
  const int64_t data = chosen >= 1 && chosen <= popUp.GetItemCount() ? popUp.GetItemData(chosen) : kCustomChoice;
  const bool group = IsGroupUser(row->user.GetId());
  const QN::Ref<Role, QN::Counter>& defaultRole = row->user.GetDefaultRole();
  // Non-negative data is an index into roles_, not an item number; the special choices are
  // negative and fall through to the branches below.
  if (data >= 0 && static_cast<size_t>(data) < roles_.size()) {
    row->role = roles_[static_cast<size_t>(data)];
    row->kind = kRoleKind;
    if (!defaultRole.IsNull() && defaultRole->GetId() == row->role.GetId()) {
      member.SetRoleId(QN::UniString());
    } else {
      member.SetRoleId(row->role.GetId());
      RecordChange(*row);
    }
  } else if (group && chosen == 1) {
    row->kind = kDefaultKind;
    member.SetRoleId(QN::UniString());
    if (generation_ == Generation::Second) {
      member.SetGrantedPermissions({});
      member.SetRevokedPermissions({});
    }
  } else {
    ApplyCustomRole(*row, member, chosen);
    // The custom-role step found the user gone from the server. The member was already deleted
    // above and is not added back, and the user does not return to availableUsers_, so the Add
    // pop-up will not offer it again.
    if (!group && !UserStillExists(*row)) {
      rows_.erase(rows_.begin() + (row - rows_.data()));
      SortUsersArray(QN::UniString());
      return;
    }
  }
  popUp.EnableItem(popUp.GetItemCount(), /*enabled=*/row->kind == kCustomKind);
  // Added back before the rebuild, so the hooks that run during it find the member in the set.
  members_.Add(member);
  SortUsersArray(QN::UniString());
}

void UsersPageMembers::ApplyCustomRole(RowData& row, ProjectMember& member, short chosen) {
  const QN::Ref<Role, QN::Counter>& defaultRole = row.user.GetDefaultRole();
  if (!defaultRole.IsNull()) {
    member.SetRoleId(defaultRole->GetId());
  } else if (generation_ == Generation::Second) {
    member.SetRoleId(QN::UniString());
  }
  WB::PopupControl& popUp = controls_.rolePopUp;
  // The edit entry is an action, not a state, so the selection moves to the custom entry directly
  // before it.
  if (chosen == popUp.GetItemCount()) popUp.SelectItem(static_cast<short>(chosen - 1));
  row.kind = kCustomKind;
  // The hook edits the member in place, which is why the role id is settled before the call. Only
  // an edit it reports as made is recorded.
  if (hooks_.editCustomRole && hooks_.editCustomRole(member, IsGroupUser(member.GetMemberId()))) RecordChange(row);
}

// A lookup that answers false leaves the manager connected only when the server answered that nobody has
// that login; after a failed request it is no longer connected, and the member must not be lost over it.
bool UsersPageMembers::UserStillExists(const RowData& row) const {
  Core::ResourceSession<Core::UserRepositoryManager> manager =
      Core::ServerConnectionManager::GetInstance().GetUserManager();
  User found;
  if (manager->FindUserByLoginName(row.user.GetLoginName(), found)) return true;
  return !manager->IsConnected();
}

// Names are pushed without a check for earlier ones, so two changes to the same user give two
// entries.
void UsersPageMembers::RecordChange(const RowData& row) {
  if (IsGroupUser(row.user.GetId())) everyoneChanged_ = true;
  changed_ = true;
  modifiedUsers_.Push(row.user.GetLoginName());
}

void UsersPageMembers::AddChosen() {
  const short chosen = controls_.addPopUp.GetChosenItem();
  if (chosen < 1) return;
  ProjectMember member;
  RowData row;
  const int outside = GroupUsersNotInProject();
  if (!AllGroupUserInProject() && chosen <= outside) {
    // The group entries list the groups outside the project in their order.
    int seen = 0;
    for (GroupUser& group : groups_) {
      // The short circuit leaves groups already in the project uncounted, so seen runs over the
      // same entries that RebuildAddPopUp listed.
      if (group.inProject || ++seen != chosen) continue;
      member.SetMemberId(group.id);
      row.user.SetId(group.id);
      row.kind = kDefaultKind;
      group.inProject = true;
      break;
    }
  } else {
    // Item number of the first user. With one group outside the project, item 1 is the group, item
    // 2 the separator and item 3 the first user, so item 4 gives index 1. The separator itself
    // gives index -1 and is rejected by the range test. With no group entries there is no
    // separator and users start at item 1.
    const int first = AllGroupUserInProject() ? 1 : outside + 2;
    const int index = chosen - first;
    if (index < 0 || static_cast<size_t>(index) >= availableUsers_.size()) return;
    row.user = availableUsers_[static_cast<size_t>(index)];
    member.SetMemberId(row.user.GetId());
    row.kind = kRoleKind;
    // The member's role id is not set here; the row shows the default role because that is what a
    // member without a role id has.
    if (!row.user.GetDefaultRole().IsNull()) row.role = *row.user.GetDefaultRole();
    availableUsers_.erase(availableUsers_.begin() + index);
  }
  if (member.GetMemberId().IsEmpty()) return;
  rows_.push_back(std::move(row));
  members_.Add(member);
  SortUsersArray(QN::UniString());
}

void UsersPageMembers::RemoveSelected() {
  const RowData* row = SelectedRow();
  if (row == nullptr) return;
  const ProjectMember* member = FindMember(row->user.GetId());
  if (member == nullptr) return;
  // Deleting by a member built from the id alone relies, like FindMember, on the set comparing
  // members by id.
  members_.Delete(ProjectMember(member->GetMemberId()));
  if (IsGroupUser(row->user.GetId())) {
    SetGroupUserStateInProject(row->user.GetId(), /*inProject=*/false);
  } else {
    // The user must be copied back before the row is erased below. It goes to the end of the list,
    // so the Add pop-up shows it last, whatever its place was before.
    availableUsers_.push_back(row->user);
  }
  rows_.erase(rows_.begin() + (row - rows_.data()));
  SortUsersArray(QN::UniString());
}

// Valid only while list and rows_ correspond. Between a change to rows_ and the rebuild, an item
// number may already mean another row, and the upper bound catches a removed last row.
UsersPageMembers::RowData* UsersPageMembers::SelectedRow() {
  const short item = controls_.users.GetSelectedItem();
  if (item < 1 || static_cast<size_t>(item) > rows_.size()) return nullptr;
  return &rows_[static_cast<size_t>(item - 1)];
}

const UsersPageMembers::ProjectMember* UsersPageMembers::FindMember(const QN::UniString& id) const {
  return members_.Find(ProjectMember(id));
}

// Searches only the users who do not have a row yet, since SetUpListBoxData removes each user it
// has placed.
bool UsersPageMembers::GetUser(const QN::UniString& id, User& user) const {
  auto found = std::find_if(availableUsers_.begin(), availableUsers_.end(),
                            [&id](const User& candidate) { return candidate.GetId() == id; });
  if (found == availableUsers_.end()) return false;
  user = *found;
  return true;
}

bool UsersPageMembers::IsGroupUser(const QN::UniString& id) const {
  return std::any_of(groups_.begin(), groups_.end(), [&id](const GroupUser& group) { return group.id == id; });
}

void UsersPageMembers::SetGroupUserStateInProject(const QN::UniString& id, bool inProject) {
  for (GroupUser& group : groups_) {
    if (group.id == id) group.inProject = inProject;
  }
}

// Also true when there are no groups at all, which matches the Add pop-up having neither group
// entries nor a separator.
bool UsersPageMembers::AllGroupUserInProject() const {
  return std::all_of(groups_.begin(), groups_.end(), [](const GroupUser& group) { return group.inProject; });
}

int UsersPageMembers::GroupUsersNotInProject() const {
  return static_cast<int>(
      std::count_if(groups_.begin(), groups_.end(), [](const GroupUser& group) { return !group.inProject; }));
}

}  // namespace Orvane::Server::ManagementTool::GUI
