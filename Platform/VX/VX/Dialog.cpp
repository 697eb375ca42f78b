/*
 * Places and resizes a dialog, keeping its position apart from its client size. Size changes go to
 * ChangeSize as differences, and a zero difference is skipped.
 */
#include <VX/Dialog.hpp>

#include <QN/ThreadChecker.hpp>
#include <VX/PanelAccess.hpp>

namespace VX {

void Dialog::Resize(int dx, int dy) {
  QN_CHECK_USER_INTERFACE_THREAD();
  if (dx != 0 || dy != 0) ChangeSize(dx, dy);
}

Rect Dialog::GetFrameRect() const {
  return Rect::FromSize(position_.x, position_.y, GetClientWidth(), GetClientHeight());
}

void Dialog::SetFrameRect(const Rect& frame) {
  QN_CHECK_USER_INTERFACE_THREAD();
  position_ = frame.GetTopLeft();
  // A client area 300 wide given a frame 320 wide yields a dx of 20.
  int dx = frame.GetWidth() - GetClientWidth();
  int dy = frame.GetHeight() - GetClientHeight();
  if (dx != 0 || dy != 0) ChangeSize(dx, dy);
}

void Dialog::Move(int x, int y) {
  QN_CHECK_USER_INTERFACE_THREAD();
  position_ = Point{x, y};
}

}  // namespace VX
