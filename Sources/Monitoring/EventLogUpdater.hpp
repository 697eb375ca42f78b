#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <QN/Array.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/Runnable.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/EventLogObserver.hpp"
#include "Monitoring/LogDataLine.hpp"
#include "Monitoring/TextParser.hpp"

// Keeps the project event logs of the current management server (ServerConnectionManager) current for one
// observer. Run on a QN::Thread of its own, it hands the rows of the monitoring cache to the observer once,
// then in cycles fetches for every project of the cached project list the rows newer than the project's
// newest cached time, up to the cycle's start second (the rows of that second come with the next cycle; a
// newest cached time at or after it, from a damaged cache file, fetches nothing new for the project),
// adds them to the cache and hands the whole list over (EventLogObserver::RefreshLog). An observer that wants
// only the newest lines of each fetch (EventLogObserver::GetNeededLineCount) is handed the cached rows and the
// rows of those lines; the cache keeps every fetched row all the same, since the project's next fetch starts
// after its newest cached row and would never bring the older ones again. A cycle starts every
// 15 seconds of clock time, waited out in interruptible one-second sleeps, or within a second of
// FetchImmediately, whose token the next list carries.
//
// A project whose log cannot be fetched is skipped for the cycle; any other failure skips the cycle, drops
// the projects' connections (one per project, kept across cycles) and delays the first hand-over of the
// cached rows to the next cycle that succeeds. Stopping: Finish, then the thread's Cancel, ends the run
// without UpdateDone; Cancel alone ends it with one UpdateDone.
//
// Thread rules: any thread. Run and CollectData run on the updater's thread, which also calls the observer
// (RefreshLog, GetNeededLineCount, UpdateDone; never with the updater's lock held but GetNeededLineCount);
// Finish, FetchImmediately, GetData and GetProjectPorts may be called from any thread. REQUIRES: the observer
// outlives the updater's thread. REQUIRES: no other event-log updater runs on the same cache object at the same
// time: each cycle replaces the cache's rows with those it read at its start plus its fetch, so a second one
// would drop the rows the first stored meanwhile, and they would never be fetched again. Updaters that share a
// server's cache folder each open a cache object of their own; the folder's lock orders their writes.
class EventLogUpdater : public QN::Runnable {
 public:
  using Rows = QN::PagedArray<LogDataLine, 8>;
  using Cache = OVC::BinCacheHandlerRef;

  // `refreshProjects`: each cycle first refreshes the cached project list from the server.
  EventLogUpdater(EventLogObserver* observer, Cache cache, bool refreshProjects);
  ~EventLogUpdater() override;
  EventLogUpdater(const EventLogUpdater&) = delete;
  EventLogUpdater& operator=(const EventLogUpdater&) = delete;

  void Finish() QN_EXCLUDES(lock_);
  // Ends the current wait within a second; the next cycle's list carries `token`.
  void FetchImmediately(uint32_t token) QN_EXCLUDES(lock_);
  // The rows collected so far in the current cycle that the observer is shown: all of them, or those of the
  // newest lines it wants of each fetch.
  Rows GetData() const QN_EXCLUDES(lock_);

  // Fetches the project's rows of times from `from` to `to` and adds them to the cycle's rows, but those of
  // the second `to` itself and any later one a server might answer (once stored, a later time would hold back
  // the project's next fetches). Every row is kept for the cache; those of lines before the newest the
  // observer wants are not shown to it. Logins take the display names of the cached members; a login none of
  // them has makes the call reload the project's members from the server once. A project missing from the
  // cached list gives rows with `projectId` and no project name. Throws QN::QNException "Cannot get latest
  // events" when the log cannot be fetched. Returns early, keeping the rows added so far, when the thread is
  // interrupted.
  void CollectData(const QN::UniString& projectId, QN::UniString host, QN::UniString user, QN::UniString password,
                   int16_t port, int16_t version, int32_t from, int32_t to) QN_EXCLUDES(lock_);
  // The cached model port and second port of the project; both 0 for a project not in the cache. True.
  bool GetProjectPorts(QN::UniString projectId, uint16_t& modelPort, uint16_t& secondPort) const;

  // Sorts by `field` (LogDataLine::Compare), ascending or descending; equal rows keep their order.
  static void SortLines(Rows& rows, LogDataLine::LogField field, bool ascending);

 protected:
  void Run() override QN_EXCLUDES(lock_);

 private:
  struct Server;
  enum class Next { Wait, Leave };
  // A row collected in the cycle; `shown` when its line is among the newest the observer wants.
  struct CycleRow {
    LogDataLine row;
    bool shown;
  };
  using CycleRows = QN::PagedArray<CycleRow, 8>;

  Next RunCycle(const Server& server, bool& handedOver) QN_EXCLUDES(lock_);
  Next FetchAndHandOver(const Server& server, Rows cached) QN_EXCLUDES(lock_);
  // Waits out the rest of the cycle's 15 seconds; Leave when the thread was interrupted.
  Next WaitForNextCycle(int64_t cycleStart) const QN_EXCLUDES(lock_);
  TextParser& ParserFor(const QN::UniString& projectId, const QN::UniString& host, const QN::UniString& user,
                        const QN::UniString& password, int16_t port, int16_t version);
  // Stores `cached` with every row of the cycle in the cache; returns it with those the observer is shown.
  Rows StoreCycleRows(Rows cached) QN_EXCLUDES(lock_);
  // The first of `lineCount` fetched lines that the observer is shown.
  uint32_t FirstShownLine(uint32_t lineCount) const QN_EXCLUDES(lock_);
  bool IsFinished() const QN_EXCLUDES(lock_);
  bool IsFetchRequested() const QN_EXCLUDES(lock_);
  uint32_t TokenInUse() const QN_EXCLUDES(lock_);

  mutable QN::Lock lock_;
  CycleRows cycleRows_ QN_GUARDED_BY(lock_);
  bool finish_ QN_GUARDED_BY(lock_) = false;
  bool fetchNow_ QN_GUARDED_BY(lock_) = false;
  uint32_t requestedToken_ QN_GUARDED_BY(lock_) = 0;
  uint32_t tokenInUse_ QN_GUARDED_BY(lock_) = 0;
  EventLogObserver* observer_;
  bool refreshProjects_;
  Cache cache_;
  // The updater's thread alone uses these.
  std::map<QN::UniString, std::unique_ptr<TextParser>> parsers_;
  bool lastCycleFailed_ = false;
};
