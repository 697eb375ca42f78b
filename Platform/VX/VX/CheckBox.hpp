/*
 * Fixes the item kind of a CheckItem, which supplies all the behaviour.
 */
#pragma once

#include <VX/CheckItem.hpp>

namespace VX {

class CheckBox : public CheckItem {
 public:
  CheckBox(const Panel& panel, short index) : CheckItem(panel, index, ItemKind::CheckBox, "VX::CheckBox") {}
};

}  // namespace VX
