/*
 * State and icons of check items, push checks and radio buttons, all held in the item's ItemData.
 */
#include <VX/CheckItems.hpp>

#include <VX/ItemData.hpp>
#include <VX/Panel.hpp>
#include <VX/RadioGroup.hpp>

namespace VX {

bool CheckItem::IsChecked() const { return GetData().value != 0; }

void CheckItem::SetState(bool checked) {
  ItemData& data = GetData();
  data.value = checked ? 1 : 0;
  ++data.redraws;
}

Icon PushCheck::GetIcon() const { return GetData().icon; }

void PushCheck::SetIcon(const Icon& icon) {
  ItemData& data = GetData();
  data.icon = ResolveActiveModule(icon);
  ++data.redraws;
}

bool RadioButton::IsSelected() const { return GetData().value != 0; }

// Left to SelectRadio instead of setting the value here, since the group's other buttons are
// affected too.
void RadioButton::Select() { SelectRadio(GetData()); }

}  // namespace VX
