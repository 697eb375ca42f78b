#include <QN/MessageLoop.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/Thread.hpp>

namespace QN {

namespace {

const LogLine kTaskFailed{"QNRoot", LogLevel::Error, "A message-loop task ended with an exception: %"};
const LogLine kNoProgress{"QNRoot", LogLevel::Error, "The message loop made no progress for % ms; pumping stops"};

// How long PumpUntil sleeps at most before it asks its condition again: conditions may depend on workers
// that post nothing.
constexpr std::chrono::milliseconds kRecheckSlice(5);

void RunGuarded(const std::function<void()>& run) {
  try {
    run();
  } catch (const QNException& e) {
    logger.Write(kTaskFailed, e.GetMessage());
  } catch (const std::exception& e) {
    logger.Write(kTaskFailed, e.what());
  }
}

void WakeLoop() { MessageLoop::GetInstance().Wake(); }

}  // namespace

MessageLoop& MessageLoop::GetInstance() {
  // Never destroyed: workers may post while the process exits.
  static MessageLoop* loop = [] {
    auto* created = new MessageLoop;
    TestClock::AddJumpListener(&WakeLoop);
    return created;
  }();
  return *loop;
}

void MessageLoop::RequireMainThread() {
  if (!Thread::IsMain()) QN_THROW(LogicErrorException, "The message loop runs on the user-interface thread only.");
}

bool MessageLoop::Post(const RunnableTask& task, Priority priority) {
  if (task.IsEmpty()) QN_THROW(NullReferenceException, "Null reference.");
  std::lock_guard<std::mutex> hold(mutex_);
  if (!processingEnabled_ || !accepting_) return false;
  (priority == Priority::Normal ? normal_ : low_).push_back(task);
  wake_.notify_all();
  return true;
}

bool MessageLoop::CanExecuteTask() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return processingEnabled_ && accepting_;
}

void MessageLoop::SetRunnableProcessingEnabled(bool enabled) {
  std::lock_guard<std::mutex> hold(mutex_);
  processingEnabled_ = enabled;
}

bool MessageLoop::IsRunnableProcessingEnabled() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return processingEnabled_;
}

void MessageLoop::SetAcceptingTasks(bool accepting) {
  std::lock_guard<std::mutex> hold(mutex_);
  accepting_ = accepting;
}

void MessageLoop::PostDeletion(std::function<void()> destroy) {
  std::lock_guard<std::mutex> hold(mutex_);
  deletions_.push_back(std::move(destroy));
  wake_.notify_all();
}

size_t MessageLoop::Pump() {
  RequireMainThread();
  size_t ran = RunDueTimers();
  ran += RunQueuedTasks();
  RunDeletions();
  return ran;
}

size_t MessageLoop::RunDueTimers() {
  const int64_t now = Clock::SteadyMillis();
  std::vector<std::pair<int64_t, TimerId>> due;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    for (const auto& [id, timer] : timers_) {
      if (timer.dueAt <= now) due.emplace_back(timer.dueAt, id);
    }
  }
  std::sort(due.begin(), due.end());
  size_t ran = 0;
  for (const auto& entry : due) {
    RunnableTask task;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      auto it = timers_.find(entry.second);
      if (it == timers_.end() || it->second.dueAt > now) continue;  // stopped or restarted by an earlier tick
      task = it->second.task;
      if (it->second.repeating) {
        it->second.dueAt = now + it->second.intervalMs;
      } else {
        timers_.erase(it);
      }
    }
    RunGuarded([&task] { task.Run(); });
    ++ran;
  }
  return ran;
}

size_t MessageLoop::RunQueuedTasks() {
  size_t queued = 0;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    queued = normal_.size() + low_.size();
  }
  size_t ran = 0;
  for (; ran < queued; ++ran) {
    RunnableTask task;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      std::deque<RunnableTask>& queue = normal_.empty() ? low_ : normal_;
      if (queue.empty()) break;  // dropped by Reset
      task = std::move(queue.front());
      queue.pop_front();
    }
    RunGuarded([&task] { task.Run(); });
  }
  return ran;
}

void MessageLoop::RunDeletions() {
  std::deque<std::function<void()>> deletions;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    deletions.swap(deletions_);
  }
  for (const auto& destroy : deletions) RunGuarded(destroy);
}

bool MessageLoop::HasWork() const {
  return !normal_.empty() || !low_.empty() || !deletions_.empty() || NextTimerDue() <= Clock::SteadyMillis();
}

int64_t MessageLoop::NextTimerDue() const {
  int64_t next = INT64_MAX;
  for (const auto& [id, timer] : timers_) next = std::min(next, timer.dueAt);
  return next;
}

bool MessageLoop::PumpUntil(const std::function<bool()>& done, int64_t timeoutMs) {
  RequireMainThread();
  using RealClock = std::chrono::steady_clock;
  const int64_t deadline = Clock::SteadyMillis() + timeoutMs;
  auto lastProgress = RealClock::now();
  for (;;) {
    if (done()) return true;
    if (Pump() > 0) {
      lastProgress = RealClock::now();
      continue;
    }
    if (done()) return true;
    const int64_t now = Clock::SteadyMillis();
    if (now >= deadline) return false;
    std::unique_lock<std::mutex> hold(mutex_);
    const auto idle = RealClock::now() - lastProgress;
    if (idle >= noProgressLimit_) {
      const auto limitMs = noProgressLimit_.count();
      hold.unlock();
      logger.Write(kNoProgress, static_cast<int64_t>(limitMs));
      return false;
    }
    if (HasWork()) continue;
    const auto untilDue = Clock::ToRealDuration(std::min(deadline, NextTimerDue()) - now);
    const auto sleep = std::min<RealClock::duration>({untilDue, noProgressLimit_ - idle, kRecheckSlice});
    const uint64_t seen = wakeups_;
    wake_.wait_for(hold, sleep, [this, seen] { return wakeups_ != seen || !normal_.empty() || !low_.empty(); });
  }
}

void MessageLoop::SetNoProgressLimit(std::chrono::milliseconds limit) {
  std::lock_guard<std::mutex> hold(mutex_);
  noProgressLimit_ = limit;
}

MessageLoop::TimerId MessageLoop::StartTimer(int64_t intervalMs, const RunnableTask& task, bool repeating) {
  RequireMainThread();
  if (task.IsEmpty()) QN_THROW(NullReferenceException, "Null reference.");
  if (intervalMs < 0) QN_THROW(IllegalArgumentException, "A timer interval cannot be negative.");
  std::lock_guard<std::mutex> hold(mutex_);
  const TimerId id = nextTimerId_++;
  timers_.emplace(id, Timer{intervalMs, Clock::SteadyMillis() + intervalMs, task, repeating});
  return id;
}

bool MessageLoop::RestartTimer(TimerId id) {
  RequireMainThread();
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  it->second.dueAt = Clock::SteadyMillis() + it->second.intervalMs;
  return true;
}

bool MessageLoop::StopTimer(TimerId id) {
  RequireMainThread();
  std::lock_guard<std::mutex> hold(mutex_);
  return timers_.erase(id) > 0;
}

void MessageLoop::Reset() {
  std::deque<RunnableTask> normal;
  std::deque<RunnableTask> low;
  std::map<TimerId, Timer> timers;
  std::deque<std::function<void()>> deletions;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    normal.swap(normal_);
    low.swap(low_);
    timers.swap(timers_);
    deletions.swap(deletions_);
    processingEnabled_ = true;
    accepting_ = true;
    noProgressLimit_ = std::chrono::seconds(10);
  }
  // Outside the lock: dropped runnables and deleted objects may post.
  for (const auto& destroy : deletions) RunGuarded(destroy);
}

void MessageLoop::Wake() {
  std::lock_guard<std::mutex> hold(mutex_);
  ++wakeups_;
  wake_.notify_all();
}

}  // namespace QN
