/*
 * Reads and writes the control's state in the ItemData of its item. A new value or icon counts a
 * redraw, while new limits or a new model do not.
 */
#include <VX/UserControl.hpp>

#include <VX/ItemData.hpp>

namespace VX {

short UserControl::GetControlType() const { return GetData().controlType; }

int64_t UserControl::GetValue() const { return GetData().value; }

// The value is stored as given: it is not clamped to the minimum and maximum.
void UserControl::SetValue(int64_t value) {
  ItemData& data = GetData();
  data.value = value;
  ++data.redraws;
}

int64_t UserControl::GetMin() const { return GetData().minimum; }

int64_t UserControl::GetMax() const { return GetData().maximum; }

void UserControl::SetMin(int64_t minimum) { GetData().minimum = minimum; }

void UserControl::SetMax(int64_t maximum) { GetData().maximum = maximum; }

Icon UserControl::GetIcon() const { return GetData().icon; }

void UserControl::SetIcon(const Icon& icon) {
  ItemData& data = GetData();
  data.icon = ResolveActiveModule(icon);
  ++data.redraws;
}

void UserControl::SetModel(UserControlModel* model) { GetData().controlModel = model; }

}  // namespace VX
