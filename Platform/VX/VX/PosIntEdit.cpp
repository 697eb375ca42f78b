/*
 * Reads and writes the number and its bounds in the item's data; setting the value also raises the
 * redraw count, while setting a bound changes neither value nor count.
 */
#include <VX/PosIntEdit.hpp>

#include <VX/ItemData.hpp>

namespace VX {

int64_t PosIntEdit::GetValue() const { return GetData().value; }

void PosIntEdit::SetValue(int64_t value) {
  ItemData& data = GetData();
  data.SetNumber(value);
  ++data.redraws;
}

int64_t PosIntEdit::GetMin() const { return GetData().minimum; }

int64_t PosIntEdit::GetMax() const { return GetData().maximum; }

void PosIntEdit::SetMin(int64_t minimum) { GetData().minimum = minimum; }

void PosIntEdit::SetMax(int64_t maximum) { GetData().maximum = maximum; }

}  // namespace VX
