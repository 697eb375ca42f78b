#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of date and time controls. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class DateTimeObserver : public ItemObserver {
 public:
  virtual void DateTimeChanged(const DateTimeChangeEvent&) {}
};

}  // namespace VX
