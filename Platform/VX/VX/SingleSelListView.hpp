#pragma once

#include <VX/ListView.hpp>

namespace VX {

// A list view in which one cell at most is selected.
class SingleSelListView : public ListView {
 public:
  SingleSelListView(const Panel& panel, short index)
      : ListView(panel, index, ItemKind::SingleSelListView, "VX::SingleSelListView") {}
  // Made at run time over `rect` of `panel`, as the panel's next item (the test driver reaches it by that
  // number). It lives as long as the panel.
  SingleSelListView(Panel& panel, const Rect& rect)
      : ListView(panel, rect, ItemKind::SingleSelListView, "VX::SingleSelListView") {}
};

}  // namespace VX
