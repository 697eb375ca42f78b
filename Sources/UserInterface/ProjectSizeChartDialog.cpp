/*
 * Turns a project's event log into a line of size over time and lets the user pick a stretch of
 * it. PanelOpened only places the frame; the log is fetched and parsed in CollectData on the first
 * idle event, after which UpdatePerformanceUI redraws the chart. Later idle events poll the chart
 * through SelectionSettled and post a single close request. The flags collected_ and
 * closeRequested_ make each of these steps happen once.
 */
#include "UserInterface/ProjectSizeChartDialog.hpp"

#include <utility>

#include <QN/Array.hpp>
#include <QN/Clock.hpp>
#include <QN/Values.hpp>
#include <VX/Utils.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "Monitoring/LogText.hpp"
#include "Monitoring/PerformanceData.hpp"
#include "Monitoring/StringIndex.hpp"
#include "Monitoring/TextParser.hpp"
#include "UserInterface/ProjectLogViewerDlg_14.hpp"
#include "UserInterface/ProjectLogViewing.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

enum Field : uint8_t { kTimeField = 0, kProjectSizeField = 5 };
// Beyond this many rows the log is sampled.
constexpr size_t kMostRowsUnsampled = 100;
constexpr float kBytesPerMegabyte = 1048576;

// Every step-th row from the first, and the last row once more.
LogIndex::Rows Sample(const LogIndex::Rows& rows) {
  // The step is a whole-number quotient: 199 rows give step 1 and keep all 199, 200 rows give step
  // 2 and keep 100, 1050 rows give step 10 and keep 105. The newest row is then added, as the
  // stepping may pass over it.
  const size_t count = rows.GetSize();
  const size_t step = count > kMostRowsUnsampled ? count / kMostRowsUnsampled : 1;
  LogIndex::Rows sample;
  for (size_t index = 0; index < count; index += step) sample.Push(rows[index]);
  if (count > 0) sample.Push(rows[count - 1]);
  return sample;
}

}  // namespace

// The cache is opened with the member serverName_, since the parameter of that name has been moved
// from by then. This relies on serverName_ being declared before cache_ in the class.
ProjectSizeChartDialog::ProjectSizeChartDialog(QN::UniString projectId, QN::UniString serverName,
                                               QN::UniString userName, QN::UniString password, short /*port*/,
                                               ProjectLogViewerDlg_14* viewer)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      oldestTimeText_(*this, kOldestTimeText),
      newestTimeText_(*this, kNewestTimeText),
      chart_(*this, kChartItem),
      projectId_(std::move(projectId)),
      serverName_(std::move(serverName)),
      userName_(std::move(userName)),
      password_(std::move(password)),
      cache_(ProjectLogViewing::OpenMonitoringCache(serverName_)),
      viewer_(viewer) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  chart_.Attach(static_cast<VX::UserItemObserver&>(*this));
  EnableIdleEvent();
}

ProjectSizeChartDialog::~ProjectSizeChartDialog() {
  chart_.Detach(static_cast<VX::UserItemObserver&>(*this));
  Detach(static_cast<VX::PanelObserver&>(*this));
}

void ProjectSizeChartDialog::GetSelectedRange(int& from, int& to) {
  from = 0;
  to = 0;
  // Both values are zeroed again on failure, so the caller gets 0 and 0 whatever the chart left in
  // them.
  if (!chart_.GetSelectedRange(from, to)) {
    from = 0;
    to = 0;
  }
}

void ProjectSizeChartDialog::UpdatePerformanceUI() { chart_.UpdateChartUI(); }

void ProjectSizeChartDialog::CollectData() {
  if (cache_ == nullptr) return;
  PerformanceData data;
  cache_->GetPerformanceData(data);
  int16_t version = 0;
  uint16_t modelPort = 0;
  uint16_t managementPort = 0;
  data.GetProject(projectId_).GetModuleInfo(version, modelPort, managementPort);
  TextParser parser(projectId_, serverName_, userName_, password_, modelPort, TextParser::ProjectLog,
                    /*findModule13Port=*/false);
  // The events are asked for from time 0 up to now, which is the whole log. A result other than 0
  // ends the collection before anything is drawn.
  if (parser.GetLatestEvents(0, static_cast<int>(TIGetTime())) != 0) return;
  parser.AddIndex(new StringIndex(kTimeField), /*makeDefault=*/true);
  parser.ParseLog();
  // Ascending time order matters further down: GetFirst and GetLast of the points are taken as the
  // oldest and the newest time.
  const LogIndex::Rows sample = Sample(parser.GetIndex(kTimeField)->GetData(/*ascending=*/true));
  const int64_t now = TIGetTime();
  QN::PagedArray<Chart::FloatPoint> points;
  LogParser::Fields fields;
  // ParseLog has already gone through the log to build the index, so the second pass, which reads
  // the sampled rows, is set back to the first line.
  parser.SetStartLine(0);
  while (parser.ParseLine(fields, &sample) == 0) {
    int64_t time = 0;
    double size = 0;
    QN::strtovalue(LogFieldOr(fields, kTimeField), time);
    QN::strtovalue(LogFieldOr(fields, kProjectSizeField), size);
    // Times are kept as seconds before now because a float holds whole numbers exactly only up to
    // 16777216; an absolute time in seconds would be rounded by a minute or more. A row from an
    // hour ago gets x = -3600, and 5242880 bytes give y = 5.
    const Chart::FloatPoint point{static_cast<float>(time - now), static_cast<float>(size) / kBytesPerMegabyte};
    // A size of 0 or one that is no number says nothing about the project.
    if (point.y > 0) points.Push(point);
  }
  if (points.IsEmpty()) return;
  // Adding now again turns the offset back into an absolute time. Both texts must be set before
  // AddDataLine, which is handed the points by move.
  oldestTimeText_.SetText(TIGetTimeString(now + static_cast<int64_t>(points.GetFirst().x), 0, TITimeWithSeconds));
  newestTimeText_.SetText(TIGetTimeString(now + static_cast<int64_t>(points.GetLast().x), 0, TITimeWithSeconds));
  chart_.AddDataLine("Project size", "MB", std::move(points), 0, 0, 255, Chart::WidenBoth, 0, 0, 0, 0);
}

void ProjectSizeChartDialog::PanelOpened(const VX::PanelOpenEvent& /*event*/) {
  if (viewer_ == nullptr) return;
  VX::Rect button = viewer_->GetButtonRect();
  // The button's rectangle is relative to the viewer's client area; the monitor and frame
  // rectangles need screen coordinates.
  button.Offset(viewer_->GetClientOrigin().x, viewer_->GetClientOrigin().y);
  const VX::Rect monitor = VX::GetMonitorRectFromRect(button);
  const VX::Rect frame = GetFrameRect();
  VX::Rect beside = VX::Rect::FromSize(button.GetRight(), button.GetTop(), frame.GetWidth(), frame.GetHeight());
  VX::Utils::KeepRectInScreen(beside, monitor);
  // With a button from 1800 to 1900, a frame 400 wide and a monitor ending at 1920, the frame is
  // pushed back to start at 1520, over the button. The left side, 1400 to 1800, is then taken. If
  // neither side has room, the pushed-back place stays.
  if (beside.GetLeft() < button.GetRight()) {
    // Pushed back over the button by the monitor's edge: the other side of the button, when it fits there.
    VX::Rect otherSide =
        VX::Rect::FromSize(button.GetLeft() - frame.GetWidth(), button.GetTop(), frame.GetWidth(), frame.GetHeight());
    VX::Utils::KeepRectInScreen(otherSide, monitor);
    if (otherSide.GetRight() <= button.GetLeft()) beside = otherSide;
  }
  SetFrameRect(beside);
}

void ProjectSizeChartDialog::PanelResized(const VX::PanelResizeEvent& event) {
  OVC::ApplyResizeTable(*this, event, {{chart_, OVC::Follow::GrowX}});
}

void ProjectSizeChartDialog::PanelIdle(const VX::PanelIdleEvent& /*event*/) {
  if (!collected_) {
    CollectData();
    // Set whatever CollectData achieved, so a failed fetch is not tried again at each idle event.
    collected_ = true;
    UpdatePerformanceUI();
  }
  if (!closeRequested_ && SelectionSettled()) {
    closeRequested_ = true;
    PostCloseRequest(VX::kAccept);
  }
}

bool ProjectSizeChartDialog::SelectionSettled() {
  // A time of 0 stands for no selection yet, so the dialog stays open until the user has made one.
  const uint32_t changed = chart_.GetSelectionEndTime();
  // The chart gives the tick count cut to 32 bits, which wraps every 49.7 days: the ticks since are taken
  // in 32 bits too, wrapping alike.
  const auto since = static_cast<uint32_t>(static_cast<uint32_t>(QN::clockManager.GetCurrentTicks()) - changed);
  return changed != 0 && since > QN::clockManager.GetTicksPerSecond();
}

}  // namespace Orvane::Server::ManagementTool::GUI
