/*
 * Shows access rights as rows, collected under groups that open and close, and roles as columns
 * whose cells can be clicked. The data lives in rights_, groups_ and roles_; the Add methods and
 * ClearData change only that, and FullRebuildListBox then brings the list box into line. Each row
 * carries a number that leads back to its data: negative for a group, positive for a right. Clicks
 * change the data first and then redraw just the rows or cells concerned.
 */
#include "UserInterface/RoleList_13.hpp"

#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int16_t kMarkerWidth = 24;
constexpr int16_t kNameWidth = 180;
constexpr int16_t kRoleWidth = 100;
constexpr short kCentred = 256;
constexpr short kLeft = 0;
constexpr short kTruncateEnd = 1;
constexpr short kGroupFontStyle = 16;
constexpr int kClickZone = 10;
constexpr int16_t kHeaderStrings = 32103;
constexpr int16_t kAccessRightHeader = 1;

// Roles are counted from 0 and fields from 1, with the marker and name fields ahead of the roles.
short RoleField(size_t role) { return static_cast<short>(RoleList_13::kFirstRoleField + role); }

// A group row's background: 7 % of the text colour over the row background.
Gfx::Color Blend(const Gfx::Color& background, const Gfx::Color& text) {
  // Computed in int, as 93 * 255 does not fit a byte. The weights add up to 100, so the result
  // stays within 0 to 255: background 255 and text 0 give 237.
  auto channel = [](int b, int t) { return static_cast<uint8_t>((93 * b + 7 * t) / 100); };
  return Gfx::Color(channel(background.GetRed(), text.GetRed()), channel(background.GetGreen(), text.GetGreen()),
                    channel(background.GetBlue(), text.GetBlue()));
}

}  // namespace

const RoleList_13::AccessRightData* RoleList_13::Role::GetAccessRightData(const QN::UniString& id) const {
  // Null means the role has no entry for the right, which is different from an entry that is not
  // granted.
  return data_.ContainsKey(id) ? &data_.Get(id) : nullptr;
}

RoleList_13::RoleList_13(VX::ListBox& list) : list_(&list), widths_{kMarkerWidth, kNameWidth} {
  // The colours are read from a row, so one is added for the moment and removed again before the
  // list is observed.
  const short probe = list_->AppendItem();
  groupRowColor_ = Blend(list_->GetItemBackgroundColor(probe), list_->GetItemColor(probe));
  list_->DeleteItem(probe);
  // The header names the columns: without it nobody can tell which column is which role.
  list_->SetHeaderFlags(/*hasHeader=*/true);
  list_->Attach(*this);
}

RoleList_13::~RoleList_13() { list_->Detach(*this); }

void RoleList_13::AddAccessRightGroupDescriptor(const AccessRightGroupDescriptor& group) {
  for (const AccessRightGroupDescriptor& known : groups_) {
    // A second group with the same id is ignored and the first one keeps its name and its open or
    // closed state.
    if (known.id == group.id) return;
  }
  groups_.Push(group);
}

void RoleList_13::AddAccessRightDescriptor(const AccessRightDescriptor& right) {
  for (const AccessRightDescriptor& known : rights_) {
    if (known.id == right.id) return;
  }
  rights_.Push(right);
  // Keys stay in the order of adding while rights_ is sorted anew each time, so row numbers
  // already given out remain valid. If Write is added before Read, Write has number 1 and Read
  // number 2, although Read is shown first.
  rightKeys_.Push(right.id);
  rights_.Sort([](const AccessRightDescriptor& a, const AccessRightDescriptor& b) {
    return a.name.Compare(b.name, QN::CaseInsensitive) < 0;
  });
  // Together with the loop in AddRole this gives each role an entry for each right, whether roles
  // or rights are added first.
  for (Role& role : roles_) {
    if (!role.data_.ContainsKey(right.id)) role.data_.Put(right.id, AccessRightData{});
  }
}

void RoleList_13::AddRole(QN::UniString id, QN::UniString name) {
  if (GetRole(id) != nullptr) return;
  Role role(std::move(id), std::move(name));
  for (const AccessRightDescriptor& right : rights_) role.data_.Put(right.id, AccessRightData{});
  roles_.Push(std::move(role));
}

// The pointer leads into roles_, so it should not be kept across AddRole or ClearData.
RoleList_13::Role* RoleList_13::GetRole(const QN::UniString& id) {
  for (Role& role : roles_) {
    if (role.id_ == id) return &role;
  }
  return nullptr;
}

// The list box keeps its old rows until the next full rebuild. Until then their numbers lead to no
// group or right, and clicks on them have no effect.
void RoleList_13::ClearData() {
  rights_.Clear();
  rightKeys_.Clear();
  groups_.Clear();
  roles_.Clear();
}

void RoleList_13::FullRebuildListBox() {
  const short fieldCount = static_cast<short>(roles_.GetSize() + 2);
  while (widths_.GetSize() < static_cast<size_t>(fieldCount)) widths_.Push(kRoleWidth);
  // Read before the rows are deleted, and set again once they are back, so that a rebuild does not
  // throw the user to the top.
  const short scroll = list_->GetScrollPosition();
  list_->DisableDraw();
  list_->DeleteAllItems();
  list_->SetTabFieldCount(fieldCount);
  OVC::Inner::SetListBoxTabWidths(*list_, widths_);
  // The begin and end positions read here are the ones SetListBoxTabWidths has just set, so the
  // widths must be applied before this loop.
  for (short field = 1; field <= fieldCount; ++field) {
    const bool name = field == kNameField;
    list_->SetTabFieldProperties(field, list_->GetTabFieldBeginPosition(field), list_->GetTabFieldEndPosition(field),
                                 name ? kLeft : kCentred, field == kMarkerField ? 0 : kTruncateEnd);
    list_->SetHeaderItemSizeableFlag(field, field != kMarkerField);
  }
  list_->SetHeaderItemText(kMarkerField, QN::UniString());
  list_->SetHeaderItemText(kNameField, OVC::GetLibResIndString(kHeaderStrings, kAccessRightHeader));
  for (size_t i = 0; i < roles_.GetSize(); ++i) list_->SetHeaderItemText(RoleField(i), roles_[i].name_);
  for (size_t g = 0; g < groups_.GetSize(); ++g) AppendGroupRow(g);
  if (scroll != 0) list_->SetScrollPosition(scroll);
  list_->EnableDraw();
}

void RoleList_13::AppendGroupRow(size_t groupIndex) {
  const AccessRightGroupDescriptor& group = groups_[groupIndex];
  const short row = list_->AppendItem();
  // Group 0 gets -1, group 1 gets -2. Without the shift by one, group 0 would have the value 0,
  // which GroupOfRow does not take for a group.
  list_->SetItemValue(row, -static_cast<int64_t>(groupIndex + 1));
  list_->SetTabItemIcon(row, kMarkerField, MakeIcon(group.expanded ? kExpandedIcon : kCollapsedIcon));
  list_->SetTabItemText(row, kNameField, group.name);
  list_->SetItemBackgroundColor(row, groupRowColor_);
  list_->SetItemFontStyle(row, kGroupFontStyle);
  // A collapsed group keeps its rows hidden, so that expanding it shows each row once.
  if (group.expanded) InsertRightRows(static_cast<short>(row + 1), group);
  // Without roles there is no cell to fill, and GetSize() - 1 would wrap around to a huge number.
  if (!roles_.IsEmpty()) RefreshGroupItem(row, group.id, 0, roles_.GetSize() - 1);
}

// The rows follow the name order of rights_, each placed below the one before. It does not look
// for rows already there, so it must run only for a group whose rows are not in the list.
void RoleList_13::InsertRightRows(short row, const AccessRightGroupDescriptor& group) {
  for (const AccessRightDescriptor& right : rights_) {
    if (right.groupId != group.id) continue;
    list_->InsertItem(row);
    list_->SetItemValue(row, RowValueOf(right));
    FillRightRow(row, right);
    ++row;
  }
}

void RoleList_13::FillRightRow(short row, const AccessRightDescriptor& right) {
  list_->SetTabItemText(row, kNameField, right.name);
  // Writes the cells of all roles, so it serves for a new row as well as after a click.
  for (size_t i = 0; i < roles_.GetSize(); ++i) {
    const AccessRightData* data = roles_[i].GetAccessRightData(right.id);
    if (data != nullptr) list_->SetTabItemIcon(row, RoleField(i), MakeIcon(CellIcon(data)));
  }
}

// The range includes last; a click on one cell passes the same role twice to refresh a single
// column.
void RoleList_13::RefreshGroupItem(short row, const QN::UniString& groupId, size_t first, size_t last) {
  for (size_t i = first; i <= last && i < roles_.GetSize(); ++i) {
    list_->SetTabItemIcon(row, RoleField(i), MakeIcon(SummaryIcon(groupId, roles_[i])));
  }
}

// All checked, all unchecked, a mix of the two, or no summary when any right of the group is fixed or
// missing in the role (so that a click on it changes nothing). Read from the data, so a collapsed group
// summarises the same.
VX::ResourceId RoleList_13::SummaryIcon(const QN::UniString& groupId, const Role& role) const {
  // Here 0 means that no right of the group has been met yet. A checked right followed by an
  // unchecked one leaves first at the checked icon and sets mixed.
  VX::ResourceId first = 0;
  bool mixed = false;
  for (const AccessRightDescriptor& right : rights_) {
    if (right.groupId != groupId) continue;
    const VX::ResourceId icon = CellIcon(role.GetAccessRightData(right.id));
    if (icon == kNoIcon || icon == kFixedGrantedIcon) return kNoIcon;
    if (first == 0) first = icon;
    mixed = mixed || icon != first;
  }
  if (mixed) return kSomeGrantedIcon;
  // A group without rights leaves first at 0 and is shown as all granted.
  return first == 0 || first == kCheckedIcon ? kAllGrantedIcon : kNoneGrantedIcon;
}

VX::ResourceId RoleList_13::CellIcon(const AccessRightData* data) {
  if (data == nullptr) return kNoIcon;
  // A right that can be changed has a box, checked or not. A fixed one has an icon only when
  // granted, so a fixed right that is not granted looks the same as a missing one.
  if (data->changeable) return data->granted ? kCheckedIcon : kUncheckedIcon;
  return data->granted ? kFixedGrantedIcon : kNoIcon;
}

// Negative ids are looked up with module 0, all others in the library's resource module.
VX::Icon RoleList_13::MakeIcon(VX::ResourceId id) { return VX::Icon(id, id < 0 ? 0 : OVC::GetLibResModule()); }

void RoleList_13::ListBoxClicked(const VX::ListBoxClickEvent& event) {
  if (event.GetSource() == list_) Click(event.GetListItem(), event.GetMouseOffset().x);
}

// Handled like a single click, so a click that the list reports as the second of a pair still acts
// on its cell.
void RoleList_13::ListBoxDoubleClicked(const VX::ListBoxDoubleClickEvent& event) {
  if (event.GetSource() == list_) Click(event.GetListItem(), event.GetMouseOffset().x);
}

void RoleList_13::Click(short row, int x) {
  if (row < 1 || row > list_->GetItemCount()) return;
  const short field = FieldAt(x);
  // Leaving here for 0 and the name field means that, past the marker case, field is a role's; the
  // subtraction below would otherwise go negative and wrap.
  if (field == 0 || field == kNameField) return;
  AccessRightGroupDescriptor* group = GroupOfRow(row);
  if (field == kMarkerField) {
    if (group == nullptr) return;
    if (group->expanded) {
      Collapse(row, *group);
    } else {
      Expand(row, *group);
    }
    return;
  }
  const size_t role = static_cast<size_t>(field - kFirstRoleField);
  if (role >= roles_.GetSize()) return;
  if (group != nullptr) {
    ClickGroupCell(row, role);
  } else {
    ClickRightCell(row, role);
  }
}

short RoleList_13::FieldAt(int x) const {
  for (short field = 1; field <= list_->GetTabFieldCount(); ++field) {
    // Only a strip 20 wide around the middle of a column, where the icons are, takes clicks. A
    // column from 204 to 304 has its centre at 254 and accepts x from 244 to 263; elsewhere the
    // result is 0.
    const int centre = (list_->GetTabFieldBeginPosition(field) + list_->GetTabFieldEndPosition(field)) / 2;
    if (x >= centre - kClickZone && x < centre + kClickZone) return field;
  }
  return 0;
}

void RoleList_13::ClickRightCell(short row, size_t role) {
  const AccessRightDescriptor* right = RightOfRow(row);
  if (right == nullptr) return;
  AccessRightData* data = roles_[role].GetAccessRightData(right->id);
  // Fixed and missing rights end here, before anything is changed or redrawn.
  if (data == nullptr || !data->changeable) return;
  data->granted = !data->granted;
  FillRightRow(row, *right);
  const short groupRow = RowOfGroup(right->groupId);
  // Only the clicked role's summary can have changed, so one cell of the group row is enough.
  if (groupRow != 0) RefreshGroupItem(groupRow, right->groupId, role, role);
}

// Requires a group row, as Click has made sure; the group is used without a null check.
void RoleList_13::ClickGroupCell(short row, size_t role) {
  const AccessRightGroupDescriptor* group = GroupOfRow(row);
  // The state is read from the icon on show, which works because each change of a right also
  // refreshes its group's summary.
  const VX::ResourceId summary = list_->GetTabItemIcon(row, RoleField(role)).GetResourceId();
  if (summary == kNoIcon) return;
  // A mixed group is granted as a whole first; the next click then takes all its rights away.
  const bool grant = summary == kNoneGrantedIcon || summary == kSomeGrantedIcon;
  for (const AccessRightDescriptor& right : rights_) {
    if (right.groupId != group->id) continue;
    AccessRightData* data = roles_[role].GetAccessRightData(right.id);
    if (data == nullptr) return;
    if (data->changeable) data->granted = grant;
  }
  list_->SetTabItemIcon(row, RoleField(role), MakeIcon(grant ? kAllGrantedIcon : kNoneGrantedIcon));
  // RightOfRow gives null at the next group row and past the end of the list, either of which ends
  // the loop. For a collapsed group it ends at once, and the changed data shows when the group is
  // opened.
  for (short shown = static_cast<short>(row + 1); RightOfRow(shown) != nullptr; ++shown) {
    FillRightRow(shown, *RightOfRow(shown));
  }
}

void RoleList_13::Expand(short groupRow, AccessRightGroupDescriptor& group) {
  // The flag is kept in the group's data, so a full rebuild brings the group back open.
  group.expanded = true;
  list_->SetTabItemIcon(groupRow, kMarkerField, MakeIcon(kExpandedIcon));
  list_->DisableDraw();
  InsertRightRows(static_cast<short>(groupRow + 1), group);
  list_->EnableDraw();
}

// Deletes the row right below the group again and again, as the following rows move up, until that
// row is another group's or the list ends. The rights themselves are untouched, so the summary
// cells stay correct.
void RoleList_13::Collapse(short groupRow, AccessRightGroupDescriptor& group) {
  group.expanded = false;
  list_->SetTabItemIcon(groupRow, kMarkerField, MakeIcon(kCollapsedIcon));
  list_->DisableDraw();
  while (RightOfRow(static_cast<short>(groupRow + 1)) != nullptr) list_->DeleteItem(static_cast<short>(groupRow + 1));
  list_->EnableDraw();
}

RoleList_13::AccessRightGroupDescriptor* RoleList_13::GroupOfRow(short row) {
  const int64_t value = list_->GetItemValue(row);
  if (value >= 0) return nullptr;
  // Undoes the numbering of AppendGroupRow: -1 leads to group 0 and -2 to group 1. The bounds
  // check covers rows left over from groups since cleared.
  const size_t index = static_cast<size_t>(-value - 1);
  return index < groups_.GetSize() ? &groups_[index] : nullptr;
}

const RoleList_13::AccessRightDescriptor* RoleList_13::RightOfRow(short row) const {
  // The range is checked here because the loops over a group's rows ask for the row after the last
  // one.
  if (row < 1 || row > list_->GetItemCount()) return nullptr;
  const int64_t value = list_->GetItemValue(row);
  if (value <= 0 || static_cast<size_t>(value) > rightKeys_.GetSize()) return nullptr;
  // The number leads to an id and not straight to a place in rights_, whose order changes with
  // each sort.
  const QN::UniString& id = rightKeys_[static_cast<size_t>(value - 1)];
  for (const AccessRightDescriptor& right : rights_) {
    if (right.id == id) return &right;
  }
  return nullptr;
}

short RoleList_13::RowOfGroup(const QN::UniString& groupId) const {
  // A group's row moves whenever a group above it opens or closes, so it is searched for each
  // time; 0 means the group has no row.
  for (short row = 1; row <= list_->GetItemCount(); ++row) {
    const int64_t value = list_->GetItemValue(row);
    if (value < 0 && static_cast<size_t>(-value - 1) < groups_.GetSize() &&
        groups_[static_cast<size_t>(-value - 1)].id == groupId) {
      return row;
    }
  }
  return 0;
}

int64_t RoleList_13::RowValueOf(const AccessRightDescriptor& right) const {
  // The right must have come in through AddAccessRightDescriptor, which enters its id in
  // rightKeys_. Adding one keeps the value above 0, clear of the groups' negative numbers.
  return static_cast<int64_t>(rightKeys_.FindFirst(right.id) + 1);
}

}  // namespace Orvane::Server::ManagementTool::GUI
