#pragma once

#include <memory>

#include <QN/Runnable.hpp>

#include "Monitoring/ObserverLink.hpp"

// Carries a performance update to the user-interface thread: posted to the message loop by the performance
// updater, its Run calls the observer's UpdatePerformanceUI, the one observer call allowed to touch the user
// interface, when the loop can run tasks at that moment, and does nothing otherwise. It reaches the observer
// through the updater's link, so a notifier still queued when the updater finished calls nothing.
//
// Thread rules: user-interface thread only. Made on the performance updater's thread and run on the
// user-interface thread.
class LogRefreshNotifier : public QN::Runnable {
 public:
  explicit LogRefreshNotifier(std::shared_ptr<ObserverLink> link);
  ~LogRefreshNotifier() override;
  LogRefreshNotifier(const LogRefreshNotifier&) = delete;
  LogRefreshNotifier& operator=(const LogRefreshNotifier&) = delete;

  void Run() override;

 private:
  std::shared_ptr<ObserverLink> link_;
};
