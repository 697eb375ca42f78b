#pragma once

#include <RodEruziri/NativeContext.hpp>
#include <VX/Events.hpp>

namespace RodEruziri {

// The drawing context a user item's paint event (UserItemUpdate) draws through, in the item's own
// coordinates (0, 0 at its top-left corner) and cut to its size. While a picture of the dialog is being made
// (PanelPicture) it draws into that picture; otherwise into the layer of the drawing item built on the item,
// or, for a plain user item, nowhere that lasts, as on a screen nobody looks at.
//
// Thread rules: user-interface thread only.
class UserItemUpdateNativeContext : public NativeContext {
 public:
  explicit UserItemUpdateNativeContext(const VX::UserItemUpdateEvent& event);
};

}  // namespace RodEruziri
