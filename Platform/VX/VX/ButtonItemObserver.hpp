#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of buttons and icon buttons. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class ButtonItemObserver : public ItemObserver {
 public:
  virtual void ButtonClicked(const ButtonClickEvent&) {}
};

}  // namespace VX
