#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>
#include <VX/ListBox.hpp>

#include "Monitoring/LogDataLine.hpp"

class PerformanceData;

// How the monitoring workers (the event-log updater, the presence list updater, the performance updater)
// report to a page or dialog. Every operation has a default that does nothing or answers a neutral value, so
// an implementer overrides only what it shows. Arguments are passed by value: the observer owns its copy.
//
// - RefreshLog: the log rows to show, and the token last given to the updater's FetchImmediately.
// - RefreshUserInfo: the number of distinct members of the server's projects, and of distinct users online.
// - RefreshProjectInfo: the number of the server's projects, and of those whose flag byte is set.
// - RefreshPresenceInfo: the set of active presence ids.
// - GetCharts, GetRangeInMinutes, GetRange: offered to the host; the library never calls them.
// - GetNeededLineCount: how many of the newest lines of each project's fetch the event-log updater hands the
//   observer; 0 means all. It limits only the fetched rows the observer is shown: the cached rows come whole,
//   and the cache keeps every fetched row.
// - Refresh: the server's performance data.
// - UpdateDone: the worker ended its run.
// - UpdatePerformanceUI: the performance data changed; the only call on the user-interface thread.
//
// Thread rules: any thread. RefreshLog, GetNeededLineCount and UpdateDone come on the event-log updater's
// thread; RefreshPresenceInfo and UpdateDone on the presence list updater's; RefreshUserInfo,
// RefreshProjectInfo, Refresh and UpdateDone on the performance updater's; UpdatePerformanceUI on the
// user-interface thread. An implementer guards what it hands between those threads itself. SetNextWaitIcon:
// user-interface thread only.
class EventLogObserver {
 public:
  using Rows = QN::PagedArray<LogDataLine, 8>;
  using PresenceIds = QN::HashSet<QN::UniString>;

  // A performance series; single bits (4 and 16 are not used).
  enum ChartType : int32_t {
    MemoryUse = 1,
    CPUUse = 2,
    ServerActions = 8,
    DataTransferred = 32,
    LongestTransaction = 64,
  };

  EventLogObserver() = default;
  EventLogObserver(const EventLogObserver&) = default;
  EventLogObserver& operator=(const EventLogObserver&) = default;
  virtual ~EventLogObserver() = default;

  virtual void RefreshLog(Rows rows, uint32_t token);
  virtual void RefreshUserInfo(int16_t members, int16_t online);
  virtual void RefreshProjectInfo(int16_t projects, int16_t flagged);
  virtual void RefreshPresenceInfo(PresenceIds presenceIds);
  // Default: 0.
  virtual int16_t GetCharts();
  // Default: 0.
  virtual int16_t GetRangeInMinutes();
  virtual void UpdateDone();
  // Default: from 0 to the current time (TIGetTime), and true.
  virtual bool GetRange(int32_t& from, int32_t& to);
  // Default: 0, all rows.
  virtual uint32_t GetNeededLineCount();
  virtual void Refresh(PerformanceData data);
  virtual void UpdatePerformanceUI();

  // Moves the busy animation in the list's header button one frame on: 31112 first, then 31104 to 31111 in
  // a cycle. Callers call it on each idle tick while an updater works.
  void SetNextWaitIcon(VX::ListBox& list);
};
