#pragma once

#include <cstdint>

namespace OVCB {

// Told when the state of a presence service's primary service changes (2 = online).
class PresenceServiceObserver {
 public:
  enum VM : int32_t { VMMarker = 0 };

  virtual ~PresenceServiceObserver() = default;

  void PrimaryServiceStateChanged(int32_t state) { _PrimaryServiceStateChanged(VMMarker, state); }

 protected:
  virtual void _PrimaryServiceStateChanged(VM, int32_t state) = 0;
};

}  // namespace OVCB
