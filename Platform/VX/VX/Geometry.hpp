#pragma once

#include <algorithm>

namespace VX {

// A point in panel coordinates (pixels from the top-left corner of the client area).
struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// A rectangle given by its left, top, right and bottom edges; right and bottom lie outside it.
//
// Thread rules: one thread at a time (a value type).
class Rect {
 public:
  Rect() = default;
  Rect(int left, int top, int right, int bottom) : left_(left), top_(top), right_(right), bottom_(bottom) {}
  static Rect FromSize(int x, int y, int width, int height) { return Rect(x, y, x + width, y + height); }

  int GetLeft() const { return left_; }
  int GetTop() const { return top_; }
  int GetRight() const { return right_; }
  int GetBottom() const { return bottom_; }
  int GetWidth() const { return right_ - left_; }
  int GetHeight() const { return bottom_ - top_; }
  Point GetTopLeft() const { return {left_, top_}; }
  bool IsEmpty() const { return right_ <= left_ || bottom_ <= top_; }

  void Set(int left, int top, int right, int bottom) { *this = Rect(left, top, right, bottom); }
  void SetLeft(int left) { left_ = left; }
  void SetTop(int top) { top_ = top; }
  void SetRight(int right) { right_ = right; }
  void SetBottom(int bottom) { bottom_ = bottom; }
  void SetWidth(int width) { right_ = left_ + width; }
  void SetHeight(int height) { bottom_ = top_ + height; }
  // Moves the rectangle by (dx, dy) keeping its size.
  void Offset(int dx, int dy) {
    left_ += dx;
    right_ += dx;
    top_ += dy;
    bottom_ += dy;
  }
  // Moves the top-left corner to (x, y) keeping the size.
  void MoveTo(int x, int y) { Offset(x - left_, y - top_); }
  // Grows the rectangle by (dw, dh), keeping its top-left corner.
  void Resize(int dw, int dh) {
    right_ += dw;
    bottom_ += dh;
  }
  bool Contains(Point p) const { return p.x >= left_ && p.x < right_ && p.y >= top_ && p.y < bottom_; }

  bool operator==(const Rect&) const = default;

 private:
  int left_ = 0;
  int top_ = 0;
  int right_ = 0;
  int bottom_ = 0;
};

}  // namespace VX
