#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of static texts. Every notification does nothing by default.
//
// Thread rules: called on the user-interface thread.
class StaticTextObserver : public ItemObserver {
 public:
  virtual void StaticTextClicked(const StaticTextClickEvent&) {}
  virtual void StaticTextDoubleClicked(const StaticTextClickEvent&) {}
};

}  // namespace VX
