#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of bar controls. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class BarControlObserver : public ItemObserver {
 public:
  virtual void BarControlChanged(const BarControlChangeEvent&) {}
};

}  // namespace VX
