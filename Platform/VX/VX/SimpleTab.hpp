#pragma once

#include <VX/TabControl.hpp>

namespace VX {

// An area that holds one tab page, without tabs.
class SimpleTab : public TabControl {
 public:
  SimpleTab(const Panel& panel, short index) : TabControl(panel, index, ItemKind::SimpleTab, "VX::SimpleTab") {}
};

}  // namespace VX
