#pragma once

#include <QN/UniString.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/RightText.hpp>
#include <VX/UserItemObserver.hpp>

#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/Chart.hpp"

namespace Orvane::Server::ManagementTool::GUI {

class ProjectLogViewerDlg_14;

// "Project size history" (32761): the size of a project over time as a chart, from the project's whole event
// log (at most 199 sampled rows and the newest one), placed beside the project log's size-chart button. The
// user drags over a stretch of time; one second after the selection last changed the dialog closes by itself
// and GetSelectedRange gives the stretch. The log is read on the model port the monitoring cache of the server
// holds for the project; a project the cache does not know, or a failed fetch, leaves the chart empty.
//
// Without a viewer the dialog stays where its layout puts it.
//
// Thread rules: user-interface thread only. REQUIRES: the viewer, when given, outlives the dialog.
class ProjectSizeChartDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::UserItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32761;
  enum Item : short { kTitleText = 1, kOldestTimeText = 2, kNewestTimeText = 3, kChartItem = 4 };

  // `port` is not used: the cache says which port the log is read on.
  ProjectSizeChartDialog(QN::UniString projectId, QN::UniString serverName, QN::UniString userName,
                         QN::UniString password, short port, ProjectLogViewerDlg_14* viewer);
  ~ProjectSizeChartDialog() override;

  // The selected stretch as absolute times in seconds, from <= to; both 0 without a selection.
  void GetSelectedRange(int& from, int& to);

  // Redraws the chart after its data changed.
  virtual void UpdatePerformanceUI();

 protected:
  // Fills the chart from the project's log.
  void CollectData();
  Chart& GetChart() { return chart_; }

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override;
  // Whether the selection has rested for a second.
  bool SelectionSettled();

  VX::LeftText oldestTimeText_;
  VX::RightText newestTimeText_;
  Chart chart_;
  QN::UniString projectId_;
  QN::UniString serverName_;
  QN::UniString userName_;
  QN::UniString password_;
  bool collected_ = false;
  bool closeRequested_ = false;
  OVC::BinCacheHandlerRef cache_;
  ProjectLogViewerDlg_14* viewer_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
