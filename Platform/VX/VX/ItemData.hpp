#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QN/UniString.hpp>
#include <VX/Geometry.hpp>
#include <VX/Icon.hpp>
#include <VX/ListModel.hpp>
#include <VX/Resources.hpp>
#include <VX/UserControlModel.hpp>

namespace VX {

class Item;
class Panel;
class TabPage;

// The state of one item of a panel, built from the panel's layout and owned by the panel. The item classes
// (VX::Button, VX::PopUp, ...) are views of it: a dialog may hold several for one item, and each is the
// event source its own observers attach to. The test driver reads and changes this state the way a person
// would. Not for use outside the dialog library.
//
// Thread rules: user-interface thread only.
class ItemData {
 public:
  ItemData(Panel& panel, const ItemResource& resource, int64_t module);
  ItemData(const ItemData&) = delete;
  ItemData& operator=(const ItemData&) = delete;

  Panel& GetPanel() const { return panel_; }
  short GetIndex() const { return index_; }
  ItemKind GetKind() const { return kind_; }

  bool IsTextKind() const;
  bool IsEditKind() const;
  bool IsCheckKind() const { return kind_ == ItemKind::CheckBox || kind_ == ItemKind::PushCheck; }
  bool IsListBoxKind() const { return kind_ == ItemKind::SingleSelListBox || kind_ == ItemKind::MultiSelListBox; }
  bool IsListViewKind() const { return kind_ == ItemKind::SingleSelListView || kind_ == ItemKind::MultiSelListView; }
  bool IsTabKind() const { return kind_ == ItemKind::TabControl || kind_ == ItemKind::SimpleTab; }

  // Visible on screen: the item and every panel it lies on are visible.
  bool IsShown() const;
  // A person can act on it: shown and enabled.
  bool IsActionable() const { return IsShown() && enabled; }

  // The views of this item, oldest first; events go to each view's observers.
  const std::vector<Item*>& GetViews() const { return views_; }
  void AddView(Item& view);
  void RemoveView(Item& view);

  // Numeric edits: the value and the text that shows it.
  void SetNumber(int64_t number);

  Rect rect;
  QN::UniString text;
  bool enabled = true;
  bool visible = true;
  short fontSize = 0;
  short fontStyle = 0;
  Icon icon;
  uint32_t flags = 0;
  int64_t value = 0;  // check state, numeric value, date and time, user control value, radio state
  int64_t minimum = 0;
  int64_t maximum = 0;
  short group = 0;
  short controlType = 0;
  QN::UniString anchor;   // from the help table
  QN::UniString toolTip;  // from the help table, or set at run time
  uint64_t redraws = 0;
  bool updatePending = false;  // user items: a redraw asked for and not yet delivered
  uint64_t toolTipUpdates = 0;
  bool mouseMoveEvents = false;              // user items: mouse moves reach the observers (switched on by the owner)
  std::unique_ptr<ListModel> list;           // list boxes and list views
  std::unique_ptr<PopUpModel> popUp;         // pop-ups
  UserControlModel* controlModel = nullptr;  // user controls that show a menu (set by the control's class)
  std::vector<TabPage*> pages;               // tab controls: their pages, first added first

 private:
  Panel& panel_;
  short index_;
  ItemKind kind_;
  std::vector<Item*> views_;
};

}  // namespace VX
