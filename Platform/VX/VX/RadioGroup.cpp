/*
 * Selects a radio button after walking the panel's items, numbered from 1, to switch off the
 * others of its group.
 */
#include <VX/RadioGroup.hpp>

#include <VX/ItemData.hpp>
#include <VX/Panel.hpp>

namespace VX {

void SelectRadio(ItemData& radio) {
  Panel& panel = radio.GetPanel();
  for (short i = 1; i <= panel.GetItemCount(); ++i) {
    ItemData& other = panel.GetItemData(i);
    if (&other == &radio || other.GetKind() != ItemKind::RadioButton) continue;
    // Only buttons that were on count a redraw; group 0 never matches, not even another group 0.
    if (radio.group != 0 && other.group == radio.group && other.value != 0) {
      other.value = 0;
      ++other.redraws;
    }
  }
  radio.value = 1;
  ++radio.redraws;
}

}  // namespace VX
