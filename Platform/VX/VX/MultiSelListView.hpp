#pragma once

#include <VX/ListView.hpp>

namespace VX {

// A list view in which any number of cells can be selected.
class MultiSelListView : public ListView {
 public:
  MultiSelListView(const Panel& panel, short index)
      : ListView(panel, index, ItemKind::MultiSelListView, "VX::MultiSelListView") {}
};

}  // namespace VX
