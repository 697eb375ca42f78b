/*
 * Keeps the check state in the item's value, as 0 or 1.
 */
#include <VX/CheckItem.hpp>

#include <VX/ItemData.hpp>

namespace VX {

bool CheckItem::IsChecked() const { return GetData().value != 0; }

void CheckItem::SetState(bool checked) {
  ItemData& data = GetData();
  data.value = checked ? 1 : 0;
  ++data.redraws;
}

}  // namespace VX
