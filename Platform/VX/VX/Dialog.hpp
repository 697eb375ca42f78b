#pragma once

#include <cstdint>

#include <VX/Panel.hpp>

namespace VX {

// The responses of a close request (PostCloseRequest of a modal or modeless dialog): a modal dialog's Invoke
// returns true for kAccept.
enum Response : short { kAccept = 1, kCancel = 2 };

// A panel in a window of its own: a modal dialog or a modeless one (palette). Its frame has a place on the
// screen; a growable dialog can be resized.
//
// Thread rules: user-interface thread only.
class Dialog : public Panel {
 public:
  // Changes the client size by (dx, dy) and tells the observers (PanelResized).
  void Resize(int dx, int dy);
  // The window's rectangle on the screen (this stand-in draws no frame: it is the client area's).
  Rect GetFrameRect() const;
  void SetFrameRect(const Rect& frame);
  void Move(int x, int y);
  // The client area's top-left corner on the screen.
  Point GetClientOrigin() const { return position_; }

 protected:
  Dialog(PanelKind kind, int64_t module, ResourceId id) : Panel(kind, module, id) {}
  Dialog(const DialogResource& layout, int64_t module) : Panel(layout, module) {}
};

}  // namespace VX
