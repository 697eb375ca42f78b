#pragma once

namespace QN {

class DisposableObject;

// Deletes disposed objects later, on the user-interface thread, once the call that disposed them has
// returned (a palette that closes itself from its own event handler is deleted after the handler).
//
// Thread rules: any thread. The deletion runs on the user-interface thread at its next pump.
class GarbageCollector {
 public:
  GarbageCollector() = default;
  virtual ~GarbageCollector() = default;
  GarbageCollector(const GarbageCollector&) = delete;
  GarbageCollector& operator=(const GarbageCollector&) = delete;

  // Takes ownership of `object` and deletes it later. A null object is ignored.
  virtual void Collect(DisposableObject* object);
};

// The collector that disposable objects of the library name as their disposer.
extern GarbageCollector defaultGarbageCollector;

}  // namespace QN
