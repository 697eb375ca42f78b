#include <VX/Dialog.hpp>

#include <VX/PanelAccess.hpp>
#include <VX/UIThread.hpp>

namespace VX {

void Dialog::Resize(int dx, int dy) {
  RequireUIThread("Dialog::Resize");
  if (dx != 0 || dy != 0) ChangeSize(dx, dy);
}

Rect Dialog::GetFrameRect() const {
  return Rect::FromSize(position_.x, position_.y, GetClientWidth(), GetClientHeight());
}

void Dialog::SetFrameRect(const Rect& frame) {
  RequireUIThread("Dialog::SetFrameRect");
  position_ = frame.GetTopLeft();
  int dx = frame.GetWidth() - GetClientWidth();
  int dy = frame.GetHeight() - GetClientHeight();
  if (dx != 0 || dy != 0) ChangeSize(dx, dy);
}

void Dialog::Move(int x, int y) {
  RequireUIThread("Dialog::Move");
  position_ = Point{x, y};
}

}  // namespace VX
