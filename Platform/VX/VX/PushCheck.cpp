/*
 * Passes a new icon through ResolveActiveModule before storing it in the item data and counting a
 * redraw.
 */
#include <VX/PushCheck.hpp>

#include <VX/ItemData.hpp>

namespace VX {

Icon PushCheck::GetIcon() const { return GetData().icon; }

void PushCheck::SetIcon(const Icon& icon) {
  ItemData& data = GetData();
  data.icon = ResolveActiveModule(icon);
  ++data.redraws;
}

}  // namespace VX
