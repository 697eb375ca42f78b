#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of user controls (the pop-up buttons of WB and other controls). Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class UserControlObserver : public ItemObserver {
 public:
  virtual void UserControlChanged(const UserControlChangeEvent&) {}
};

}  // namespace VX
