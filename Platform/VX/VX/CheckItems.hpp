#pragma once

#include <VX/Item.hpp>
#include <VX/ItemObservers.hpp>

namespace VX {

// A check box or a push check (a button that stays pressed); a click toggles it and sends CheckItemChanged.
class CheckItem : public TextItem {
 public:
  void Attach(CheckItemObserver& observer) { Item::Attach(observer); }
  void Detach(CheckItemObserver& observer) { Item::Detach(observer); }
  bool IsChecked() const;
  void Check() { SetState(true); }
  void Uncheck() { SetState(false); }
  void SetState(bool checked);

 protected:
  CheckItem(const Panel& panel, short index, ItemKind kind, const char* className)
      : TextItem(panel, index, {kind}, className) {}
};

class CheckBox : public CheckItem {
 public:
  CheckBox(const Panel& panel, short index) : CheckItem(panel, index, ItemKind::CheckBox, "VX::CheckBox") {}
};

class PushCheck : public CheckItem {
 public:
  PushCheck(const Panel& panel, short index) : CheckItem(panel, index, ItemKind::PushCheck, "VX::PushCheck") {}
  Icon GetIcon() const;
  void SetIcon(const Icon& icon);
};

// One choice of a radio group (the layout's group number); selecting it deselects the others of its group.
// Selection by the user sends RadioItemChanged.
class RadioButton : public TextItem {
 public:
  RadioButton(const Panel& panel, short index)
      : TextItem(panel, index, {ItemKind::RadioButton}, "VX::RadioButton") {}
  void Attach(RadioItemObserver& observer) { Item::Attach(observer); }
  void Detach(RadioItemObserver& observer) { Item::Detach(observer); }
  bool IsSelected() const;
  bool IsChecked() const { return IsSelected(); }
  void Select();
  void Check() { Select(); }
};

}  // namespace VX
