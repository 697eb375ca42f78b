#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QN/Lock.hpp>
#include <QN/Thread.hpp>
#include <QN/UniString.hpp>
#include <VX/ListBox.hpp>

#include "Monitoring/EventLogObserver.hpp"
#include "Monitoring/EventLogUpdater.hpp"
#include "Monitoring/ListBoxPresenceUpdater.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The user settings dialog's list of a user's most recent action in each project of the current management
// server, newest first, each with a mark whether the user is in that project now (icon 31044, else 31045).
// Two monitoring workers feed it on threads of their own: the event-log updater (the log as read once; it is
// finished after the first list is shown) and the presence list updater (every 6000 ms). Their deliveries are
// stored under the view's lock and shown by the idle handler on the user-interface thread; the first
// delivery after the start shows nothing. Rows are the user's by login name, so users who share a display
// name never see each other's actions. A worker whose thread cannot start is left out (and logged); without the
// event-log worker (no monitoring cache, or no thread) the list is shown unavailable: disabled, not waiting.
//
// Thread rules: user-interface thread only. The EventLogObserver operations: any thread (the workers').
class RecentProjectActionsView : public EventLogObserver {
 public:
  // Who the list is for, read anew at each rebuild.
  struct Account {
    QN::UniString loginName;
    QN::UniString userId;
  };
  using AccountSource = std::function<Account()>;

  // REQUIRES: `list` outlives the view.
  RecentProjectActionsView(VX::ListBox& list, AccountSource account);
  // Stops and joins the workers when that was not done yet.
  ~RecentProjectActionsView() override;
  RecentProjectActionsView(const RecentProjectActionsView&) = delete;
  RecentProjectActionsView& operator=(const RecentProjectActionsView&) = delete;

  // Lays out the five columns with their header.
  void ShowColumns();
  // Starts both workers for the current management server.
  void Start();
  // Asks the workers to end; no rebuild follows. Every close request of the dialog does this first.
  void Stop();
  // Waits until both workers have ended (past a 5000 ms wait too, so that nothing runs on a freed view).
  void Join();
  // Advances the busy animation at most ten times a second while waiting, and rebuilds the list when a
  // delivery asked for it.
  void Idle();
  // Rebuilds the list from the last deliveries when one asked for it.
  void RefreshUI();
  // Records each column's share of the list's width when a resize starts; Layout keeps the shares.
  void RecordColumnShares();
  void Layout();
  bool IsStarted() const { return eventLogThread_ != nullptr || presenceThread_ != nullptr; }

  // EventLogObserver.
  void RefreshLog(Rows rows, uint32_t token) override QN_EXCLUDES(lock_);
  void RefreshPresenceInfo(PresenceIds presenceIds) override QN_EXCLUDES(lock_);
  void UpdateDone() override QN_EXCLUDES(lock_);
  // The last 30 days up to now.
  bool GetRange(int32_t& from, int32_t& to) override;

 private:
  void Clear();
  // The worker's thread, started and counted as running; null when it cannot start (the failure is logged).
  template <typename Updater>
  std::unique_ptr<QN::Thread> StartWorker(const std::shared_ptr<Updater>& updater) QN_EXCLUDES(lock_);
  void ShowUnavailable();
  int RunningUpdaters() const QN_EXCLUDES(lock_);
  static void JoinThread(QN::Thread& thread);

  VX::ListBox& list_;
  AccountSource account_;
  // Each with its thread, or none: the event-log updater when the monitoring cache cannot be opened, either
  // when its thread cannot be started.
  std::shared_ptr<EventLogUpdater> eventLogUpdater_;
  std::shared_ptr<ListBoxPresenceUpdater> presenceUpdater_;
  std::unique_ptr<QN::Thread> eventLogThread_;
  std::unique_ptr<QN::Thread> presenceThread_;

  mutable QN::Lock lock_;
  int runningUpdaters_ QN_GUARDED_BY(lock_) = 0;
  Rows rows_ QN_GUARDED_BY(lock_);
  PresenceIds presenceIds_ QN_GUARDED_BY(lock_);
  bool refreshNeeded_ QN_GUARDED_BY(lock_) = false;

  bool stopped_ = false;
  bool waiting_ = true;
  int64_t lastAnimationStep_ = 0;
  bool skipFirstRefresh_ = true;
  std::vector<float> columnShares_;
  // The presence id of each row ("login/userId/projectId"); a row's value is its index here.
  std::vector<QN::UniString> rowPresenceIds_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
