/*
 * Reads and sets the item's icon, resolving the active module at the time of setting.
 */
#include <VX/IconItem.hpp>

#include <VX/ItemData.hpp>

namespace VX {

Icon IconItem::GetIcon() const { return GetData().icon; }

void IconItem::SetIcon(const Icon& icon) {
  ItemData& data = GetData();
  data.icon = ResolveActiveModule(icon);
  ++data.redraws;
}

}  // namespace VX
