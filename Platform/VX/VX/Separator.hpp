#pragma once

#include <VX/Item.hpp>

namespace VX {

// A line between groups of items.
class Separator : public Item {
 public:
  Separator(const Panel& panel, short index) : Item(panel, index, {ItemKind::Separator}, "VX::Separator") {}
};

}  // namespace VX
