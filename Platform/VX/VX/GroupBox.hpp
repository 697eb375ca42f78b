#pragma once

#include <VX/TextItem.hpp>

namespace VX {

// A frame with a title around a group of items.
class GroupBox : public TextItem {
 public:
  GroupBox(const Panel& panel, short index) : TextItem(panel, index, {ItemKind::GroupBox}, "VX::GroupBox") {}
};

}  // namespace VX
