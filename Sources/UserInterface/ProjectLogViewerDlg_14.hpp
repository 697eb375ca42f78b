#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <QN/Array.hpp>
#include <QN/Lock.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/DateTimeControl.hpp>
#include <VX/IconButton.hpp>
#include <VX/LeftText.hpp>
#include <VX/ListBox.hpp>
#include <VX/ListBoxObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PopUp.hpp>
#include <VX/RightText.hpp>
#include <VX/Separator.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/TextEdit.hpp>
#include <VX/UserItemObserver.hpp>

#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/EventLogObserver.hpp"
#include "Monitoring/EventLogUpdater.hpp"
#include "UserInterface/ProjectLogViewing.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// "Project Log" (32760) of a project on a later server: the project's event log, fetched once per opening and
// per Refresh by an event-log updater of its own on a worker thread (through the monitoring cache of the
// current management server), filtered in memory by a date range (kept between openings), a user, an action,
// a size class and a comment text, sorted by any column, and exportable. The size-chart button opens the
// project's size history, whose selection becomes the date range of the next Refresh. At most 1000 rows are
// listed: the first 1000 in the sort order that pass every filter, with a warning when more pass. When the
// cache cannot be opened or the worker thread cannot start, the list stays as it is and Refresh tries again.
//
// Thread rules: user-interface thread only. RefreshLog comes on the updater's thread; it hands the rows over
// under the dialog's lock and the idle handler shows them.
class ProjectLogViewerDlg_14 : public VX::ModalDialog,
                               public VX::PanelObserver,
                               public VX::ListBoxObserver,
                               public VX::ButtonItemObserver,
                               public VX::UserItemObserver,
                               public EventLogObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32760;
  enum Item : short {
    kStartDate = 1,
    kEndDate = 2,
    kUserPopUp = 3,
    kActionPopUp = 4,
    kCommentEdit = 5,
    kRefreshButton = 6,
    kLogList = 7,
    kExportButton = 8,
    kCloseButton = 9,
    kEndDateLabel = 13,
    kActionLabel = 15,
    kCommentLabel = 16,
    kSizePopUp = 18,
    kTopSeparator = 19,
    kMiddleSeparator = 20,
    kSizeChartButton = 21,
    kSizeHistoryText = 22,
    kBottomSeparator = 23,
  };

  // Starts the first fetch.
  ProjectLogViewerDlg_14(QN::UniString projectName, QN::UniString projectId, QN::UniString serverName,
                         QN::UniString userName, QN::UniString password, short modelPort);
  ~ProjectLogViewerDlg_14() override;

  // The size-chart button's rectangle in the dialog.
  VX::Rect GetButtonRect() const;

  // The updater's rows; the first delivery after each start (the cached rows only) is dropped.
  void RefreshLog(Rows rows, uint32_t token) override QN_EXCLUDES(lock_);

 private:
  void PanelClosed(const VX::PanelCloseEvent& event) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override QN_EXCLUDES(lock_);
  void PanelResizeEntered(const VX::PanelResizeEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  // Starts a fetch: a new updater on a new worker thread, after the old one stopped.
  void GetLog();
  // Starts an updater over the cache on a thread of its own; false (and logged) when the thread cannot start.
  bool StartWorker();
  void StopWorker();
  // Keeps the project's rows of `all` that pass every filter, lists them and refills the filter pop-ups.
  void IntersectFilters(const Rows& all);
  void RefillFilters(const Rows& all);
  // Sorts the filtered rows and lists the first 1000 that hold the comment text.
  void ShowRows();
  void SetUpHeader();
  void LayOutColumns();
  // Lets the user pick the date range from the project's size history.
  void OpenSizeChart();

  VX::DateTimeControl startDate_;
  VX::DateTimeControl endDate_;
  VX::PopUp userPopUp_;
  VX::PopUp actionPopUp_;
  VX::TextEdit commentEdit_;
  VX::Button refreshButton_;
  VX::SingleSelListBox list_;
  VX::Button exportButton_;
  VX::Button closeButton_;
  VX::LeftText endDateLabel_;
  VX::LeftText actionLabel_;
  VX::LeftText commentLabel_;
  VX::PopUp sizePopUp_;
  VX::Separator topSeparator_;
  VX::Separator middleSeparator_;
  VX::IconButton sizeChartButton_;
  VX::RightText sizeHistoryText_;
  VX::Separator bottomSeparator_;

  QN::UniString projectName_;
  QN::UniString projectId_;
  QN::UniString serverName_;
  QN::UniString userName_;
  QN::UniString password_;
  short modelPort_;
  ProjectLogViewing::SortOrder order_;
  QN::Array<float> columnFractions_;
  bool oddPixelFirst_ = true;
  std::unique_ptr<QN::Thread> worker_;
  // Run by the worker thread's task, which owns it; valid while worker_ is.
  EventLogUpdater* updater_ = nullptr;
  OVC::BinCacheHandlerRef cache_;
  Rows filteredRows_;
  // Written by the updater's thread, read by the idle handler.
  std::atomic<bool> busy_ = false;
  std::atomic<bool> skipNextDelivery_ = true;
  std::atomic<bool> newData_ = false;
  uint64_t lastWaitIconTick_ = 0;
  QN::Lock lock_;
  Rows allRows_ QN_GUARDED_BY(lock_);
  bool rowsChanged_ QN_GUARDED_BY(lock_) = false;
};

}  // namespace Orvane::Server::ManagementTool::GUI
