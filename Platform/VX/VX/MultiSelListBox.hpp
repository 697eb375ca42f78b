#pragma once

#include <VX/ListBox.hpp>

namespace VX {

// A list box in which any number of rows can be selected.
class MultiSelListBox : public ListBox {
 public:
  MultiSelListBox(const Panel& panel, short index)
      : ListBox(panel, index, ItemKind::MultiSelListBox, "VX::MultiSelListBox") {}
};

}  // namespace VX
