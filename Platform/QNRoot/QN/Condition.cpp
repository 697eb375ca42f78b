/*
 * Both kinds of wait end up in WaitUntil, which sleeps under the condition's own mutex and takes a
 * changed notification counter as the wake-up. Callbacks release and retake whichever of the two
 * lock kinds is bound.
 */
#include <QN/Condition.hpp>

#include <QN/Clock.hpp>
#include <QN/ThreadWait.hpp>

namespace QN {

bool Condition::WaitUntil(Deadline deadline, bool interruptible, const std::function<bool()>& stop) {
  uint64_t seen = 0;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Read while the caller still holds the bound lock, so a notification sent under that lock
    // after its release changes the count.
    seen = notifications_;
  }
  bool released = false;
  uint32_t levels = 0;
  return detail::BlockingWait(
      mutex_, cv_, deadline, interruptible, [this, seen, &stop] { return notifications_ != seen || (stop && stop()); },
      [this, &released, &levels] {
        ReleaseBoundLock(levels);
        released = true;
      },
      [this, &released, &levels] {
        // If the wait ended before the lock was released, acquiring it again would unbalance it.
        if (released) AcquireBoundLock(levels);
      });
}

void Condition::Wait(bool interruptible) { WaitUntil(Deadline::Never(), interruptible, /*stop=*/nullptr); }

int64_t Condition::WaitFor(int64_t timeoutMs, bool interruptible) {
  return WaitFor(timeoutMs, /*stop=*/nullptr, interruptible);
}

int64_t Condition::WaitFor(int64_t timeoutMs, const std::function<bool()>& stop, bool interruptible) {
  const Deadline deadline = Deadline::At(Clock::SteadyMillis() + timeoutMs);
  if (!WaitUntil(deadline, interruptible, stop)) return 0;
  const int64_t remaining = deadline.RemainingMs();
  // 0 is reserved for a timeout, so a wake-up noticed 3 ms late (remaining -3) returns 1.
  return remaining > 0 ? remaining : 1;
}

void Condition::Notify() {
  std::lock_guard<std::mutex> hold(mutex_);
  ++notifications_;
  cv_.notify_one();
}

void Condition::NotifyAll() {
  std::lock_guard<std::mutex> hold(mutex_);
  ++notifications_;
  cv_.notify_all();
}

void Condition::ReleaseBoundLock(uint32_t& levels) {
  if (lock_ != nullptr) {
    lock_->Release();
  } else {
    // Remembers how deeply the lock was held, so that the same depth is restored.
    levels = reentrantLock_->ReleaseAll();
  }
}

void Condition::AcquireBoundLock(uint32_t levels) {
  if (lock_ != nullptr) {
    lock_->Acquire();
  } else {
    reentrantLock_->AcquireLevels(levels);
  }
}

}  // namespace QN
