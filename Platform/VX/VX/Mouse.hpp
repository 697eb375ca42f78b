#pragma once

namespace VX {

class ItemData;
class Panel;

// Where the mouse pointer rests: on one item of one panel, or on none. Without a screen the test driver
// (VX::Testing) moves it, wherever it moves or clicks the mouse.
//
// Thread rules: user-interface thread only.

// The item under the mouse when it lies on `panel` or on a tab page on it (however deeply nested); null when
// the mouse rests elsewhere.
const ItemData* GetItemUnderMouse(const Panel& panel);

// For the dialog library: the mouse now rests on `item` (null: on no item). The item's panel must live while
// it is under the mouse, or be forgotten when it goes (which happens by itself).
void SetItemUnderMouse(const ItemData* item);

}  // namespace VX
