#pragma once

namespace VX {

class ItemData;

// Selects a radio button and deselects the other radio buttons of its group on the same panel (a radio
// button without a group number stands alone).
void SelectRadio(ItemData& radio);

}  // namespace VX
