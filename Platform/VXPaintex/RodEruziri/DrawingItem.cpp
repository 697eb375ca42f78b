/*
 * Keeps the item's layer and its overlays at the item's size and stacks them into one picture.
 * Item and overlays point at each other, and either may go first: each destructor removes the
 * pointer the other side holds.
 */
#include <RodEruziri/DrawingItem.hpp>

#include <algorithm>

#include <RodEruziri/ItemTargets.hpp>
#include <RodEruziri/Overlay.hpp>

namespace RodEruziri {

DrawingItem::DrawingItem(const VX::Panel& panel, short index) : VX::UserItem(panel, index) {
  ItemTargets::AddDrawingItem(GetData(), *this);
}

DrawingItem::~DrawingItem() {
  ItemTargets::RemoveDrawingItem(*this);
  for (Overlay* overlay : overlays_) overlay->item_ = nullptr;
}

NativeImage& DrawingItem::Fit(NativeImage& image) {
  const VX::Rect rect = GetRect();
  // Only a changed size makes a new image, which drops what was drawn; otherwise the drawing
  // stays.
  if (image.GetWidth() != rect.GetWidth() || image.GetHeight() != rect.GetHeight()) {
    image = NativeImage::Create(rect.GetWidth(), rect.GetHeight());
  }
  return image;
}

NativeImage& DrawingItem::GetLayer() { return Fit(layer_); }

NativeImage DrawingItem::Compose() {
  NativeImage picture = GetLayer();
  // Overlays are drawn in the order they were made, later ones on top.
  for (Overlay* overlay : overlays_) {
    if (overlay->IsShown()) picture.DrawImage(overlay->GetImage(), ImagePlacement());
  }
  return picture;
}

Overlay::Overlay(DrawingItem& item) : item_(&item) { item.overlays_.push_back(this); }

Overlay::~Overlay() {
  if (item_ != nullptr) std::erase(item_->overlays_, this);
}

// Once the item is gone there is no size to follow, so the image stays as it was.
NativeImage& Overlay::GetImage() { return item_ != nullptr ? item_->Fit(image_) : image_; }

void Overlay::Clear() {
  NativeImage& image = GetImage();
  image = NativeImage::Create(image.GetWidth(), image.GetHeight());
}

}  // namespace RodEruziri
