#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QN/Thread.hpp>

#include <ServerSim/Failure.hpp>
#include <ServerSim/Gate.hpp>

namespace ServerSim {

// What the injected faults do to one admitted call: the gates it must pass, the delay it takes, and how it
// fails afterwards.
//
// Thread rules: bound to one thread (a value owned by the calling thread).
class Admission {
 public:
  Admission() = default;
  Admission(std::vector<std::shared_ptr<Gate>> gates, int32_t delayMs, Failure failure)
      : gates_(std::move(gates)), delayMs_(delayMs), failure_(failure) {}

  // Waits at every gate the call met, then for the delays of its faults in clock time (blocking the calling
  // thread, never the world), then returns the failure the call meets; FailureKind::None when it goes
  // through. A cancelled thread leaves a gate or a delay with QN::InterruptedException, which the client
  // library passes on like any other failure of its call.
  Failure Proceed() const {
    for (const auto& gate : gates_) gate->Pass();
    if (delayMs_ > 0) QN::Thread::Sleep(delayMs_);
    return failure_;
  }

 private:
  std::vector<std::shared_ptr<Gate>> gates_;
  int32_t delayMs_ = 0;
  Failure failure_;
};

}  // namespace ServerSim
