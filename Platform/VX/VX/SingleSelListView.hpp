#pragma once

#include <VX/ListView.hpp>

namespace VX {

// A list view in which one cell at most is selected.
class SingleSelListView : public ListView {
 public:
  SingleSelListView(const Panel& panel, short index)
      : ListView(panel, index, ItemKind::SingleSelListView, "VX::SingleSelListView") {}
};

}  // namespace VX
