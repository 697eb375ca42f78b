#pragma once

#include <VX/Events.hpp>

namespace VX {

// A drag observer of an item kind: a plain interface that the item observer of that kind derives from.
class EditDropTargetObserver {
 public:
  virtual ~EditDropTargetObserver() = default;
  virtual void EditDropped(const ItemEvent&, DragResult*) {}
};

}  // namespace VX
