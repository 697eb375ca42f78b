#pragma once

#include <chrono>
#include <memory>

#include <QN/Thread.hpp>
#include <ServerSim/World.hpp>

namespace SampleHost {

// Ends a run that would hang. The headless user lets the calls that a "hold" fault of the scenario holds go
// once a waiting dialog shows; a call that no waiting dialog stands before (a fault on a call the host makes
// outside one) would wait for ever. When a gate of `world` has held a call for kLimit of real time, the
// watchdog prints one line naming the fault on standard error, flushes what was printed and ends the process
// with exit code 1.
//
// Thread rules: bound to one thread. The watchdog's own thread reads only the world.
class HeldCallWatchdog {
 public:
  // Far longer than the waiting dialog's delay, after which the headless user opens the gates.
  static constexpr std::chrono::milliseconds kLimit{10000};

  explicit HeldCallWatchdog(std::shared_ptr<ServerSim::World> world);
  // Stops the watchdog's thread and waits for it.
  ~HeldCallWatchdog();
  HeldCallWatchdog(const HeldCallWatchdog&) = delete;
  HeldCallWatchdog& operator=(const HeldCallWatchdog&) = delete;

 private:
  QN::Thread thread_;
};

}  // namespace SampleHost
