#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace QN {

// The process-wide message loop of the user-interface thread (QN::Thread::IsMain). Any thread posts tasks to
// it, at normal or low priority; the user-interface thread runs them when it pumps: the host's event loop in
// production, and Pump/PumpUntil in tests and in the headless dialogs. A posted task never runs inline, and
// a task the loop accepted always runs (normal tasks before low ones, each queue in posting order).
//
// The loop refuses tasks (Post returns false and drops the task) while it cannot run them:
//  - while the dialog library has runnable processing turned off (SetRunnableProcessingEnabled, behind
//    VXEnableRunnableMessageProcessing and VXDisableRunnableMessageProcessing), or
//  - while a test has switched task acceptance off (SetAcceptingTasks).
//
// It also runs repeating or one-shot timers, measured in clock time, and deferred deletions.
//
// Thread rules: any thread. Pump, PumpUntil and the timer functions: user-interface thread only (debug builds
// abort on other threads).
class MessageLoop {
 public:
  enum class Priority { Normal, Low };
  using TimerId = uint64_t;

  static MessageLoop& GetInstance();

  bool Post(const RunnableTask& task, Priority priority = Priority::Normal) QN_EXCLUDES(lock_);
  bool CanExecuteTask() const QN_EXCLUDES(lock_);

  void SetRunnableProcessingEnabled(bool enabled) QN_EXCLUDES(lock_);
  bool IsRunnableProcessingEnabled() const QN_EXCLUDES(lock_);
  // Test switch: while off, every Post is refused.
  void SetAcceptingTasks(bool accepting) QN_EXCLUDES(lock_);

  // Schedules `destroy` to run on the user-interface thread at the next pump; never refused.
  void PostDeletion(std::function<void()> destroy) QN_EXCLUDES(lock_);

  // Runs the timers that are due, the tasks queued when the call began and the pending deletions. Returns how
  // many tasks and timer ticks ran.
  size_t Pump() QN_EXCLUDES(lock_);
  // Pumps until `done()` is true (returns true), `timeoutMs` of clock time have passed, or nothing ran for the
  // no-progress limit of real time (returns false; the latter is logged). Sleeps while there is nothing to do.
  bool PumpUntil(const std::function<bool()>& done, int64_t timeoutMs) QN_EXCLUDES(lock_);
  // The real time after which PumpUntil gives up when no task ran, unless set otherwise. Test helpers that wait
  // for another thread take the same cap, so one stuck wait fails the same way wherever it is.
  static constexpr std::chrono::milliseconds kDefaultNoProgressLimit{10000};
  // The real time after which PumpUntil gives up when no task ran (kDefaultNoProgressLimit unless set).
  void SetNoProgressLimit(std::chrono::milliseconds limit) QN_EXCLUDES(lock_);

  // Runs `task` on the user-interface thread `intervalMs` of clock time from now, and then every `intervalMs`
  // when `repeating`. Returns an id for the other timer functions.
  TimerId StartTimer(int64_t intervalMs, const RunnableTask& task, bool repeating) QN_EXCLUDES(lock_);
  // Starts counting the interval again from now. Returns false for an unknown (stopped or finished) timer.
  bool RestartTimer(TimerId id) QN_EXCLUDES(lock_);
  // Returns false for an unknown timer.
  bool StopTimer(TimerId id) QN_EXCLUDES(lock_);

  // Test support: drops every queued task and timer, runs the pending deletions, and restores the switches
  // and the limit.
  void Reset() QN_EXCLUDES(lock_);

 private:
  struct Timer {
    int64_t intervalMs;
    int64_t dueAt;
    RunnableTask task;
    bool repeating;
  };

  MessageLoop() = default;
  size_t RunDueTimers() QN_EXCLUDES(lock_);
  size_t RunQueuedTasks() QN_EXCLUDES(lock_);
  void RunDeletions() QN_EXCLUDES(lock_);
  bool HasWork() const QN_REQUIRES(lock_);
  int64_t NextTimerDue() const QN_REQUIRES(lock_);
  // Sleeps until a post, a clock jump or the end of the next waiting slice.
  void WaitForWork(int64_t deadline, std::chrono::nanoseconds realLimit) QN_REQUIRES(lock_);

  mutable Lock lock_;
  Condition wake_{lock_};
  std::deque<RunnableTask> normal_ QN_GUARDED_BY(lock_);
  std::deque<RunnableTask> low_ QN_GUARDED_BY(lock_);
  std::deque<std::function<void()>> deletions_ QN_GUARDED_BY(lock_);
  std::map<TimerId, Timer> timers_ QN_GUARDED_BY(lock_);
  TimerId nextTimerId_ QN_GUARDED_BY(lock_) = 1;
  bool processingEnabled_ QN_GUARDED_BY(lock_) = true;
  bool accepting_ QN_GUARDED_BY(lock_) = true;
  std::chrono::milliseconds noProgressLimit_ QN_GUARDED_BY(lock_) = kDefaultNoProgressLimit;
};

}  // namespace QN
