/*
 * Treats a nonzero item value as selected and leaves selecting to SelectRadio, which also updates
 * the group.
 */
#include <VX/RadioButton.hpp>

#include <VX/ItemData.hpp>
#include <VX/RadioGroup.hpp>

namespace VX {

bool RadioButton::IsSelected() const { return GetData().value != 0; }

void RadioButton::Select() { SelectRadio(GetData()); }

}  // namespace VX
