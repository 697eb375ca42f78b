/*
 * Scans entries from item 1 upward, passing over separators, until one is checked.
 */
#include <WB/PopupMenu.hpp>

namespace WB {

short PopupMenu::GetCheckedItem() const {
  for (short item = 1; item <= GetItemCount(); ++item) {
    if (!IsSeparator(item) && IsItemChecked(item)) return item;
  }
  return 0;
}

}  // namespace WB
