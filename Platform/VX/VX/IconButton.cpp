/*
 * Reads and sets the button's icon, resolving the active module at the time of setting.
 */
#include <VX/IconButton.hpp>

#include <VX/ItemData.hpp>

namespace VX {

Icon IconButton::GetIcon() const { return GetData().icon; }

void IconButton::SetIcon(const Icon& icon) {
  ItemData& data = GetData();
  data.icon = ResolveActiveModule(icon);
  ++data.redraws;
}

}  // namespace VX
