#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace ServerSim {

// A door that holds simulated server calls until the test opens it. A call that meets a closed gate blocks
// its own thread (never the world's lock) until Open(); tests learn that a call is being held with
// WaitForArrivals() instead of sleeping.
//
// A held call waits through the base library's blocking wait, so cancelling its thread (a pool's Cancel, the
// stop sequence at exit) ends the wait with QN::InterruptedException, as an interrupted real call would end:
// nobody has to open a gate for an executor or a process to stop.
//
// Thread rules: any thread.
class Gate {
 public:
  // How long WaitForArrivals waits at most, in real time: as long as the message loop's no-progress limit.
  static constexpr std::chrono::milliseconds kArrivalLimit = QN::MessageLoop::kDefaultNoProgressLimit;

  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  // Names the calls the gate holds ("srv1 GetProjects") for WaitForArrivals' failure; the first name stays.
  void NameAfter(const std::string& operation);
  // Blocks until the gate is open. Counts the caller as arrived first. Throws QN::InterruptedException when
  // the calling thread is cancelled while held.
  void Pass();
  // Lets every waiting and every later caller through.
  void Open();
  bool IsOpen() const;
  // How many callers have reached the gate so far (held or passed).
  uint32_t GetArrivals() const;
  // How long, in real time, the gate has been holding callers: since the first of the callers it holds now
  // arrived; none when it holds none.
  std::optional<std::chrono::milliseconds> GetLongestHold() const;
  // The name NameAfter gave the gate.
  std::string GetName() const;
  // Blocks until at least `count` callers have reached the gate. When they have not within `limit` of real
  // time, throws QN::RunTimeErrorException naming the gate's operation, which fails the waiting test instead
  // of hanging the run.
  void WaitForArrivals(uint32_t count = 1, std::chrono::milliseconds limit = kArrivalLimit) const;

 private:
  void Leave() QN_EXCLUDES(lock_);

  mutable QN::Lock lock_;
  mutable QN::Condition changed_{lock_};
  bool open_ QN_GUARDED_BY(lock_) = false;
  uint32_t arrivals_ QN_GUARDED_BY(lock_) = 0;
  uint32_t inside_ QN_GUARDED_BY(lock_) = 0;  // callers in Pass
  std::chrono::steady_clock::time_point firstInside_ QN_GUARDED_BY(lock_);
  std::string operation_ QN_GUARDED_BY(lock_);
};

}  // namespace ServerSim
