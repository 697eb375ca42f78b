#pragma once

#include <VX/Events.hpp>

namespace VX {

// A drag observer of an item kind: a plain interface that the item observer of that kind derives from.
class RadioDragSourceObserver {
 public:
  virtual ~RadioDragSourceObserver() = default;
  virtual void RadioDragStarting(const ItemEvent&, bool* /*canDrag*/) {}
};

}  // namespace VX
