/*
 * Keeps two lookups keyed by the address of a user item: the drawing items built on it, and the
 * picture that a dialog is being drawn into at the moment. The first is filled and emptied by
 * AddDrawingItem and RemoveDrawingItem, the second by the life of a PictureScope. Both are
 * process-wide, so a find sees whatever was entered last.
 */
#include <RodEruziri/ItemTargets.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include <cairo.h>

namespace RodEruziri::ItemTargets {

namespace {

struct Picture {
  const VX::ItemData* item = nullptr;
  _cairo_surface* surface = nullptr;
  VX::Rect rect;
};

// User-interface thread only, so plain process-wide state; never destroyed, as items may outlive statics.
std::vector<std::pair<const VX::ItemData*, DrawingItem*>>& DrawingItems() {
  static auto* items = new std::vector<std::pair<const VX::ItemData*, DrawingItem*>>;
  return *items;
}

Picture& CurrentPicture() {
  static auto* picture = new Picture;
  return *picture;
}

}  // namespace

void AddDrawingItem(const VX::ItemData& item, DrawingItem& drawing) { DrawingItems().emplace_back(&item, &drawing); }

void RemoveDrawingItem(DrawingItem& drawing) {
  std::erase_if(DrawingItems(), [&drawing](const auto& entry) { return entry.second == &drawing; });
}

// Searched from the back, so the latest entry wins; once it is removed, an earlier one on the same
// item is found again.
DrawingItem* FindDrawingItem(const VX::ItemData& item) {
  auto& items = DrawingItems();
  auto found = std::find_if(items.rbegin(), items.rend(), [&item](const auto& entry) { return entry.first == &item; });
  return found != items.rend() ? found->second : nullptr;
}

PictureScope::PictureScope(const VX::ItemData& item, _cairo_surface* picture, const VX::Rect& rect) {
  CurrentPicture() = Picture{&item, picture, rect};
}

PictureScope::~PictureScope() { CurrentPicture() = Picture{}; }

_cairo_surface* FindPicture(const VX::ItemData& item, VX::Rect* rect) {
  const Picture& current = CurrentPicture();
  if (current.item != &item) return nullptr;
  *rect = current.rect;
  return current.surface;
}

_cairo* CreateNowhere() {
  cairo_surface_t* nowhere = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(nowhere);
  // The context holds its own reference, so the surface lives until the caller destroys the
  // context.
  cairo_surface_destroy(nowhere);
  return cr;
}

}  // namespace RodEruziri::ItemTargets
