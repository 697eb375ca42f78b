#pragma once

#include <cstdint>

#include <VX/Item.hpp>
#include <VX/ItemObservers.hpp>

namespace VX {

class UserControlModel;

// A bar the user drags to share space between the items above and below it (or left and right);
// SplitterDragged tells where it was dropped.
class Splitter : public Item {
 public:
  Splitter(const Panel& panel, short index) : Item(panel, index, {ItemKind::Splitter}, "VX::Splitter") {}
  void Attach(SplitterObserver& observer) { Item::Attach(observer); }
  void Detach(SplitterObserver& observer) { Item::Detach(observer); }
  // Wider than high: dragged up and down.
  bool IsHorizontal() const { return GetWidth() >= GetHeight(); }
};

// An item its owner draws: Redraw asks for a UserItemUpdate, which the modal loop (or the test driver)
// delivers once, however many redraws were asked for before.
class UserItem : public Item {
 public:
  UserItem(const Panel& panel, short index) : Item(panel, index, {ItemKind::UserItem}, "VX::UserItem") {}
  void Attach(UserItemObserver& observer) { Item::Attach(observer); }
  void Detach(UserItemObserver& observer) { Item::Detach(observer); }
  void Redraw();
  // Asks for the tooltip anew (the next ItemToolTipRequested).
  void UpdateToolTip();
  bool IsUpdatePending() const;
};

// A control of a type the dialog library does not know by itself (the pop-up buttons of WB and the like),
// with a 64-bit value; the user's change sends UserControlChanged.
class UserControl : public TextItem {
 public:
  UserControl(const Panel& panel, short index)
      : TextItem(panel, index, {ItemKind::UserControl}, "VX::UserControl") {}
  void Attach(UserControlObserver& observer) { Item::Attach(observer); }
  void Detach(UserControlObserver& observer) { Item::Detach(observer); }
  // The layout's type number of the control (263: pop-up button, 258: two-state control).
  short GetControlType() const;
  int64_t GetValue() const;
  void SetValue(int64_t value);
  int64_t GetMin() const;
  int64_t GetMax() const;
  void SetMin(int64_t minimum);
  void SetMax(int64_t maximum);
  Icon GetIcon() const;
  void SetIcon(const Icon& icon);

 protected:
  // For the control classes that show a menu: the menu the test driver reads and chooses from.
  void SetModel(UserControlModel* model);
};

// A date or a time, as base-library time (seconds since 1970); DateTimeChanged when the user changes it.
class DateTimeControl : public Item {
 public:
  DateTimeControl(const Panel& panel, short index)
      : Item(panel, index, {ItemKind::DateControl, ItemKind::TimeControl}, "VX::DateTimeControl") {}
  void Attach(DateTimeObserver& observer) { Item::Attach(observer); }
  void Detach(DateTimeObserver& observer) { Item::Detach(observer); }
  int64_t GetValue() const;
  void SetValue(int64_t time);
};

// A bar (slider or progress) with a value within a range; BarControlChanged when the user moves it.
class BarControl : public Item {
 public:
  BarControl(const Panel& panel, short index) : Item(panel, index, {ItemKind::BarControl}, "VX::BarControl") {}
  void Attach(BarControlObserver& observer) { Item::Attach(observer); }
  void Detach(BarControlObserver& observer) { Item::Detach(observer); }
  int64_t GetValue() const;
  void SetValue(int64_t value);
  int64_t GetMin() const;
  int64_t GetMax() const;
  void SetMin(int64_t minimum);
  void SetMax(int64_t maximum);
};

}  // namespace VX
