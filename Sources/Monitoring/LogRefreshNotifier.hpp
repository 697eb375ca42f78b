#pragma once

#include <QN/Runnable.hpp>

#include "Monitoring/EventLogObserver.hpp"

// Carries a performance update to the user-interface thread: posted to the message loop by the performance
// updater, its Run calls the observer's UpdatePerformanceUI, the one observer call allowed to touch the user
// interface, when the loop can run tasks at that moment, and does nothing otherwise.
//
// Thread rules: user-interface thread only. Made on the performance updater's thread and run on the
// user-interface thread. REQUIRES: the observer outlives the posted notifier.
class LogRefreshNotifier : public QN::Runnable {
 public:
  explicit LogRefreshNotifier(EventLogObserver* observer);
  ~LogRefreshNotifier() override;
  LogRefreshNotifier(const LogRefreshNotifier&) = delete;
  LogRefreshNotifier& operator=(const LogRefreshNotifier&) = delete;

  void Run() override;

 private:
  EventLogObserver* observer_;
};
