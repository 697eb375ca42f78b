#pragma once

#include <VX/UserControl.hpp>

namespace WB {

// A control with two states, 1 and 2, each drawn from its own frame of an icon strip; a click switches to the
// other state (UserControlChanged).
class WB258 : public VX::UserControl {
 public:
  WB258(const VX::Panel& panel, short index) : VX::UserControl(panel, index) {
    if (GetValue() == 0) SetValue(1);
  }
  // The icon strip the two frames are drawn from.
  VX::Icon GetIconStrip() const { return GetIcon(); }
  void SetIconStrip(const VX::Icon& strip) { SetIcon(strip); }
};

}  // namespace WB
