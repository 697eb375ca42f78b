#pragma once

#include <VX/Events.hpp>

namespace VX {

// A drag observer of an item kind: a plain interface that the item observer of that kind derives from.
class ListBoxDropTargetObserver {
 public:
  virtual ~ListBoxDropTargetObserver() = default;
  virtual void ListBoxDropped(const ItemEvent&, DragResult*) {}
};

}  // namespace VX
