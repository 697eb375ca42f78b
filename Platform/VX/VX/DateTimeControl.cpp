/*
 * Keeps the time in the item's value; setting it counts a redraw.
 */
#include <VX/DateTimeControl.hpp>

#include <VX/ItemData.hpp>

namespace VX {

int64_t DateTimeControl::GetValue() const { return GetData().value; }

void DateTimeControl::SetValue(int64_t time) {
  ItemData& data = GetData();
  data.value = time;
  ++data.redraws;
}

}  // namespace VX
