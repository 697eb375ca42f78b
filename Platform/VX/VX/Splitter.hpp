#pragma once

#include <VX/Item.hpp>
#include <VX/SplitterObserver.hpp>

namespace VX {

// A bar the user drags to share space between the items above and below it (or left and right);
// SplitterDragged tells where it was dropped.
class Splitter : public Item {
 public:
  Splitter(const Panel& panel, short index) : Item(panel, index, {ItemKind::Splitter}, "VX::Splitter") {}
  void Attach(SplitterObserver& observer) { Item::Attach(observer); }
  void Detach(SplitterObserver& observer) { Item::Detach(observer); }
  // Wider than high: dragged up and down.
  bool IsHorizontal() const { return GetWidth() >= GetHeight(); }
};

}  // namespace VX
