#pragma once

#include <vector>

#include <RodEruziri/NativeImage.hpp>
#include <VX/UserItem.hpp>

namespace RodEruziri {

class Overlay;

// A user item with a layer of its own, as big as the item, that keeps what was drawn on it between paint
// events, and overlays over it (Overlay). Pictures of the dialog (PanelPicture) show the layer with its shown
// overlays at the item's place.
//
// Thread rules: user-interface thread only.
class DrawingItem : public VX::UserItem {
 public:
  DrawingItem(const VX::Panel& panel, short index);
  ~DrawingItem() override;

  // The item's layer at its current size (a new, transparent one after the item was resized); draw on it with
  // a NativeContext.
  NativeImage& GetLayer();
  // The layer with every shown overlay over it.
  NativeImage Compose();

 private:
  friend class Overlay;

  NativeImage& Fit(NativeImage& image);

  NativeImage layer_;
  std::vector<Overlay*> overlays_;
};

}  // namespace RodEruziri
