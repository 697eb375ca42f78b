#pragma once

#include <cstddef>
#include <cstdint>

#include <Gfx/Color.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>
#include <VX/Icon.hpp>
#include <VX/ListBox.hpp>
#include <VX/ListBoxObserver.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// Turns a single-selection list box into a matrix of access rights against roles: a collapsible group row
// per access-right group, under it a row per access right in name order, and a column per role whose cells
// show whether the role grants the right and whether the user may change that. A click on a changeable cell
// flips it; a click on a role's cell in a group row grants or revokes every right of the group at once; a
// click on a group's first cell collapses or expands it. The list keeps the data, draws it and talks to no
// server: callers add groups, rights and roles, set the cells through GetRole and GetAccessRightData, call
// FullRebuildListBox, and read the cells back after the user's clicks. Rows refer to the stored descriptors,
// so data added after a rebuild shows after the next one.
//
// Thread rules: user-interface thread only.
class RoleList_13 : public VX::ListBoxObserver {
 public:
  struct AccessRightGroupDescriptor {
    QN::UniString id;
    QN::UniString name;
    bool expanded = true;
  };
  struct AccessRightDescriptor {
    QN::UniString id;
    QN::UniString groupId;
    QN::UniString name;
  };
  // One role's state for one access right.
  struct AccessRightData {
    bool granted = false;
    bool changeable = false;
  };
  using AccessRightTable = QN::HashTable<QN::UniString, AccessRightData>;

  // A column: holds an entry for every access right known to the list.
  class Role {
   public:
    Role(QN::UniString id, QN::UniString name) : id_(std::move(id)), name_(std::move(name)) {}
    const QN::UniString& GetId() const { return id_; }
    const QN::UniString& GetName() const { return name_; }
    // The entry for the access right `id`, null when there is none.
    AccessRightData* GetAccessRightData(const QN::UniString& id) { return data_.GetPtr(id); }
    const AccessRightData* GetAccessRightData(const QN::UniString& id) const;
    // The pairs of access-right id and entry.
    AccessRightTable& EnumerateAccessRightData() { return data_; }
    const AccessRightTable& EnumerateAccessRightData() const { return data_; }

   private:
    friend class RoleList_13;
    QN::UniString id_;
    QN::UniString name_;
    AccessRightTable data_;
  };

  // The tab fields: the group marker, the access right's name, then one per role.
  static constexpr short kMarkerField = 1;
  static constexpr short kNameField = 2;
  static constexpr short kFirstRoleField = 3;
  // The cell icons: the dialog library's predefined list icons, and the library's group icons.
  static constexpr VX::ResourceId kNoIcon = -1;
  static constexpr VX::ResourceId kCheckedIcon = -3;
  static constexpr VX::ResourceId kUncheckedIcon = -4;
  static constexpr VX::ResourceId kFixedGrantedIcon = -7;
  static constexpr VX::ResourceId kExpandedIcon = 30000;
  static constexpr VX::ResourceId kCollapsedIcon = 30001;
  static constexpr VX::ResourceId kAllGrantedIcon = 32705;
  static constexpr VX::ResourceId kNoneGrantedIcon = 32706;
  static constexpr VX::ResourceId kSomeGrantedIcon = 32707;

  // Watches `list`, shows its header and sets its first two column widths (24 and 180).
  // REQUIRES: `list` outlives this object.
  explicit RoleList_13(VX::ListBox& list);
  ~RoleList_13() override;
  RoleList_13(const RoleList_13&) = delete;
  RoleList_13& operator=(const RoleList_13&) = delete;

  // Each of the three adds nothing when its id is known already. A new access right gives every role an
  // entry {false, false} for it; a new role gets one for every access right, and a column 100 wide at the next rebuild.
  void AddAccessRightGroupDescriptor(const AccessRightGroupDescriptor& group);
  void AddAccessRightDescriptor(const AccessRightDescriptor& right);
  void AddRole(QN::UniString id, QN::UniString name);
  // The role with `id`, null when there is none. It stays in place until ClearData.
  Role* GetRole(const QN::UniString& id);

  // The access rights in name order (without regard to case), the groups and the roles in the order added.
  const QN::Array<AccessRightDescriptor>& EnumerateAccessRights() const { return rights_; }
  const QN::Array<AccessRightGroupDescriptor>& EnumerateAccessRightGroups() const { return groups_; }
  QN::PagedArray<Role>& EnumerateRoles() { return roles_; }
  size_t GetAccessRightCount() const { return rights_.GetSize(); }
  size_t GetAccessRightGroupCount() const { return groups_.GetSize(); }
  size_t GetRoleCount() const { return roles_.GetSize(); }
  // Forgets the access rights, the groups and the roles; the rows stay until the next rebuild.
  void ClearData();

  // Draws every row and column again. A collapsed group shows its group row only.
  void FullRebuildListBox();

 private:
  void ListBoxClicked(const VX::ListBoxClickEvent& event) override;
  void ListBoxDoubleClicked(const VX::ListBoxDoubleClickEvent& event) override;

  // What a click at `x` on `row` does.
  void Click(short row, int x);
  // The first field whose centre lies within 10 pixels of `x`; 0 when none does.
  short FieldAt(int x) const;
  void ClickRightCell(short row, size_t role);
  void ClickGroupCell(short row, size_t role);
  void Expand(short groupRow, AccessRightGroupDescriptor& group);
  void Collapse(short groupRow, AccessRightGroupDescriptor& group);

  // Row values: a group row carries -(group index + 1), an access-right row (its key + 1), a key that stays
  // with the access right however the rights are sorted.
  AccessRightGroupDescriptor* GroupOfRow(short row);
  const AccessRightDescriptor* RightOfRow(short row) const;
  short RowOfGroup(const QN::UniString& groupId) const;
  int64_t RowValueOf(const AccessRightDescriptor& right) const;

  void AppendGroupRow(size_t groupIndex);
  // Inserts the rows of `group`'s access rights, in name order, before `row`.
  void InsertRightRows(short row, const AccessRightGroupDescriptor& group);
  void FillRightRow(short row, const AccessRightDescriptor& right);
  // The summary cells of the group row `row` in role columns `first` to `last` (0-based role indexes).
  void RefreshGroupItem(short row, const QN::UniString& groupId, size_t first, size_t last);
  VX::ResourceId SummaryIcon(const QN::UniString& groupId, const Role& role) const;
  static VX::ResourceId CellIcon(const AccessRightData* data);
  static VX::Icon MakeIcon(VX::ResourceId id);

  VX::ListBox* list_;
  QN::Array<AccessRightDescriptor> rights_;
  QN::Array<QN::UniString> rightKeys_;  // access-right id by key, in the order added
  QN::Array<AccessRightGroupDescriptor> groups_;
  QN::PagedArray<Role> roles_;  // a role stays where it is while roles are added
  QN::Array<int16_t> widths_;
  Gfx::Color groupRowColor_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
