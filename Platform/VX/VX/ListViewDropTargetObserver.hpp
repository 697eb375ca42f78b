#pragma once

#include <VX/Events.hpp>

namespace VX {

// A drag observer of an item kind: a plain interface that the item observer of that kind derives from.
class ListViewDropTargetObserver {
 public:
  virtual ~ListViewDropTargetObserver() = default;
  virtual void ListViewDropped(const ItemEvent&, DragResult*) {}
};

}  // namespace VX
