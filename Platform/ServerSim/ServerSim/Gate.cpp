/*
 * Blocks callers until the gate opens, while tests watch how many have arrived. All state sits
 * under one lock, and changed_ wakes two kinds of waiter: callers in Pass waiting for open_ and
 * tests waiting for arrivals_. Each therefore rechecks its own condition in a loop.
 */
#include <ServerSim/Gate.hpp>

#include <algorithm>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Synchronized.hpp>
#include <QN/UniString.hpp>

namespace ServerSim {

void Gate::NameAfter(const std::string& operation) {
  QN::Synchronized hold(lock_);
  if (operation_.empty()) operation_ = operation;
}

void Gate::Pass() {
  // Declared before the lock so that it runs after the lock is released, as Leave takes the lock
  // itself. It also runs when a cancelled wait throws.
  QN::ScopeExit left([this] { Leave(); });
  QN::Synchronized hold(lock_);
  ++arrivals_;
  // Only the step from 0 to 1 sets the time, so later arrivals do not shorten the measured hold.
  if (inside_++ == 0) firstInside_ = std::chrono::steady_clock::now();
  changed_.NotifyAll();
  while (!open_) changed_.Wait();
}

void Gate::Leave() {
  QN::Synchronized hold(lock_);
  --inside_;
}

void Gate::Open() {
  QN::Synchronized hold(lock_);
  open_ = true;
  changed_.NotifyAll();
}

bool Gate::IsOpen() const {
  QN::Synchronized hold(lock_);
  return open_;
}

std::optional<std::chrono::milliseconds> Gate::GetLongestHold() const {
  QN::Synchronized hold(lock_);
  if (open_ || inside_ == 0) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - firstInside_);
}

std::string Gate::GetName() const {
  QN::Synchronized hold(lock_);
  return operation_;
}

uint32_t Gate::GetArrivals() const {
  QN::Synchronized hold(lock_);
  return arrivals_;
}

void Gate::WaitForArrivals(uint32_t count, std::chrono::milliseconds limit) const {
  using RealClock = std::chrono::steady_clock;
  const RealClock::time_point giveUp = RealClock::now() + limit;
  QN::Synchronized hold(lock_);
  while (arrivals_ < count) {
    // Recomputed from a fixed deadline, so wake-ups do not extend the limit. With 250 ms left at
    // scale 4 the wait is 1000; the floor of 1 keeps a fraction from becoming 0.
    const std::chrono::duration<double, std::milli> left = giveUp - RealClock::now();
    if (left.count() <= 0) {
      QN_THROW(QN::RunTimeErrorException,
               QN::UniString::Printf("No call of %s reached its gate within %d ms of real time (%u of %u arrived).",
                                     operation_.empty() ? "the held operation" : operation_.c_str(),
                                     static_cast<int32_t>(limit.count()), arrivals_, count));
    }
    // The wait is measured in clock time: the real time left, at the clock's current scale.
    changed_.WaitFor(std::max<int64_t>(1, static_cast<int64_t>(left.count() * QN::Clock::GetScale())), false);
  }
}

}  // namespace ServerSim
