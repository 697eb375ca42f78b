#pragma once

#include <cstdint>

#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace ServerSim {

// A door that holds simulated server calls until the test opens it. A call that meets a closed gate blocks
// its own thread (never the world's lock) until Open(); tests learn that a call is being held with
// WaitForArrivals() instead of sleeping.
//
// Thread rules: every operation may be called from any thread.
class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  // Blocks until the gate is open. Counts the caller as arrived first.
  void Pass();
  // Lets every waiting and every later caller through.
  void Open();
  bool IsOpen() const;
  // How many callers have reached the gate so far (held or passed).
  uint32_t GetArrivals() const;
  // Blocks until at least `count` callers have reached the gate.
  void WaitForArrivals(uint32_t count = 1) const;

 private:
  mutable QN::Lock lock_;
  mutable QN::Condition changed_{lock_};
  bool open_ QN_GUARDED_BY(lock_) = false;
  uint32_t arrivals_ QN_GUARDED_BY(lock_) = 0;
};

}  // namespace ServerSim
