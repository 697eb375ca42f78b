#pragma once

#include <VX/Geometry.hpp>

struct _cairo;
struct _cairo_surface;

namespace VX {
class ItemData;
}

// Where a user item's drawing goes: the layer of the drawing item built on it, or, while a dialog's picture
// is being made, that picture at the item's place. Not for use outside the drawing library.
//
// Thread rules: user-interface thread only.

namespace RodEruziri {

class DrawingItem;

namespace ItemTargets {

void AddDrawingItem(const VX::ItemData& item, DrawingItem& drawing);
void RemoveDrawingItem(DrawingItem& drawing);
// The drawing item built last on `item` that still lives, or null.
DrawingItem* FindDrawingItem(const VX::ItemData& item);

// While a scope lives, the user item `item` draws into `picture` at `rect` (picture coordinates).
class PictureScope {
 public:
  PictureScope(const VX::ItemData& item, _cairo_surface* picture, const VX::Rect& rect);
  ~PictureScope();
  PictureScope(const PictureScope&) = delete;
  PictureScope& operator=(const PictureScope&) = delete;
};

// The picture `item` draws into now (null when no picture of its dialog is being made), with its place.
_cairo_surface* FindPicture(const VX::ItemData& item, VX::Rect* rect);

// A context that draws nowhere, for drawing that has no picture to go to (as on a hidden window).
_cairo* CreateNowhere();

}  // namespace ItemTargets

}  // namespace RodEruziri
