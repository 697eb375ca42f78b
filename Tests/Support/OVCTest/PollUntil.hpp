#pragma once

#include <chrono>
#include <thread>

namespace OVCTest {

// Asks `done` every millisecond of real time until it holds (true) or `cap` has passed (false): for a state of
// another thread that nothing reports, the cap keeping a broken behaviour from hanging the run.
template <typename Done>
bool PollUntil(Done done, std::chrono::milliseconds cap = std::chrono::seconds(10)) {
  const auto start = std::chrono::steady_clock::now();
  while (!done()) {
    if (std::chrono::steady_clock::now() - start >= cap) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace OVCTest
