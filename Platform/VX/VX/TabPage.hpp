#pragma once

#include <cstdint>

#include <VX/Panel.hpp>

namespace VX {

class Dialog;
class ItemData;
class TabControl;

// A panel shown inside a tab control of another panel, built from a layout of kind page. It opens and closes
// with the panel that holds its tab control (at once when that one is already open), takes the tab
// control's size and follows its resizes (PanelResized).
//
// Thread rules: user-interface thread only.
class TabPage : public Panel {
 public:
  TabPage(const TabControl& tabControl, int64_t module, ResourceId id);
  ~TabPage() override;

  // The dialog that holds the tab control, through any pages in between; null when there is none.
  Dialog* GetParentDialog() const;
  // Shown: open, its tab control shown and this page the selected one.
  bool IsVisible() const override;

  // For the dialog library: the tab control changed its size, or is gone.
  void FollowTabControl(int dw, int dh);
  void ForgetTabControl();

 private:
  friend class Panel;
  ItemData* tabControl_;
};

}  // namespace VX
