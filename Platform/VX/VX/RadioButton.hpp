#pragma once

#include <VX/RadioItemObserver.hpp>
#include <VX/TextItem.hpp>

namespace VX {

// One choice of a radio group (the layout's group number); selecting it deselects the others of its group.
// Selection by the user sends RadioItemChanged.
class RadioButton : public TextItem {
 public:
  RadioButton(const Panel& panel, short index) : TextItem(panel, index, {ItemKind::RadioButton}, "VX::RadioButton") {}
  void Attach(RadioItemObserver& observer) { Item::Attach(observer); }
  void Detach(RadioItemObserver& observer) { Item::Detach(observer); }
  bool IsSelected() const;
  bool IsChecked() const { return IsSelected(); }
  void Select();
  void Check() { Select(); }
};

}  // namespace VX
