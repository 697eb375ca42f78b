#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of bar controls. Every notification does nothing by default.
//
// Thread rules: called on the user-interface thread.
class BarControlObserver : public ItemObserver {
 public:
  virtual void BarControlChanged(const BarControlChangeEvent&) {}
};

}  // namespace VX
