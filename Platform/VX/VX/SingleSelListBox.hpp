#pragma once

#include <VX/ListBox.hpp>

namespace VX {

// A list box in which one row at most is selected.
class SingleSelListBox : public ListBox {
 public:
  SingleSelListBox(const Panel& panel, short index)
      : ListBox(panel, index, ItemKind::SingleSelListBox, "VX::SingleSelListBox") {}
};

}  // namespace VX
