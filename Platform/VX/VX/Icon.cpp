/*
 * Replaces the active-module placeholder in an icon with the module it currently means.
 */
#include <VX/Icon.hpp>

#include <VX/ResourceAccess.hpp>

namespace VX {

Icon ResolveActiveModule(const Icon& icon) {
  if (icon.GetResourceModule() != ActiveResModule) return icon;
  return Icon(icon.GetResourceId(), ResourceAccess::ResolveModule(ActiveResModule));
}

}  // namespace VX
