#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>
#include <VX/RadioDragSourceObserver.hpp>
#include <VX/RadioDropTargetObserver.hpp>

namespace VX {

// Observer of radio buttons. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class RadioItemObserver : public ItemObserver, public RadioDragSourceObserver, public RadioDropTargetObserver {
 public:
  // A radio button became selected.
  virtual void RadioItemChanged(const RadioItemChangeEvent&) {}
};

}  // namespace VX
