#pragma once

#include <memory>
#include <vector>

#include <ServerSim/Failure.hpp>
#include <ServerSim/Gate.hpp>

namespace ServerSim {

// What the injected faults do to one admitted call: the gates it must pass and how it fails afterwards.
//
// Thread rules: a value owned by the calling thread.
class Admission {
 public:
  Admission() = default;
  Admission(std::vector<std::shared_ptr<Gate>> gates, Failure failure) : gates_(std::move(gates)), failure_(failure) {}

  // Waits at every gate the call met (blocking the calling thread, never the world), then returns the
  // failure the call meets; FailureKind::None when it goes through.
  Failure Proceed() const {
    for (const auto& gate : gates_) gate->Pass();
    return failure_;
  }

 private:
  std::vector<std::shared_ptr<Gate>> gates_;
  Failure failure_;
};

}  // namespace ServerSim
