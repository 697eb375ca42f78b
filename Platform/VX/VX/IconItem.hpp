#pragma once

#include <VX/Icon.hpp>
#include <VX/Item.hpp>

namespace VX {

// An item that shows an icon.
class IconItem : public Item {
 public:
  IconItem(const Panel& panel, short index) : Item(panel, index, {ItemKind::Icon}, "VX::IconItem") {}
  Icon GetIcon() const;
  void SetIcon(const Icon& icon);
};

}  // namespace VX
