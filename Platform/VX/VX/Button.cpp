/*
 * Icon access for icon buttons and icon items, through one shared setter.
 */
#include <VX/Button.hpp>

#include <VX/ItemData.hpp>

namespace VX {

namespace {

void SetIconOf(ItemData& data, const Icon& icon) {
  // Resolved at the time of setting, so GetIcon returns the resolved icon.
  data.icon = ResolveActiveModule(icon);
  ++data.redraws;
}

}  // namespace

Icon IconButton::GetIcon() const { return GetData().icon; }

void IconButton::SetIcon(const Icon& icon) { SetIconOf(GetData(), icon); }

Icon IconItem::GetIcon() const { return GetData().icon; }

void IconItem::SetIcon(const Icon& icon) { SetIconOf(GetData(), icon); }

}  // namespace VX
