#pragma once

#include <VX/Events.hpp>

namespace VX {

// A drag observer of an item kind: a plain interface that the item observer of that kind derives from.
class EditDragSourceObserver {
 public:
  virtual ~EditDragSourceObserver() = default;
  virtual void EditDragStarting(const ItemEvent&, bool* /*canDrag*/) {}
};

}  // namespace VX
