#pragma once

#include <cstdint>
#include <utility>

#include <QN/Clock.hpp>
#include <QN/Condition.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Queue.hpp>
#include <QN/ReentrantLock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// A first-in first-out queue without a capacity limit that a thread can wait on: Take waits until an entry
// is there, Poll waits at most a given clock time. Every wait can be interrupted (QN::Thread::Cancel).
//
// Thread rules: any thread.
template <typename T>
class BlockingQueue {
 public:
  BlockingQueue() = default;
  BlockingQueue(const BlockingQueue&) = delete;
  BlockingQueue& operator=(const BlockingQueue&) = delete;

  void Put(T item) {
    QN::Synchronized hold(lock_);
    items_.Push(std::move(item));
    notEmpty_.Notify();
  }

  // Waits without a limit for the head and removes it. Throws QN::InterruptedException when the waiting
  // thread is cancelled.
  T Take() {
    QN::Synchronized hold(lock_);
    while (items_.IsEmpty()) notEmpty_.Wait();
    return items_.Pop();
  }

  // Waits at most `timeoutMs` of clock time for the head; false when none came in time or the wait was
  // interrupted.
  bool Poll(int64_t timeoutMs, T& item) {
    const int64_t deadline = QN::Clock::SteadyMillis() + timeoutMs;
    QN::Synchronized hold(lock_);
    try {
      while (items_.IsEmpty()) {
        const int64_t remaining = deadline - QN::Clock::SteadyMillis();
        if (remaining <= 0) return false;
        notEmpty_.WaitFor(remaining);
      }
    } catch (const QN::InterruptedException&) {
      return false;
    }
    item = items_.Pop();
    return true;
  }

  // Removes the head when there is one, without waiting.
  bool TryTake(T& item) {
    QN::Synchronized hold(lock_);
    if (items_.IsEmpty()) return false;
    item = items_.Pop();
    return true;
  }

 private:
  QN::ReentrantLock lock_;
  QN::Condition notEmpty_{lock_};
  QN::Queue<T> items_ QN_GUARDED_BY(lock_);
};

}  // namespace Orvane::Server::ManagementTool::GUI
