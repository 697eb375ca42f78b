#pragma once

#include <QN/EventObserver.hpp>
#include <VX/Events.hpp>

namespace VX {

// Observer of a panel (dialog, palette, tab page). Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class PanelObserver : public QN::EventObserver {
 public:
  // The panel opens, before the user can act on it.
  virtual void PanelOpened(const PanelOpenEvent&) {}
  // A close was asked for. `accepted` starts true; an observer that refuses the close sets it false and the
  // panel stays open.
  virtual void PanelCloseRequested(const PanelCloseRequestEvent&, bool* /*accepted*/) {}
  virtual void PanelClosed(const PanelCloseEvent&) {}
  // The user starts resizing the panel, resized it by the event's change, and ends resizing.
  virtual void PanelResizeEntered(const PanelResizeEvent&) {}
  virtual void PanelResized(const PanelResizeEvent&) {}
  virtual void PanelResizeExited(const PanelResizeEvent&) {}
  // Sent repeatedly while the user-interface thread has nothing else to do, to panels that enabled it.
  virtual void PanelIdle(const PanelIdleEvent&) {}
  // A registered hot key was pressed; set `processed` when the key was handled.
  virtual void PanelHotkeyPressed(const PanelHotKeyEvent&, bool* /*processed*/) {}
  // Drag and drop over a panel that enabled the events.
  virtual void PanelDragEntered(const PanelDragEvent&, DragResult*) {}
  virtual void PanelDragMoved(const PanelDragEvent&, DragResult*) {}
  virtual void PanelDropped(const PanelDragEvent&, DragResult*) {}
};

}  // namespace VX
