/*
 * Chooses where a user item's paint event draws and hands that cairo context, with the item's
 * size, to the base class. A picture in progress comes first, then the item's drawing layer, then
 * a target that goes nowhere.
 */
#include <RodEruziri/UserItemUpdateNativeContext.hpp>

#include <cairo.h>

#include <RodEruziri/DrawingItem.hpp>
#include <RodEruziri/ItemTargets.hpp>
#include <VX/Item.hpp>

namespace RodEruziri {

namespace {

cairo_t* TargetOf(const VX::Item& item) {
  VX::Rect place;
  if (cairo_surface_t* picture = ItemTargets::FindPicture(item.GetData(), &place)) {
    cairo_t* cr = cairo_create(picture);
    // Moves the origin to the item's corner: for an item at left 30, top 40, its point 0, 0 lands
    // on 30, 40 in the picture.
    cairo_translate(cr, place.GetLeft(), place.GetTop());
    return cr;
  }
  if (DrawingItem* drawing = ItemTargets::FindDrawingItem(item.GetData())) {
    NativeImage& layer = drawing->GetLayer();
    // An empty layer falls through to the nowhere target.
    if (!layer.IsEmpty()) return cairo_create(layer.GetSurface());
  }
  return ItemTargets::CreateNowhere();
}

}  // namespace

UserItemUpdateNativeContext::UserItemUpdateNativeContext(const VX::UserItemUpdateEvent& event)
    : NativeContext(TargetOf(*event.GetSource()), event.GetSource()->GetWidth(), event.GetSource()->GetHeight()) {}

}  // namespace RodEruziri
