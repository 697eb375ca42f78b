#pragma once

#include <QN/ReentrantLock.hpp>
#include <QN/ThreadAnnotations.hpp>

#include "Monitoring/EventLogObserver.hpp"

// The way from the tasks a worker posts to the message loop to the worker's observer. The loop runs every task
// it accepted, also after the worker was told to finish and the page that observed it is gone, so a posted
// task reaches the observer only through a link the worker has not cut yet.
//
// Thread rules: any thread. Cut waits while a call through the link runs on another thread, so that once it
// returned nothing more reaches the observer; the observer may cut the link from within that call.
class ObserverLink {
 public:
  explicit ObserverLink(EventLogObserver* observer);
  ObserverLink(const ObserverLink&) = delete;
  ObserverLink& operator=(const ObserverLink&) = delete;

  // Calls the observer's UpdatePerformanceUI unless the link was cut.
  void UpdatePerformanceUI() QN_EXCLUDES(lock_);
  // From now on nothing goes through the link.
  void Cut() QN_EXCLUDES(lock_);

 private:
  QN::ReentrantLock lock_;
  // Null once cut.
  EventLogObserver* observer_ QN_GUARDED_BY(lock_);
};
