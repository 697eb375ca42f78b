#pragma once

namespace QN {

// Told by QN::ShutdownManager when the host shuts the base library down. The virtual slots, in order: the
// destructor, BeforeShutdown, AfterShutdown; both notifications do nothing by default.
//
// Thread rules: one thread at a time. Called on the thread that runs the shutdown.
class ShutdownListener {
 public:
  virtual ~ShutdownListener() = default;
  virtual void BeforeShutdown() {}
  virtual void AfterShutdown() {}

 protected:
  ShutdownListener() = default;
  ShutdownListener(const ShutdownListener&) = default;
  ShutdownListener& operator=(const ShutdownListener&) = default;
};

}  // namespace QN
