#pragma once

#include <VX/Item.hpp>

namespace VX {

class TabPage;

// An area that holds tab pages, one of them shown at a time (the first by default). A simple tab holds one
// page without tabs.
class TabControl : public Item {
 public:
  TabControl(const Panel& panel, short index)
      : Item(panel, index, {ItemKind::TabControl, ItemKind::SimpleTab}, "VX::TabControl") {}

  short GetTabPageCount() const;
  // Page `page` (1-based, in the order they were built), or null.
  TabPage* GetTabPage(short page) const;
  short GetSelectedTabPage() const;
  void SelectTabPage(short page);

 protected:
  TabControl(const Panel& panel, short index, ItemKind kind, const char* className)
      : Item(panel, index, {kind}, className) {}
};

}  // namespace VX
