/*
 * Shows one user's latest action per project, fed by two worker threads that call back into the
 * view. RefreshLog and RefreshPresenceInfo run on those threads and only store their data under
 * lock_ and raise refreshNeeded_; Idle, on the user-interface thread, copies the data out and
 * rebuilds the list. The workers hold a plain pointer to the view, so Stop and then Join must come
 * before it goes away, which the destructor ensures. An updater is kept just as long as its thread
 * object exists, and IsStarted looks at the threads alone.
 */
#include "UserInterface/RecentProjectActionsView.hpp"

#include <set>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/RunnableTask.hpp>
#include <VX/Icon.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "Monitoring/BinCacheHandler.hpp"
#include "PresenceManager/PresenceManager.hpp"
#include "PresenceManager/PresenceManagerFactory.hpp"
#include "UserInterface/ProjectLogViewing.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

// Columns 2 to 5 take their header texts from four strings in a row, 45 to 48; column 1 holds the
// presence mark and gets no text.
constexpr int16_t kTexts = 32100;
constexpr int16_t kTextProject = 45;
constexpr VX::ResourceId kInProjectIcon = 31044;
constexpr VX::ResourceId kNotInProjectIcon = 31045;
constexpr short kColumns = 5;
// Each column's share of the list's width, and its justification.
constexpr float kShares[kColumns] = {0.08f, 0.25f, 0.32f, 0.15f, 0.20f};
constexpr short kJustifications[kColumns] = {0, 0, 0, 512, 512};
constexpr short kTruncation = 4096;
constexpr int64_t kAnimationStepMs = 100;
constexpr int32_t kThirtyDays = 2592000;
constexpr int32_t kJoinWaitMs = 5000;

const QN::LogLine kWorkerFailed{"OVClient", QN::LogLevel::Error,
                                "User settings: a worker of the recent project actions cannot start: %"};

// A worker shared by its thread and the view, so that it lives as long as either needs it.
template <typename Updater>
QN::RunnableTask TaskOf(const std::shared_ptr<Updater>& updater) {
  // The captured shared pointer keeps the updater alive for as long as the task exists, even if
  // the view has dropped its own reference.
  return QN::RunnableTask::FromFunction([updater] { static_cast<QN::Runnable&>(*updater).Run(); });
}

}  // namespace

RecentProjectActionsView::RecentProjectActionsView(VX::ListBox& list, AccountSource account)
    : list_(list), account_(std::move(account)) {}

// Join has to follow Stop: without the request to finish, the wait could last as long as a worker
// goes on polling.
RecentProjectActionsView::~RecentProjectActionsView() {
  Stop();
  Join();
  Clear();
}

void RecentProjectActionsView::ShowColumns() {
  const short width = list_.GetItemWidth();
  list_.SetHeaderFlags(/*hasHeader=*/true);
  list_.SetTabFieldCount(kColumns);
  short begin = 0;
  for (short column = 1; column <= kColumns; ++column) {
    // Each width is cut to whole pixels. At a list width of 99 the columns get 7, 24, 31, 14 and
    // 19, which leaves 4 pixels free on the right.
    const short end = static_cast<short>(begin + static_cast<short>(width * kShares[column - 1]));
    list_.SetTabFieldProperties(column, begin, end, kJustifications[column - 1], kTruncation);
    list_.SetHeaderItemSizeableFlag(column, /*sizeable=*/true);
    if (column > 1) list_.SetHeaderItemText(column, OVC::GetLibResIndString(kTexts, kTextProject + column - 2));
    begin = end;
  }
}

void RecentProjectActionsView::Start() {
  Core::ServerConnectionManager& connection = Core::ServerConnectionManager::GetInstance();
  const uint16_t modelPort = static_cast<uint16_t>(connection.GetModelPort());
  const QN::UniString server = connection.GetServerName();
  OVC::PresenceManager* presence = OVC::PresenceManagerFactory::GetInstance().GetPresenceManager(modelPort);
  // The presence manager is pointed at the server only when it has another host, so an existing
  // connection to the same host is left as it is.
  if (presence->GetHost() != server) {
    try {
      presence->SetTargetServer(server, modelPort, connection.GetUserName(), connection.GetPassword());
    } catch (const QN::QNException&) {
      // Both workers start all the same; the presence marks then stay off.
    }
  }
  // The actions are read into the monitoring cache; without one (its folder cannot be made) only the presence
  // worker runs and the list is shown unavailable.
  if (const OVC::BinCacheHandlerRef cache = ProjectLogViewing::OpenMonitoringCache(server); cache != nullptr) {
    eventLogUpdater_ = std::make_shared<EventLogUpdater>(this, cache, /*refreshProjects=*/true);
    eventLogThread_ = StartWorker(eventLogUpdater_);
    // Dropping the updater keeps the pairing that Stop relies on: it checks the thread for null
    // and then uses the updater unchecked.
    if (eventLogThread_ == nullptr) eventLogUpdater_.reset();
  }
  presenceUpdater_ = std::make_shared<ListBoxPresenceUpdater>(this, modelPort);
  presenceThread_ = StartWorker(presenceUpdater_);
  if (presenceThread_ == nullptr) presenceUpdater_.reset();
  if (eventLogThread_ == nullptr) ShowUnavailable();
}

template <typename Updater>
std::unique_ptr<QN::Thread> RecentProjectActionsView::StartWorker(const std::shared_ptr<Updater>& updater) {
  auto thread = std::make_unique<QN::Thread>(TaskOf(updater));
  {
    // Counted before the thread starts, because a short-lived worker may call UpdateDone before
    // Start returns. The lock is released at the end of the block, so that call does not have to
    // wait for Start.
    QN::Synchronized hold(lock_);
    ++runningUpdaters_;
  }
  try {
    thread->Start();
  } catch (const QN::QNException& e) {
    QN::logger.Write(kWorkerFailed, e.GetMessage());
    QN::Synchronized hold(lock_);
    // The thread did not run, so no UpdateDone will come to take this worker off the count.
    --runningUpdaters_;
    return nullptr;
  }
  return thread;
}

// Without the event-log worker no action can be listed: the list is shown unavailable and no longer waits.
void RecentProjectActionsView::ShowUnavailable() {
  waiting_ = false;
  list_.SetHeaderButtonIcon(VX::Icon());
  list_.Disable();
}

int RecentProjectActionsView::RunningUpdaters() const {
  QN::Synchronized hold(lock_);
  return runningUpdaters_;
}

void RecentProjectActionsView::Stop() {
  // Set before the early return, so that a delivery already stored is not shown even when both
  // workers have ended. Nothing clears the flag again: after Stop, RefreshUI discards each
  // delivery.
  stopped_ = true;
  if (!IsStarted() || RunningUpdaters() == 0) return;
  if (eventLogThread_ != nullptr) {
    eventLogUpdater_->Finish();
    eventLogThread_->Cancel();
  }
  if (presenceThread_ != nullptr) {
    presenceUpdater_->Finish();
    presenceThread_->Cancel();
  }
}

void RecentProjectActionsView::JoinThread(QN::Thread& thread) {
  if (!thread.Join(kJoinWaitMs, /*interruptible=*/true)) thread.Join(/*interruptible=*/false);
}

// Must not be called with lock_ held, since a worker needs the lock for its last deliveries and
// for UpdateDone. Afterwards IsStarted is false, so a second call, such as the destructor's, does
// nothing.
void RecentProjectActionsView::Join() {
  if (!IsStarted()) return;
  if (eventLogThread_ != nullptr) JoinThread(*eventLogThread_);
  if (presenceThread_ != nullptr) JoinThread(*presenceThread_);
  eventLogThread_.reset();
  presenceThread_.reset();
  eventLogUpdater_.reset();
  presenceUpdater_.reset();
}

void RecentProjectActionsView::RefreshLog(Rows rows, uint32_t) {
  // Sorting happens on the worker's thread and before the lock is taken, so the user-interface
  // thread does not wait for it.
  EventLogUpdater::SortLines(rows, LogDataLine::Time, /*ascending=*/true);
  QN::Synchronized hold(lock_);
  rows_ = std::move(rows);
  refreshNeeded_ = true;
}

void RecentProjectActionsView::RefreshPresenceInfo(PresenceIds presenceIds) {
  QN::Synchronized hold(lock_);
  presenceIds_ = std::move(presenceIds);
  refreshNeeded_ = true;
}

void RecentProjectActionsView::UpdateDone() {
  QN::Synchronized hold(lock_);
  --runningUpdaters_;
}

bool RecentProjectActionsView::GetRange(int32_t& from, int32_t& to) {
  to = static_cast<int32_t>(TIGetTime());
  from = to - kThirtyDays;
  return true;
}

void RecentProjectActionsView::Idle() {
  if (waiting_ && QN::Clock::SteadyMillis() - lastAnimationStep_ > kAnimationStepMs) {
    SetNextWaitIcon(list_);
    lastAnimationStep_ = QN::Clock::SteadyMillis();
  }
  // Called whether or not the list still waits, because presence deliveries keep coming after the
  // first list is shown.
  RefreshUI();
}

void RecentProjectActionsView::RefreshUI() {
  Rows rows;
  PresenceIds presenceIds;
  {
    QN::Synchronized hold(lock_);
    if (!refreshNeeded_) return;
    refreshNeeded_ = false;
    // The first refresh is consumed without a rebuild, whichever worker caused it. Its data stays
    // in rows_ and presenceIds_, so the next delivery from either worker shows it. Two deliveries
    // between two idle events count as one refresh.
    if (skipFirstRefresh_ || stopped_) {
      skipFirstRefresh_ = false;
      return;
    }
    // Copied and not moved: a later presence delivery rebuilds the list from the same rows.
    // Working on copies also keeps the lock free while the list is filled.
    rows = rows_;
    presenceIds = presenceIds_;
  }
  list_.DisableDraw();
  Clear();
  const Account account = account_();
  std::set<QN::UniString> projects;
  // The rows are in ascending time order, so walking backwards meets the newest first. The index
  // is lowered after the comparison, which ends the loop cleanly at 0 and skips it for an empty
  // log.
  for (size_t i = rows.GetSize(); i-- > 0;) {
    LogDataLine& row = rows[i];
    // The login name is tested first, so another user's row does not mark a project as seen. If
    // ann works in P1 at 10:00, bob at 10:05 and ann again at 10:10, the 10:10 row is listed and
    // the other two are passed over.
    if (row.GetLoginName() != account.loginName || !projects.insert(row.GetProjectId()).second) continue;
    const short item = list_.AppendItem();
    list_.SetTabItemText(item, 2, row.GetProject());
    list_.SetTabItemText(item, 3, row.GetOperationText());
    if (row.HasIcon()) list_.SetTabItemIcon(item, 3, row.GetIcon());
    list_.SetTabItemText(item, 4, row.GetSize());
    list_.SetTabItemText(item, 5, row.GetTimeInDays());
    const QN::UniString presenceId = account.loginName + "/" + account.userId + "/" + row.GetProjectId();
    // The value is taken before the push, so it equals the index the presence id is about to get:
    // 0 for the first row.
    list_.SetItemValue(item, static_cast<int64_t>(rowPresenceIds_.size()));
    rowPresenceIds_.push_back(presenceId);
    const bool present = presenceIds.Contains(presenceId);
    list_.SetTabItemIcon(item, 1, VX::Icon(present ? kInProjectIcon : kNotInProjectIcon, OVC::GetLibResModule()));
  }
  list_.EnableDraw();
  // The updater is null when the event-log worker could not be started, yet presence deliveries
  // still lead here.
  if (eventLogUpdater_ != nullptr) eventLogUpdater_->Finish();
  waiting_ = false;
  list_.SetHeaderButtonIcon(VX::Icon());
}

void RecentProjectActionsView::Clear() {
  list_.DeleteAllItems();
  rowPresenceIds_.clear();
}

void RecentProjectActionsView::RecordColumnShares() {
  const float width = list_.GetItemWidth();
  // A list without width would make the division meaningless; the shares recorded earlier are
  // kept.
  if (width <= 0) return;
  columnShares_.clear();
  for (short column = 1; column <= list_.GetHeaderItemCount(); ++column) {
    columnShares_.push_back(static_cast<float>(list_.GetHeaderItemWidth(column)) / width);
  }
}

void RecentProjectActionsView::Layout() {
  if (columnShares_.empty()) return;
  const short width = list_.GetItemWidth();
  short begin = 0;
  for (size_t i = 0; i < columnShares_.size(); ++i) {
    const bool last = i + 1 == columnShares_.size();
    // The last column runs to the list's edge and takes up the pixels lost by cutting. With shares
    // of 0.08, 0.25, 0.32, 0.15 and 0.20 at width 99, the first four end at 76 and the last covers
    // 76 to 99.
    const short end = last ? width : static_cast<short>(begin + static_cast<short>(width * columnShares_[i]));
    list_.SetTabFieldBeginEndPosition(static_cast<short>(i + 1), begin, end);
    begin = end;
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
