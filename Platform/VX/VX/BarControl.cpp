/*
 * Reads and writes the bar's value and range in its ItemData. Setting the value counts a redraw;
 * setting either limit changes neither the value nor the redraw count.
 */
#include <VX/BarControl.hpp>

#include <VX/ItemData.hpp>

namespace VX {

int64_t BarControl::GetValue() const { return GetData().value; }

void BarControl::SetValue(int64_t value) {
  ItemData& data = GetData();
  data.value = value;
  ++data.redraws;
}

int64_t BarControl::GetMin() const { return GetData().minimum; }

int64_t BarControl::GetMax() const { return GetData().maximum; }

void BarControl::SetMin(int64_t minimum) { GetData().minimum = minimum; }

void BarControl::SetMax(int64_t maximum) { GetData().maximum = maximum; }

}  // namespace VX
