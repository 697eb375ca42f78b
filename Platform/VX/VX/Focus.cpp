/*
 * Reports the focused item's index and panel, both taken from one FocusedItem lookup.
 */
#include <VX/Focus.hpp>

#include <VX/ItemData.hpp>

short VXGetFocus(VX::Panel** panel) {
  VX::ItemData* item = VX::FocusedItem();
  if (panel != nullptr) *panel = item != nullptr ? &item->GetPanel() : nullptr;
  return item != nullptr ? item->GetIndex() : 0;
}
