#pragma once

#include <cstdint>

#include <QN/MessageLoop.hpp>
#include <QN/RunnableTask.hpp>

namespace OVCB::Inner {

// A one-shot timer on the message loop: `intervalMs` of clock time after it was started (or restarted) it
// runs its task once on the user-interface thread. A task that wants to tick again calls Restart. Clock
// time, so QN::TestClock drives it in tests. Destroying the timer stops it; a tick never runs afterwards.
//
// Thread rules: user-interface thread only.
class Timer {
 public:
  // Starts at once when `start` is true; otherwise the first Restart starts it.
  Timer(int64_t intervalMs, QN::RunnableTask task, bool start);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Counts the interval again from now, whether or not the last tick ran.
  void Restart();
  void Stop();
  bool IsRunning() const { return id_ != 0; }

 private:
  int64_t intervalMs_;
  QN::RunnableTask task_;
  QN::MessageLoop::TimerId id_ = 0;
};

}  // namespace OVCB::Inner
