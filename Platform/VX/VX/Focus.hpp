#pragma once

namespace VX {

class ItemData;
class Panel;

// The item that has the keyboard focus, or null.
ItemData* FocusedItem();

}  // namespace VX

// The index of the item that has the keyboard focus (0: none); its panel goes to `panel` when given.
short VXGetFocus(VX::Panel** panel = nullptr);
