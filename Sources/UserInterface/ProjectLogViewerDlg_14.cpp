/*
 * Shows one project's event log, read by an updater on a worker thread and filtered, sorted and
 * listed on the user-interface thread. GetLog starts a new worker; RefreshLog receives its rows,
 * stores them under lock_ and raises flags; PanelIdle picks the flags up, copies the rows and
 * passes them through IntersectFilters to ShowRows. Controls are touched only on the PanelIdle
 * side of that handover. The worker calls back into this object, so StopWorker has to join it
 * before the dialog goes away or another worker starts.
 */
#include "UserInterface/ProjectLogViewerDlg_14.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "UserInterface/ProjectSizeChartDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

namespace Viewing = ProjectLogViewing;

constexpr short kColumns = 5;
// Runs parallel to kSortFields: the entry at one index gives a column's title and the field it
// sorts by, so a new column needs both, as well as its cell in ShowRows.
constexpr int16_t kHeaderTexts[kColumns] = {2, 3, 4, 11, 5};  // "Timestamp", "User", "Action", "Size", "Comment"
constexpr LogDataLine::LogField kSortFields[kColumns] = {LogDataLine::Time, LogDataLine::User, LogDataLine::Operation,
                                                         LogDataLine::Size, LogDataLine::Comment};
// The texts from here on pair up with kSizeClasses in order: 22 goes with 0, 23 with 10240, and so
// on to 26 with 10485760.
constexpr int16_t kFirstSizeClassText = 22;  // "All", then "More than 10 KB" to "More than 10 MB"
// The least size of each entry of the size pop-up, from "All" on.
constexpr uint32_t kSizeClasses[] = {0, 10240, 102400, 1048576, 10485760};

const QN::LogLine kWorkerFailed{"OVClient", QN::LogLevel::Error, "Project log: the log cannot be read: %"};

// Pop-up items count from 1, the array from 0: item 3 gives kSizeClasses[2], which is 102400. With
// no valid selection the result is 0, which works as "All".
uint32_t LeastSize(const VX::PopUp& sizes) {
  const short selected = sizes.GetSelectedItem();
  if (selected < 1 || selected > static_cast<short>(std::size(kSizeClasses))) return 0;
  return kSizeClasses[selected - 1];
}

}  // namespace

ProjectLogViewerDlg_14::ProjectLogViewerDlg_14(QN::UniString projectName, QN::UniString projectId,
                                               QN::UniString serverName, QN::UniString userName, QN::UniString password,
                                               short modelPort)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      startDate_(*this, kStartDate),
      endDate_(*this, kEndDate),
      userPopUp_(*this, kUserPopUp),
      actionPopUp_(*this, kActionPopUp),
      commentEdit_(*this, kCommentEdit),
      refreshButton_(*this, kRefreshButton),
      list_(*this, kLogList),
      exportButton_(*this, kExportButton),
      closeButton_(*this, kCloseButton),
      endDateLabel_(*this, kEndDateLabel),
      actionLabel_(*this, kActionLabel),
      commentLabel_(*this, kCommentLabel),
      sizePopUp_(*this, kSizePopUp),
      topSeparator_(*this, kTopSeparator),
      middleSeparator_(*this, kMiddleSeparator),
      sizeChartButton_(*this, kSizeChartButton),
      sizeHistoryText_(*this, kSizeHistoryText),
      bottomSeparator_(*this, kBottomSeparator),
      projectName_(std::move(projectName)),
      projectId_(std::move(projectId)),
      serverName_(std::move(serverName)),
      userName_(std::move(userName)),
      password_(std::move(password)),
      modelPort_(modelPort) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  list_.Attach(*this);
  refreshButton_.Attach(*this);
  closeButton_.Attach(*this);
  exportButton_.Attach(*this);
  sizeChartButton_.Attach(*this);
  list_.SetHeaderPushableButtons(/*pushable=*/true);
  Viewing::ReadDateRange(startDate_, endDate_);
  SetUpHeader();
  EnableIdleEvent();
  sizePopUp_.DeleteAllItems();
  for (int16_t text = kFirstSizeClassText; text < kFirstSizeClassText + static_cast<int16_t>(std::size(kSizeClasses));
       ++text) {
    sizePopUp_.AppendItem(Viewing::Text(text));
  }
  sizePopUp_.SelectItem(1);
  // Comes last, since it starts the worker, whose deliveries use the members set up before.
  GetLog();
}

ProjectLogViewerDlg_14::~ProjectLogViewerDlg_14() {
  // Has to come first: until the worker is joined it may still call RefreshLog on this object.
  StopWorker();
  Viewing::KeepDateRange(startDate_, endDate_);
  sizeChartButton_.Detach(*this);
  exportButton_.Detach(*this);
  closeButton_.Detach(*this);
  refreshButton_.Detach(*this);
  list_.Detach(*this);
  Detach(static_cast<VX::PanelObserver&>(*this));
}

VX::Rect ProjectLogViewerDlg_14::GetButtonRect() const { return sizeChartButton_.GetRect(); }

void ProjectLogViewerDlg_14::SetUpHeader() {
  list_.SetHeaderFlags(/*hasHeader=*/true);
  list_.SetTabFieldCount(kColumns);
  const short width = static_cast<short>(list_.GetItemWidth() / kColumns);
  for (short column = 1; column <= kColumns; ++column) {
    const auto begin = static_cast<short>((column - 1) * width);
    // The last column takes the rounding remainder: a list 503 wide has columns of 100, and the
    // fifth runs from 400 to 503.
    const short end = column == kColumns ? list_.GetItemWidth() : static_cast<short>(column * width);
    list_.SetTabFieldBeginEndPosition(column, begin, end);
    list_.SetHeaderItemText(column, Viewing::Text(kHeaderTexts[column - 1]));
  }
  OVC::Inner::SetListBoxHeaderSizeable(list_, /*sizeable=*/true);
}

void ProjectLogViewerDlg_14::GetLog() {
  refreshButton_.Disable();
  busy_ = true;
  // RefreshLog drops the first delivery of each run and keeps the next. The flag must be set
  // before the worker starts, or that first delivery would be taken for the fresh one.
  skipNextDelivery_ = true;
  StopWorker();
  // The cache is opened once and reused by later refreshes; after a failed opening the next call
  // tries again.
  if (cache_ == nullptr)
    cache_ = Viewing::OpenMonitoringCache(Core::ServerConnectionManager::GetInstance().GetServerName());
  if (cache_ == nullptr || !StartWorker()) {
    // Without its cache or its thread the updater cannot run: the list stays as it is and Refresh tries again.
    busy_ = false;
    // No delivery will come after a failure, so PanelIdle would not enable the button again.
    refreshButton_.Enable();
  }
}

bool ProjectLogViewerDlg_14::StartWorker() {
  // Both are set before the thread starts: its deliveries reach the updater through them.
  updater_ = new EventLogUpdater(this, cache_, /*refreshProjects=*/true);
  worker_ = std::make_unique<QN::Thread>(QN::RunnableTask(updater_));
  try {
    worker_->Start();
  } catch (const QN::QNException& e) {
    QN::logger.Write(kWorkerFailed, e.GetMessage());
    // updater_ is cleared together with worker_, so that StopWorker, which tests only worker_,
    // finds nothing to stop.
    worker_.reset();
    updater_ = nullptr;
    return false;
  }
  return true;
}

// Does nothing without a worker, so GetLog, PanelClosed and the destructor can each call it. Join
// waits until the thread has ended, and only then are the pointers dropped. Do not call it while
// holding lock_: a worker waiting for that lock in RefreshLog could not end, and Join would not
// return.
void ProjectLogViewerDlg_14::StopWorker() {
  if (worker_ == nullptr) return;
  updater_->Finish();
  worker_->Cancel();
  worker_->Join(/*interruptible=*/false);
  worker_.reset();
  updater_ = nullptr;
}

void ProjectLogViewerDlg_14::RefreshLog(Rows rows, uint32_t /*token*/) {
  // The exchange tests and clears the flag in one step, so exactly one delivery is dropped each
  // time it is set.
  if (skipNextDelivery_.exchange(false)) return;
  // One fresh delivery is all a viewer needs.
  updater_->Finish();
  {
    QN::Synchronized hold(lock_);
    allRows_ = std::move(rows);
    rowsChanged_ = true;
  }
  busy_ = false;
  // Raised after the rows are stored, so when PanelIdle sees it and enables Refresh, the new rows
  // are already there to be picked up.
  newData_ = true;
}

void ProjectLogViewerDlg_14::PanelClosed(const VX::PanelCloseEvent& /*event*/) { StopWorker(); }

void ProjectLogViewerDlg_14::PanelIdle(const VX::PanelIdleEvent& /*event*/) {
  const uint64_t now = QN::clockManager.GetCurrentTicks();
  // Advances the wait icon at most ten times a second, however often idle events arrive.
  if (busy_ && now - lastWaitIconTick_ >= QN::clockManager.GetTicksPerSecond() / 10) {
    SetNextWaitIcon(list_);
    lastWaitIconTick_ = now;
  }
  if (newData_.exchange(false)) {
    list_.SetHeaderButtonIcon(VX::Icon());
    refreshButton_.Enable();
  }
  std::optional<Rows> changed;
  {
    QN::Synchronized hold(lock_);
    if (rowsChanged_) changed = allRows_;
    // Cleared before the filtering below, so an idle event that comes while the warning is up does
    // not filter the same rows again.
    rowsChanged_ = false;
  }
  // Filtered outside the lock: the warning it may show runs the loop, and the updater must not wait for it.
  if (changed) IntersectFilters(*changed);
}

void ProjectLogViewerDlg_14::IntersectFilters(const Rows& all) {
  // The filter controls are read once, up front, because RefillFilters rebuilds the two pop-ups at
  // the end. An unset user or action lets every row pass that test.
  const Viewing::TimeRange range = Viewing::WholeDays(startDate_.GetValue(), endDate_.GetValue());
  const std::optional<QN::UniString> user = Viewing::SelectedFilter(userPopUp_);
  const std::optional<QN::UniString> action = Viewing::SelectedFilter(actionPopUp_);
  const uint32_t leastSize = LeastSize(sizePopUp_);
  const QN::UniString comment = Viewing::CommentFilter(commentEdit_);
  filteredRows_.Clear();
  for (const LogDataLine& row : all) {
    // The comment counts before the cap, so that matching rows are not crowded out by others.
    if (row.GetProjectId() == projectId_ && row.GetTimeVal() >= range.start && row.GetTimeVal() <= range.end &&
        (!user || row.GetUser() == *user) && (!action || row.GetOperationText() == *action) &&
        row.GetSizeVal() >= leastSize && row.GetComment().Contains(comment)) {
      filteredRows_.Push(row);
    }
  }
  if (filteredRows_.GetSize() >= Viewing::kMaxListedRows) Viewing::ShowTooManyRowsWarning();
  ShowRows();
  RefillFilters(all);
}

// Builds the choices from all delivered rows and not from the filtered ones, so that users and
// actions which the current filter hides can still be chosen.
void ProjectLogViewerDlg_14::RefillFilters(const Rows& all) {
  Viewing::RefillFilter(userPopUp_, Viewing::SortedDistinct(all, &LogDataLine::GetUser));
  QN::Array<QN::UniString> actions;
  for (const QN::UniString& text : Viewing::SortedDistinct(all, &LogDataLine::GetOperationText)) {
    LogDataLine translated;
    translated.SetOperation(text);
    actions.Push(translated.GetOperationText());
  }
  Viewing::RefillFilter(actionPopUp_, actions);
}

void ProjectLogViewerDlg_14::ShowRows() {
  // Sorting comes before the cap, so the sort order decides which rows are listed when more than
  // kMaxListedRows pass: by time, ascending order lists the earliest and descending order the
  // latest.
  EventLogUpdater::SortLines(filteredRows_, kSortFields[order_.column], order_.ascending);
  const QN::UniString comment = Viewing::CommentFilter(commentEdit_);
  Viewing::RebuildList(list_, [&] {
    const size_t listed = std::min(filteredRows_.GetSize(), Viewing::kMaxListedRows);
    for (size_t index = 0; index < listed; ++index) {
      const LogDataLine& line = filteredRows_[index];
      // The comment field is read anew for each listing. Text typed since the last filtering can
      // therefore narrow the list on a header click, but rows dropped from filteredRows_ return
      // only with a new delivery.
      if (!line.GetComment().Contains(comment)) continue;
      const short row = list_.AppendItem();
      list_.SetTabItemText(row, 1, line.GetTimeString());
      list_.SetTabItemText(row, 2, line.GetUser());
      list_.SetTabItemText(row, 3, line.GetOperationText());
      if (line.HasIcon()) list_.SetTabItemIcon(row, 3, line.GetIcon());
      list_.SetTabItemText(row, 4, line.GetSize());
      list_.SetTabItemText(row, 5, line.GetComment());
    }
  });
}

// Records each column's share of the list width before the size changes, for LayOutColumns to
// apply afterwards: a column 125 wide in a list of 500 is kept as 0.25. The lower bound of 1
// prevents a division by zero.
void ProjectLogViewerDlg_14::PanelResizeEntered(const VX::PanelResizeEvent& /*event*/) {
  columnFractions_.Clear();
  const float width = std::max<float>(1, list_.GetItemWidth());
  for (short column = 1; column <= kColumns; ++column) {
    columnFractions_.Push(
        static_cast<float>(list_.GetTabFieldEndPosition(column) - list_.GetTabFieldBeginPosition(column)) / width);
  }
}

void ProjectLogViewerDlg_14::PanelResized(const VX::PanelResizeEvent& event) {
  const int dx = event.GetHorizontalChange();
  const int dy = event.GetVerticalChange();
  // The two columns of filters share the growth; an odd pixel goes to each in turn.
  int h1 = dx / 2;
  if (dx % 2 != 0) {
    // Division truncates towards zero, so the extra pixel carries the sign of dx: 5 splits into 3
    // and 2 or into 2 and 3, and -5 into -3 and -2 or the reverse. Taking turns keeps many small
    // resizes from favouring one side.
    if (oddPixelFirst_) h1 += dx > 0 ? 1 : -1;
    oddPixelFirst_ = !oddPixelFirst_;
  }
  const int h2 = dx - h1;
  BeginMoveResizeItems();
  for (VX::Item* left : {static_cast<VX::Item*>(&startDate_), static_cast<VX::Item*>(&userPopUp_),
                         static_cast<VX::Item*>(&sizePopUp_)}) {
    left->Resize(h1, 0);
  }
  for (VX::Item* label : {&endDateLabel_, &actionLabel_, &commentLabel_}) label->Move(h1, 0);
  for (VX::Item* right : {static_cast<VX::Item*>(&endDate_), static_cast<VX::Item*>(&actionPopUp_),
                          static_cast<VX::Item*>(&commentEdit_)}) {
    // Moving by h1 and widening by h2 shifts the right edge by h1 + h2 = dx, in step with the
    // dialog's edge.
    right->MoveAndResize(h1, 0, h2, 0);
  }
  for (VX::Item* separator : {&topSeparator_, &middleSeparator_, &bottomSeparator_}) separator->Resize(dx, 0);
  for (VX::Item* right : {static_cast<VX::Item*>(&sizeHistoryText_), static_cast<VX::Item*>(&sizeChartButton_),
                          static_cast<VX::Item*>(&refreshButton_)}) {
    right->Move(dx, 0);
  }
  closeButton_.Move(dx, dy);
  exportButton_.Move(0, dy);
  list_.Resize(dx, dy);
  EndMoveResizeItems();
  // Must follow the list's resize, because it reads the new item width.
  LayOutColumns();
}

void ProjectLogViewerDlg_14::LayOutColumns() {
  // Without recorded shares the columns stay as they are.
  if (columnFractions_.GetSize() != static_cast<size_t>(kColumns)) return;
  const short width = list_.GetItemWidth();
  short begin = 0;
  for (short column = 1; column <= kColumns; ++column) {
    // The last column ends at the list's width and so absorbs what truncation lost in the others.
    // The std::max calls keep a column from ending before it begins.
    const short end = column == kColumns ? width : static_cast<short>(begin + columnFractions_[column - 1] * width);
    list_.SetTabFieldBeginEndPosition(column, begin, std::max(begin, end));
    begin = std::max(begin, end);
  }
}

void ProjectLogViewerDlg_14::ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) {
  // A header click sorts and lists the rows already filtered; it does not read the log again.
  if (Viewing::SortByHeaderClick(list_, order_, event.GetHeaderItem(), kColumns)) ShowRows();
}

void ProjectLogViewerDlg_14::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &refreshButton_) {
    // Changed dates, users, actions and sizes take effect this way: the rows are filtered when the
    // new delivery arrives.
    GetLog();
  } else if (event.GetSource() == &exportButton_) {
    Viewing::ExportList(list_);
  } else if (event.GetSource() == &closeButton_) {
    PostCloseRequest(VX::kAccept);
  } else if (event.GetSource() == &sizeChartButton_) {
    OpenSizeChart();
  }
}

void ProjectLogViewerDlg_14::OpenSizeChart() {
  ProjectSizeChartDialog chart(projectId_, serverName_, userName_, password_, modelPort_, this);
  chart.Invoke();
  int from = 0;
  int to = 0;
  chart.GetSelectedRange(from, to);
  // The new dates take effect at the next Refresh.
  if (from == 0) return;
  startDate_.SetValue(from);
  endDate_.SetValue(to);
}

}  // namespace Orvane::Server::ManagementTool::GUI
