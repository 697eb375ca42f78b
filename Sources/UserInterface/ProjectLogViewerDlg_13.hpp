#pragma once

#include <cstdint>
#include <optional>

#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/DateTimeControl.hpp>
#include <VX/ListBox.hpp>
#include <VX/ListBoxObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PopUp.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/TextEdit.hpp>

#include "Monitoring/TextParser.hpp"
#include "UserInterface/ProjectLogViewing.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// "Project Log" (32759) of a project on a first-generation server: the project's event log, read through the
// caller's parser, filtered by a date range (kept between openings), a user, an action and a comment text,
// sorted by time, user or action, and exportable. Refresh reads the log of the chosen days anew. At most 1000
// rows are listed: the first 1000 in time order that pass every filter, with a warning when there are more.
//
// Thread rules: user-interface thread only. REQUIRES: the parser outlives the dialog.
class ProjectLogViewerDlg_13 : public VX::ModalDialog,
                               public VX::PanelObserver,
                               public VX::ListBoxObserver,
                               public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32759;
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
  };

  ProjectLogViewerDlg_13();
  ~ProjectLogViewerDlg_13() override;

  // Indexes the parser's log by time, user and action and lists the chosen days' rows. Called once, before
  // the dialog runs.
  void SetLogParser(TextParser* parser);

 private:
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  // Reads the chosen days' log, keeps the rows that pass every filter and lists them.
  void Filter();
  // The time index's lines whose time lies within the range, in the sort direction.
  LogIndex::Rows LinesWithin(const ProjectLogViewing::TimeRange& range) const;
  // The lines of the index with `field` equal to the pop-up's selected text; none when it has no selection.
  std::optional<LogIndex::Rows> LinesMatching(uint8_t field, const VX::PopUp& popUp) const;
  // Walks `lines` and keeps the first kMaxListedRows that pass the user, action and comment filters.
  LogIndex::Rows KeepPassing(const LogIndex::Rows& lines);
  // Lists the kept rows in the sort order.
  void ShowRows();
  void SetUpHeader();

  VX::DateTimeControl startDate_;
  VX::DateTimeControl endDate_;
  VX::PopUp userPopUp_;
  VX::PopUp actionPopUp_;
  VX::TextEdit commentEdit_;
  VX::Button refreshButton_;
  VX::SingleSelListBox list_;
  VX::Button exportButton_;
  VX::Button closeButton_;
  TextParser* parser_ = nullptr;
  ProjectLogViewing::SortOrder order_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
