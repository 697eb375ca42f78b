#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QN/Lock.hpp>
#include <QN/Runnable.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

#include "Messaging/UserUtils.hpp"
#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/ChartDataLine.hpp"
#include "Monitoring/EventLogObserver.hpp"
#include "Monitoring/ObserverLink.hpp"
#include "Monitoring/PerformanceData.hpp"
#include "Monitoring/PieChart.hpp"
#include "Monitoring/TextParser.hpp"

// The worker behind a server-performance page of the host. Run on a QN::Thread of its own, it makes a pass
// every 15 seconds of clock time (waited out in one-second sleeps, or within a second of FetchImmediately):
// it hands the page the performance data of the monitoring cache (the previous pass's result) and the counts
// of members, online users and projects; brings the five series of the data up to date from the server's
// logs (server actions and data transferred per 15-second slot from the cached projects' event logs, each row
// in the one slot [start, start + 15) its time lies in; processor, memory and longest transaction from the
// performance logs of the server's modules of version 14 and later), each only after its last point, so that
// no pass adds a point again (the slot after the last slot; a row after the last point's second, those of
// the current second and a time stamp's newest group waiting for the next pass); fills the processor and
// memory pies with the newest values; refreshes the cached project list; and stores the data in the cache.
// The series keep 48 hours of points.
//
// A failed pass (any QN::QNException) is not reported: the next pass rebuilds the project log parsers and
// leaves out the page's Refresh, RefreshUserInfo and RefreshProjectInfo. Stopping: Finish ends the run
// without UpdateDone and returns promptly, since no lock is held over a server request; once it has returned
// nothing more reaches the observer or the two pies, not even an update the message loop still holds (nor once
// the updater is destroyed). Cancelling the thread alone ends the run with UpdateDone.
//
// Thread rules: any thread. Run runs on the updater's thread, which calls the observer (Refresh,
// RefreshUserInfo, RefreshProjectInfo, UpdateDone; each under the updater's lock after checking Finish) and
// the pies' SetData likewise; UpdatePerformanceUI reaches the observer on the user-interface thread.
// SetConnection: before the thread starts. REQUIRES: the observer and both pies outlive the updater's thread.
class PerformancePieChartUpdater : public QN::Runnable {
 public:
  PerformancePieChartUpdater(EventLogObserver* observer, PieChart& cpuChart, PieChart& memoryChart,
                             OVC::BinCacheHandlerRef cache);
  ~PerformancePieChartUpdater() override;
  PerformancePieChartUpdater(const PerformancePieChartUpdater&) = delete;
  PerformancePieChartUpdater& operator=(const PerformancePieChartUpdater&) = delete;

  // The server to watch, and points the presence manager of its model port at it (failures are ignored).
  // `secondPort` is kept and not used.
  void SetConnection(QN::UniString host, short modelPort, short secondPort, QN::UniString user, QN::UniString password);
  // Ends the current wait within a second; during a pass, the next pass follows as soon as this one ends. The
  // argument is not used.
  void FetchImmediately(uint32_t token);
  void Finish() QN_EXCLUDES(lock_);

 protected:
  void Run() override QN_EXCLUDES(lock_);

 private:
  enum class Next { Wait, Leave };
  // The five series in the order the updater treats them: server actions, data transferred, longest
  // transaction, processor, memory.
  enum Series : size_t { kActions, kTransferred, kLongest, kCpu, kMemory, kSeriesCount };
  using SeriesSet = std::array<ChartDataLine, kSeriesCount>;
  void Start();
  // One pass; `passTime` becomes the time of its fetches.
  Next RunPass(int64_t& passTime) QN_EXCLUDES(lock_);
  Next Pass(PerformanceData& data, int64_t& passTime) QN_EXCLUDES(lock_);
  Next WaitForNextPass(int64_t passTime) const;
  // Calls `report` under the lock unless Finish was called (then Leave).
  template <typename Report>
  Next ReportUnlessFinished(Report report) QN_EXCLUDES(lock_);
  Next CountUsersAndProjects(const PerformanceData& data) QN_EXCLUDES(lock_);
  Next AddServerActions(const PerformanceData& data, SeriesSet& series, int64_t now);
  Next AddLongestTransactions(ChartDataLine& series, int64_t now);
  Next FillPies(const SeriesSet& series, int64_t now, float& memoryTotal) QN_EXCLUDES(lock_);
  Next AddProcessorAndMemory(SeriesSet& series, int64_t now);
  TextParser& ProjectParser(const QN::UniString& projectId);
  // Points the presence manager of `modelPort` at the server; throws what that throws.
  void TargetPresence(uint16_t modelPort) const;
  void TargetPresenceQuietly(uint16_t modelPort) const;
  // The five series of the data, made and added as new where missing.
  static SeriesSet TakeSeries(PerformanceData& data);
  static bool IsCancelled();

  PieChart& cpuChart_;
  PieChart& memoryChart_;
  QN::Lock lock_;
  // Read without the lock at the top of the loop; set under it, so that once Finish returned no report runs.
  std::atomic<bool> finish_ = false;
  std::atomic<bool> fetchNow_ = false;
  EventLogObserver* observer_;
  // The posted UpdatePerformanceUI tasks' way to the observer; Finish and the destructor cut it.
  std::shared_ptr<ObserverLink> uiLink_;
  OVC::BinCacheHandlerRef cache_;
  QN::UniString host_;
  uint16_t modelPort_ = 0;
  int16_t secondPort_ = 0;
  QN::UniString user_;
  QN::UniString password_;
  // The updater's thread alone uses these.
  std::vector<UserUtils::ModuleInfo> modules_;
  std::vector<std::unique_ptr<TextParser>> performanceParsers_;
  std::map<QN::UniString, std::unique_ptr<TextParser>> projectParsers_;
  bool failed_ = false;
};
