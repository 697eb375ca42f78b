#pragma once

#include <cstdint>

#include <QN/Lock.hpp>
#include <QN/Runnable.hpp>
#include <QN/ThreadAnnotations.hpp>

#include "Monitoring/EventLogObserver.hpp"

// Hands the presence ids of one server (the presence manager of its model port) to an observer every
// 6000 ms of clock time, on the thread that runs it. Run on a QN::Thread of its own; stopped with Finish and
// the thread's Cancel. A run that ends without Finish (interrupted, or failed) tells the observer UpdateDone
// once; one ended after Finish does not.
//
// Thread rules: any thread. Run runs on the updater's thread, which calls the observer; Finish may be called
// from any thread. REQUIRES: the observer outlives the updater's thread.
class ListBoxPresenceUpdater : public QN::Runnable {
 public:
  ListBoxPresenceUpdater(EventLogObserver* observer, uint16_t modelPort);
  ~ListBoxPresenceUpdater() override;
  ListBoxPresenceUpdater(const ListBoxPresenceUpdater&) = delete;
  ListBoxPresenceUpdater& operator=(const ListBoxPresenceUpdater&) = delete;

  void Finish() QN_EXCLUDES(lock_);

 protected:
  void Run() override QN_EXCLUDES(lock_);

 private:
  bool IsFinished() const QN_EXCLUDES(lock_);

  mutable QN::Lock lock_;
  bool finish_ QN_GUARDED_BY(lock_) = false;
  EventLogObserver* observer_;
  uint16_t modelPort_;
};
