#pragma once

#include <memory>
#include <vector>

#include <VX/Events.hpp>
#include <VX/Panel.hpp>

namespace VX {

class ItemData;
class TabPage;

// The dialog library's own access to panels: the list of open panels and the events that come from the user
// or the modal loop rather than from the panel's owner. Used by the modal loop, the tab controls and the test
// driver; not for use outside the dialog library.
//
// Thread rules: user-interface thread only.
class PanelAccess {
 public:
  // Every open panel, in the order they opened.
  static std::vector<Panel*> GetOpenPanels();

  // Becomes false when the panel is destroyed.
  static std::weak_ptr<bool> GetAliveToken(const Panel& panel) { return panel.alive_; }

  static void Open(Panel& panel) { panel.Open(); }
  static bool AskToClose(Panel& panel, short response) { return panel.AskToClose(response); }
  static void Close(Panel& panel) { panel.Close(); }

  static void SendIdle(Panel& panel);
  // A resize by the user: PanelResizeEntered, the change (PanelResized), PanelResizeExited.
  static void ResizeByUser(Panel& panel, int dx, int dy);
  // Returns whether an observer processed the key.
  static bool PressHotKey(Panel& panel, short keyId);
  enum class DragPhase { Entered, Moved, Dropped };
  static DragResult Drag(Panel& panel, DragPhase phase, const PanelDragEvent& event);
  // Sets the client size without telling anyone (tab pages follow their tab control this way).
  static void SetClientSize(Panel& panel, int width, int height);
  // Adds an item to a panel whose layout is made at run time. REQUIRES: item.index is the next number.
  static ItemData& AddItem(Panel& panel, const ItemResource& item);
  // The panel that held a tab page's tab control is gone.
  static void ForgetParent(Panel& panel) { panel.parent_ = nullptr; }
};

}  // namespace VX
