#pragma once

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <VX/Geometry.hpp>
#include <VX/Testing/DialogDriver.hpp>

namespace OVCTest {

// Widens the open dialog (grow value 1: it grows sideways only) by dx and checks its items: the `moved` items
// move right by dx, the `widened` items grow by dx, and every other item from 1 to `lastItem` stays as it was.
inline void ExpectHorizontalResize(VX::Testing::DialogDriver& d, int dx, short lastItem,
                                   const std::vector<short>& moved, const std::vector<short>& widened) {
  std::vector<VX::Rect> before;
  for (short item = 1; item <= lastItem; ++item) before.push_back(d.RectOf(item));
  d.Resize(dx, 0);
  for (short item = 1; item <= lastItem; ++item) {
    SCOPED_TRACE(item);
    const VX::Rect& was = before[static_cast<size_t>(item - 1)];
    const VX::Rect now = d.RectOf(item);
    const bool move = std::find(moved.begin(), moved.end(), item) != moved.end();
    const bool widen = std::find(widened.begin(), widened.end(), item) != widened.end();
    EXPECT_EQ(now.GetLeft(), was.GetLeft() + (move ? dx : 0));
    EXPECT_EQ(now.GetWidth(), was.GetWidth() + (widen ? dx : 0));
    EXPECT_EQ(now.GetTop(), was.GetTop());
    EXPECT_EQ(now.GetHeight(), was.GetHeight());
  }
}

// How one item follows a resize, in pixels: moved by (moveX, moveY) and grown by (growX, growY).
struct ResizeShift {
  short item;
  int moveX, moveY, growX, growY;
};

// Resizes the open dialog by (dx, dy) and checks every item from 1 to `lastItem`: an item of `shifts` moves
// and grows by as many pixels as it says, every other one stays as it was.
inline void ExpectResizeShifts(VX::Testing::DialogDriver& d, int dx, int dy, short lastItem,
                               const std::vector<ResizeShift>& shifts) {
  std::vector<VX::Rect> before;
  for (short item = 1; item <= lastItem; ++item) before.push_back(d.RectOf(item));
  d.Resize(dx, dy);
  for (short item = 1; item <= lastItem; ++item) {
    SCOPED_TRACE(item);
    ResizeShift f{item, 0, 0, 0, 0};
    for (const ResizeShift& given : shifts) {
      if (given.item == item) f = given;
    }
    const VX::Rect& was = before[static_cast<size_t>(item - 1)];
    const VX::Rect now = d.RectOf(item);
    EXPECT_EQ(now.GetLeft(), was.GetLeft() + f.moveX);
    EXPECT_EQ(now.GetTop(), was.GetTop() + f.moveY);
    EXPECT_EQ(now.GetWidth(), was.GetWidth() + f.growX);
    EXPECT_EQ(now.GetHeight(), was.GetHeight() + f.growY);
  }
}

// How one item follows a resize: moved by (dx, dy) and grown by (dw, dh), in multiples of the change.
struct ResizeFollow {
  short item;
  int moveX, moveY, growX, growY;  // each 0 or 1
};

// Resizes the open dialog by (dx, dy) and checks every item from 1 to `lastItem`: an item of `follows` moves
// and grows by the change as it says, every other one stays as it was.
inline void ExpectResize(VX::Testing::DialogDriver& d, int dx, int dy, short lastItem,
                         const std::vector<ResizeFollow>& follows) {
  std::vector<ResizeShift> shifts;
  for (const ResizeFollow& f : follows) {
    shifts.push_back({f.item, f.moveX * dx, f.moveY * dy, f.growX * dx, f.growY * dy});
  }
  ExpectResizeShifts(d, dx, dy, lastItem, shifts);
}

}  // namespace OVCTest
