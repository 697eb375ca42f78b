#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include <QN/Deadline.hpp>

namespace QN::detail {

// The one blocking primitive of the threads library: every sleep, join, condition wait and executor wait goes
// through it, so that cancelling a thread and moving the test clock wake every kind of wait alike.
//
// Waits on `cv` until `done()` is true, the deadline passes, or, when `interruptible`, the calling thread is
// cancelled. `mutex` guards what `done` reads and must not be held by the caller; `done` runs with it held.
// `whileLocked` runs once with `mutex` held, just before the first wait (a condition gives up its bound lock
// there), and `onExit` runs once on every way out after `whileLocked` ran, with `mutex` released (the
// condition takes its lock back there).
//
// Returns true when `done()` became true, false when the deadline passed. Throws QN::InterruptedException
// when the thread was cancelled (onExit has run).
bool BlockingWait(std::mutex& mutex, std::condition_variable& cv, Deadline deadline, bool interruptible,
                  const std::function<bool()>& done, const std::function<void()>& whileLocked = {},
                  const std::function<void()>& onExit = {});

// Wakes every blocking wait of every thread so that it re-reads the clock (after a clock jump).
void WakeAllWaiters();

}  // namespace QN::detail
