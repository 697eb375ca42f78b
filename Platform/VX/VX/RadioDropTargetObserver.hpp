#pragma once

#include <VX/Events.hpp>

namespace VX {

// A drag observer of an item kind: a plain interface that the item observer of that kind derives from.
class RadioDropTargetObserver {
 public:
  virtual ~RadioDropTargetObserver() = default;
  virtual void RadioDropped(const ItemEvent&, DragResult*) {}
};

}  // namespace VX
