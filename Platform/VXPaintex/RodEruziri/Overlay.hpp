#pragma once

#include <RodEruziri/NativeImage.hpp>

namespace RodEruziri {

class DrawingItem;

// A transparent layer over a drawing item's own layer, as big as the item, drawn through a NativeContext on
// GetImage(). Shown overlays are composed over the item's layer in the order they were made.
//
// Thread rules: user-interface thread only.
class Overlay {
 public:
  // An overlay of `item`, shown. REQUIRES: `item` outlives the overlay or orphans it when it goes.
  explicit Overlay(DrawingItem& item);
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // The overlay's picture, at the item's current size (a new, transparent one after the item was resized).
  NativeImage& GetImage();
  void Clear();
  void Show() { shown_ = true; }
  void Hide() { shown_ = false; }
  bool IsShown() const { return shown_; }

 private:
  friend class DrawingItem;

  DrawingItem* item_;
  NativeImage image_;
  bool shown_ = true;
};

}  // namespace RodEruziri
