#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of static texts. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class StaticTextObserver : public ItemObserver {
 public:
  virtual void StaticTextClicked(const StaticTextClickEvent&) {}
  virtual void StaticTextDoubleClicked(const StaticTextClickEvent&) {}
};

}  // namespace VX
