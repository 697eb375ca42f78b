/*
 * Keeps the rows, presence ids and call counts handed in through the EventLogObserver overrides,
 * and gives them back through const getters that return copies, so a test can go on looking at a
 * result while a worker adds more. The needed line count goes the other way: the test sets it and
 * GetNeededLineCount answers with it. One lock covers all the fields, but two getter calls are two
 * separate moments, so their answers may not belong together.
 */
#pragma once

#include <cstdint>
#include <vector>

#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

#include "Monitoring/EventLogObserver.hpp"

namespace MonitoringTest {

// An observer that records what the monitoring workers hand it, under a lock, for tests on the user-interface
// thread to read while a worker runs.
class RecordingObserver : public EventLogObserver {
 public:
  struct Delivery {
    Rows rows;
    uint32_t token;
  };

  void RefreshLog(Rows rows, uint32_t token) override {
    QN::Synchronized hold(lock_);
    deliveries_.push_back({std::move(rows), token});
  }
  void RefreshPresenceInfo(PresenceIds presenceIds) override {
    QN::Synchronized hold(lock_);
    presence_.push_back(std::move(presenceIds));
  }
  void UpdateDone() override {
    QN::Synchronized hold(lock_);
    ++done_;
  }
  uint32_t GetNeededLineCount() override {
    QN::Synchronized hold(lock_);
    return neededLines_;
  }
  void UpdatePerformanceUI() override {
    QN::Synchronized hold(lock_);
    ++performanceUpdates_;
  }

  void SetNeededLineCount(uint32_t lines) {
    QN::Synchronized hold(lock_);
    neededLines_ = lines;
  }
  std::vector<Delivery> Deliveries() const {
    // The returned copy is made before hold is destroyed, so it is taken wholly under the lock.
    QN::Synchronized hold(lock_);
    return deliveries_;
  }
  size_t CountDeliveries() const {
    QN::Synchronized hold(lock_);
    return deliveries_.size();
  }
  std::vector<PresenceIds> Presence() const {
    QN::Synchronized hold(lock_);
    return presence_;
  }
  int Done() const {
    QN::Synchronized hold(lock_);
    return done_;
  }
  int PerformanceUpdates() const {
    QN::Synchronized hold(lock_);
    return performanceUpdates_;
  }

 private:
  // Mutable so that the const getters can take it.
  mutable QN::Lock lock_;
  std::vector<Delivery> deliveries_ QN_GUARDED_BY(lock_);
  std::vector<PresenceIds> presence_ QN_GUARDED_BY(lock_);
  int done_ QN_GUARDED_BY(lock_) = 0;
  int performanceUpdates_ QN_GUARDED_BY(lock_) = 0;
  uint32_t neededLines_ QN_GUARDED_BY(lock_) = 0;
};

}  // namespace MonitoringTest
