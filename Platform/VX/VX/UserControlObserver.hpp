#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of user controls (the pop-up buttons of WB and other controls). Every notification does nothing by default.
//
// Thread rules: called on the user-interface thread.
class UserControlObserver : public ItemObserver {
 public:
  virtual void UserControlChanged(const UserControlChangeEvent&) {}
};

}  // namespace VX
