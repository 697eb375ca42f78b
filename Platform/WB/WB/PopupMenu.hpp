#pragma once

#include <WB/Popup.hpp>

namespace WB {

// A pop-up button that opens a menu of commands or choices with check marks; choosing an entry reports its
// number as the control's value and changes no check mark by itself.
class PopupMenu : public Popup {
 public:
  using Popup::Popup;
  // The first checked entry from the top, 0 when none.
  short GetCheckedItem() const;
};

}  // namespace WB
