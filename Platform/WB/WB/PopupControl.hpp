#pragma once

#include <WB/Popup.hpp>

namespace WB {

// A pop-up button that shows its selected entry; choosing an entry selects it.
class PopupControl : public Popup {
 public:
  using Popup::Popup;
  // The selected entry (the control's value), 0 when none.
  short GetSelectedItem() const { return GetChosenItem(); }
  void SelectItem(short item);
};

}  // namespace WB
