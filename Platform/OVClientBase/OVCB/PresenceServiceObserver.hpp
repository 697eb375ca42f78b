#pragma once

#include <cstdint>

namespace OVCB {

// Told when the state of a presence service's primary service changes (2 = online): at once, on the thread
// that set the state (PrimaryServiceStateChanged), and again on the project signal client's delivery thread
// (ServiceStateChanged, FDSignalClient). Both do nothing unless overridden.
class PresenceServiceObserver {
 public:
  enum VM : int32_t { VMMarker = 0 };

  virtual ~PresenceServiceObserver() = default;

  void PrimaryServiceStateChanged(int32_t state) { _PrimaryServiceStateChanged(VMMarker, state); }
  void ServiceStateChanged(int32_t state) { _ServiceStateChanged(VMMarker, state); }

 protected:
  virtual void _PrimaryServiceStateChanged(VM, int32_t) {}
  virtual void _ServiceStateChanged(VM, int32_t) {}
};

}  // namespace OVCB
