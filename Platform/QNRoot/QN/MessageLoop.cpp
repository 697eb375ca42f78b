/*
 * Runs posted tasks, timer ticks and deferred deletions on the user-interface thread while other
 * threads add work. One lock guards the queues, timers and switches, and no task or deletion runs
 * while it is held, since each may call back into the loop. A pump takes due timers first, then
 * queued tasks, then deletions. PumpUntil repeats pumps and sleeps on the condition in between,
 * which a post signals.
 */
#include <QN/MessageLoop.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/RunLogged.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadChecker.hpp>

namespace QN {

namespace {

const LogLine kTaskFailed{"QNRoot", LogLevel::Error, "A message-loop task ended with an exception: %"};
const LogLine kNoProgress{"QNRoot", LogLevel::Error, "The message loop made no progress for % ms; pumping stops"};

// How long PumpUntil sleeps at most before it asks its condition again: conditions may depend on workers
// that post nothing.
constexpr std::chrono::milliseconds kRecheckSlice(5);

void RunGuarded(const std::function<void()>& run) { detail::RunLogged(kTaskFailed, run, detail::Interruption::Logged); }

}  // namespace

MessageLoop& MessageLoop::GetInstance() {
  // Never destroyed: workers may post while the process exits.
  static MessageLoop* loop = new MessageLoop;
  return *loop;
}

bool MessageLoop::Post(const RunnableTask& task, Priority priority) {
  // Checked before the switches, so an empty task throws even while the loop refuses tasks.
  if (task.IsEmpty()) QN_THROW(NullReferenceException, "Null reference.");
  Synchronized hold(lock_);
  if (!processingEnabled_ || !accepting_) return false;
  (priority == Priority::Normal ? normal_ : low_).push_back(task);
  wake_.NotifyAll();
  return true;
}

// The answer can be outdated by the time the caller posts; only Post's own result tells whether a
// task was taken.
bool MessageLoop::CanExecuteTask() const {
  Synchronized hold(lock_);
  return processingEnabled_ && accepting_;
}

void MessageLoop::SetRunnableProcessingEnabled(bool enabled) {
  Synchronized hold(lock_);
  // Pumping does not look at this switch: tasks already queued still run, as do timers and
  // deletions.
  processingEnabled_ = enabled;
}

bool MessageLoop::IsRunnableProcessingEnabled() const {
  Synchronized hold(lock_);
  return processingEnabled_;
}

void MessageLoop::SetAcceptingTasks(bool accepting) {
  Synchronized hold(lock_);
  accepting_ = accepting;
}

void MessageLoop::PostDeletion(std::function<void()> destroy) {
  Synchronized hold(lock_);
  deletions_.push_back(std::move(destroy));
  wake_.NotifyAll();
}

size_t MessageLoop::Pump() {
  QN_CHECK_USER_INTERFACE_THREAD();
  size_t ran = RunDueTimers();
  ran += RunQueuedTasks();
  // Deletions come last, so those posted by this pump's tasks run in it too. They are not counted:
  // a pump that ran nothing else returns 0.
  RunDeletions();
  return ran;
}

size_t MessageLoop::RunDueTimers() {
  // One reading serves the whole pass. Only ids are collected under the lock, and each is looked
  // up again before its tick, because an earlier tick may have stopped or restarted that timer.
  const int64_t now = Clock::SteadyMillis();
  std::vector<std::pair<int64_t, TimerId>> due;
  {
    Synchronized hold(lock_);
    for (const auto& [id, timer] : timers_) {
      if (timer.dueAt <= now) due.emplace_back(timer.dueAt, id);
    }
  }
  // Orders by due time, then by id, so of two timers due together the one started first ticks
  // first.
  std::sort(due.begin(), due.end());
  size_t ran = 0;
  for (const auto& entry : due) {
    RunnableTask task;
    {
      Synchronized hold(lock_);
      auto it = timers_.find(entry.second);
      if (it == timers_.end() || it->second.dueAt > now) continue;  // stopped or restarted by an earlier tick
      task = it->second.task;
      if (it->second.repeating) {
        // Counts from now, not from the missed due time: with an interval of 100, due at 1000 and
        // pumped at 1350, the next tick is at 1450 and the missed ones are not made up. Setting it
        // before the run lets the task restart or stop its own timer.
        it->second.dueAt = now + it->second.intervalMs;
      } else {
        // Already gone when its task runs, so RestartTimer on this id returns false there.
        timers_.erase(it);
      }
    }
    RunGuarded([&task] { task.Run(); });
    ++ran;
  }
  return ran;
}

size_t MessageLoop::RunQueuedTasks() {
  // What each queue holds now runs, normal first; tasks posted meanwhile wait for the next pump in either
  // queue, so a stream of normal posts cannot starve the low tasks queued before it.
  size_t normalQueued = 0;
  size_t lowQueued = 0;
  {
    Synchronized hold(lock_);
    normalQueued = normal_.size();
    lowQueued = low_.size();
  }
  auto runFront = [this](Priority priority, size_t count) {
    size_t ran = 0;
    for (; ran < count; ++ran) {
      RunnableTask task;
      {
        Synchronized hold(lock_);
        std::deque<RunnableTask>& tasks = priority == Priority::Normal ? normal_ : low_;
        if (tasks.empty()) break;  // dropped by Reset
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      RunGuarded([&task] { task.Run(); });
    }
    return ran;
  };
  const size_t ran = runFront(Priority::Normal, normalQueued);
  return ran + runFront(Priority::Low, lowQueued);
}

void MessageLoop::RunDeletions() {
  std::deque<std::function<void()>> deletions;
  {
    Synchronized hold(lock_);
    // The swap leaves an empty queue, so a deletion posted by one of these waits for the next
    // pump.
    deletions.swap(deletions_);
  }
  for (const auto& destroy : deletions) RunGuarded(destroy);
}

bool MessageLoop::HasWork() const {
  return !normal_.empty() || !low_.empty() || !deletions_.empty() || NextTimerDue() <= Clock::SteadyMillis();
}

int64_t MessageLoop::NextTimerDue() const {
  // With no timers this stays the result, a time that HasWork does not see as reached.
  int64_t next = INT64_MAX;
  for (const auto& [id, timer] : timers_) next = std::min(next, timer.dueAt);
  return next;
}

bool MessageLoop::PumpUntil(const std::function<bool()>& done, int64_t timeoutMs) {
  QN_CHECK_USER_INTERFACE_THREAD();
  using RealClock = std::chrono::steady_clock;
  // The deadline is in clock time, while lack of progress is measured in real time, so a clock
  // that stands still cannot keep the wait going forever.
  const int64_t deadline = Clock::SteadyMillis() + timeoutMs;
  auto lastProgress = RealClock::now();
  for (;;) {
    if (done()) return true;
    if (Pump() > 0) {
      lastProgress = RealClock::now();
      // Skips the deadline test: the timeout ends the wait only after a pump that ran nothing.
      continue;
    }
    // Asked again because the pump may have run deletions, which it does not count.
    if (done()) return true;
    if (Clock::SteadyMillis() >= deadline) return false;
    std::chrono::milliseconds limit;
    {
      Synchronized hold(lock_);
      limit = noProgressLimit_;
      const auto idle = RealClock::now() - lastProgress;
      if (idle < limit) {
        // Checked and slept on under one hold of the lock, so that a post cannot slip in between
        // unnoticed.
        if (!HasWork()) WaitForWork(deadline, limit - idle);
        continue;
      }
    }
    logger.Write(kNoProgress, static_cast<int64_t>(limit.count()));
    return false;
  }
}

// Sleeps for the shortest of three spans: up to the deadline or next timer, the rest of the
// no-progress limit, and the recheck slice. The last two are real time and are scaled to clock
// time: at scale 10 the 5 ms slice is 50 clock ms, so a timer due in 20 wins. The floor of 1
// covers spans that round down to 0 or have already passed.
void MessageLoop::WaitForWork(int64_t deadline, std::chrono::nanoseconds realLimit) {
  const int64_t untilDue = std::min(deadline, NextTimerDue()) - Clock::SteadyMillis();
  const auto realSlice = std::min<std::chrono::nanoseconds>(realLimit, kRecheckSlice);
  const auto sliceClockMs =
      static_cast<int64_t>(std::chrono::duration<double, std::milli>(realSlice).count() * Clock::GetScale());
  wake_.WaitFor(std::max<int64_t>(1, std::min(untilDue, sliceClockMs)), false);
}

void MessageLoop::SetNoProgressLimit(std::chrono::milliseconds limit) {
  Synchronized hold(lock_);
  noProgressLimit_ = limit;
}

MessageLoop::TimerId MessageLoop::StartTimer(int64_t intervalMs, const RunnableTask& task, bool repeating) {
  QN_CHECK_USER_INTERFACE_THREAD();
  if (task.IsEmpty()) QN_THROW(NullReferenceException, "Null reference.");
  if (intervalMs < 0) QN_THROW(IllegalArgumentException, "A timer interval cannot be negative.");
  Synchronized hold(lock_);
  // Ids only count up, even across Reset, so an old id cannot come to mean a newer timer.
  const TimerId id = nextTimerId_++;
  // Nothing is signalled, as the thread that starts timers is the one that sleeps in PumpUntil.
  timers_.emplace(id, Timer{intervalMs, Clock::SteadyMillis() + intervalMs, task, repeating});
  return id;
}

bool MessageLoop::RestartTimer(TimerId id) {
  QN_CHECK_USER_INTERFACE_THREAD();
  Synchronized hold(lock_);
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  it->second.dueAt = Clock::SteadyMillis() + it->second.intervalMs;
  return true;
}

bool MessageLoop::StopTimer(TimerId id) {
  QN_CHECK_USER_INTERFACE_THREAD();
  Synchronized hold(lock_);
  return timers_.erase(id) > 0;
}

// Swapping into locals defers the destruction of dropped tasks and timers until the lock is
// released.
void MessageLoop::Reset() {
  std::deque<RunnableTask> normal;
  std::deque<RunnableTask> low;
  std::map<TimerId, Timer> timers;
  std::deque<std::function<void()>> deletions;
  {
    Synchronized hold(lock_);
    normal.swap(normal_);
    low.swap(low_);
    timers.swap(timers_);
    deletions.swap(deletions_);
    // Restored before the deletions run, so tasks they post are accepted and stay queued after the
    // reset.
    processingEnabled_ = true;
    accepting_ = true;
    noProgressLimit_ = kDefaultNoProgressLimit;
  }
  // Outside the lock: dropped runnables and deleted objects may post.
  for (const auto& destroy : deletions) RunGuarded(destroy);
}

}  // namespace QN
