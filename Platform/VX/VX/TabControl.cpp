/*
 * Reads and changes the page list and selection in the item's shared data, where tab pages enter
 * themselves. A page number out of range gives null or leaves the selection as it was; 0 means no
 * pages.
 */
#include <VX/TabControl.hpp>

#include <VX/ItemData.hpp>
#include <VX/TabPage.hpp>

namespace VX {

short TabControl::GetTabPageCount() const { return static_cast<short>(GetData().pages.size()); }

TabPage* TabControl::GetTabPage(short page) const {
  const std::vector<TabPage*>& pages = GetData().pages;
  if (page < 1 || static_cast<size_t>(page) > pages.size()) return nullptr;
  return pages[static_cast<size_t>(page - 1)];
}

short TabControl::GetSelectedTabPage() const {
  return GetData().pages.empty() ? 0 : static_cast<short>(GetData().value);
}

void TabControl::SelectTabPage(short page) {
  ItemData& data = GetData();
  if (page >= 1 && static_cast<size_t>(page) <= data.pages.size()) data.value = page;
}

}  // namespace VX
