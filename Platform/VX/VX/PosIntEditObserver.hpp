#pragma once

#include <VX/EditDragSourceObserver.hpp>
#include <VX/EditDropTargetObserver.hpp>
#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of positive-integer edits. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class PosIntEditObserver : public ItemObserver, public EditDragSourceObserver, public EditDropTargetObserver {
 public:
  virtual void PosIntEditChanged(const PosIntEditChangeEvent&) {}
};

}  // namespace VX
