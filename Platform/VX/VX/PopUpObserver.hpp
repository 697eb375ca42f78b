#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of pop-ups. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class PopUpObserver : public ItemObserver {
 public:
  virtual void PopUpChanged(const PopUpChangeEvent&) {}
};

}  // namespace VX
