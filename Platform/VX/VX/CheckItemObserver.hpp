#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of check boxes and push checks. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class CheckItemObserver : public ItemObserver {
 public:
  virtual void CheckItemChanged(const CheckItemChangeEvent&) {}
};

}  // namespace VX
