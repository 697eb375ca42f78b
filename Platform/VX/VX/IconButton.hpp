#pragma once

#include <VX/ButtonItemObserver.hpp>
#include <VX/Icon.hpp>
#include <VX/Item.hpp>

namespace VX {

// A button that shows an icon; a click sends ButtonClicked.
class IconButton : public Item {
 public:
  IconButton(const Panel& panel, short index) : Item(panel, index, {ItemKind::IconButton}, "VX::IconButton") {}
  void Attach(ButtonItemObserver& observer) { Item::Attach(observer); }
  void Detach(ButtonItemObserver& observer) { Item::Detach(observer); }
  Icon GetIcon() const;
  void SetIcon(const Icon& icon);
};

}  // namespace VX
