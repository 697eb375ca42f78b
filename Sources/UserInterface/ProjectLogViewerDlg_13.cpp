#include "UserInterface/ProjectLogViewerDlg_13.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include <QN/Clock.hpp>
#include <QN/Values.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "Monitoring/LogText.hpp"
#include "Monitoring/StringIndex.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

namespace Viewing = ProjectLogViewing;

// The fourth field is listed, exported and filtered as the comment, as this viewer always has. A first-generation
// log has no comment column of its own: a server that writes the data size there shows it under "Comment".
enum Field : uint8_t { kTimeField = 0, kUserField = 1, kActionField = 2, kCommentField = 3 };
constexpr uint8_t kSortableColumns = 3;
constexpr short kColumnWidth = 120;
constexpr int16_t kHeaderTexts[] = {2, 3, 4, 5};  // "Timestamp", "User", "Action", "Comment"
constexpr short kColumns = 4;

// A time as the log request takes it: a date beyond the request's 32-bit range asks for its end, past which
// no row's time lies.
int32_t RequestTime(int64_t time) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(time, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

ProjectLogViewerDlg_13::ProjectLogViewerDlg_13()
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      startDate_(*this, kStartDate),
      endDate_(*this, kEndDate),
      userPopUp_(*this, kUserPopUp),
      actionPopUp_(*this, kActionPopUp),
      commentEdit_(*this, kCommentEdit),
      refreshButton_(*this, kRefreshButton),
      list_(*this, kLogList),
      exportButton_(*this, kExportButton),
      closeButton_(*this, kCloseButton) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  list_.Attach(*this);
  refreshButton_.Attach(*this);
  exportButton_.Attach(*this);
  closeButton_.Attach(*this);
  list_.SetHeaderPushableButtons(/*pushable=*/true);
  Viewing::ReadDateRange(startDate_, endDate_);
  SetUpHeader();
}

ProjectLogViewerDlg_13::~ProjectLogViewerDlg_13() {
  Viewing::KeepDateRange(startDate_, endDate_);
  closeButton_.Detach(*this);
  exportButton_.Detach(*this);
  refreshButton_.Detach(*this);
  list_.Detach(*this);
  Detach(static_cast<VX::PanelObserver&>(*this));
}

void ProjectLogViewerDlg_13::SetLogParser(TextParser* parser) {
  parser_ = parser;
  parser_->AddIndex(new StringIndex(kTimeField), /*makeDefault=*/true);
  parser_->AddIndex(new StringIndex(kUserField), /*makeDefault=*/false);
  parser_->AddIndex(new StringIndex(kActionField), /*makeDefault=*/false);
  parser_->ParseLog();
  Filter();
}

void ProjectLogViewerDlg_13::SetUpHeader() {
  list_.SetHeaderFlags(/*hasHeader=*/true);
  list_.SetTabFieldCount(kColumns);
  for (short column = 1; column <= kColumns; ++column) {
    list_.SetTabFieldBeginEndPosition(column, static_cast<short>((column - 1) * kColumnWidth),
                                      static_cast<short>(column * kColumnWidth - 1));
    list_.SetHeaderItemText(column, Viewing::Text(kHeaderTexts[column - 1]));
  }
  OVC::Inner::SetListBoxHeaderSizeable(list_, /*sizeable=*/true);
}

void ProjectLogViewerDlg_13::Filter() {
  if (parser_ == nullptr) return;
  parser_->ResetFilter();
  const Viewing::TimeRange range = Viewing::WholeDays(startDate_.GetValue(), endDate_.GetValue());
  // A failed fetch keeps the lines the parser has; they are filtered as they are.
  parser_->GetLatestEvents(RequestTime(range.start), RequestTime(range.end));
  parser_->ParseLog();
  const LogIndex::Rows kept = KeepPassing(LinesWithin(range));
  if (kept.GetSize() >= Viewing::kMaxListedRows) Viewing::ShowTooManyRowsWarning();
  for (uint8_t index = kTimeField; index <= kActionField; ++index) parser_->GetIndex(index)->SetFilteredRows(kept);
  ShowRows();
  Viewing::RefillFilter(userPopUp_, static_cast<StringIndex*>(parser_->GetIndex(kUserField))->GetUniqueKeys());
  Viewing::RefillFilter(actionPopUp_, static_cast<StringIndex*>(parser_->GetIndex(kActionField))->GetUniqueKeys());
}

LogIndex::Rows ProjectLogViewerDlg_13::LinesWithin(const ProjectLogViewing::TimeRange& range) const {
  // The index orders the times as texts, in which "978307200" (2001) follows "1734000000" (2024): once times
  // differ in their number of digits, the range's times are no run of entries. So every entry's time is read
  // as a number. Both the start's and the end's second belong to the range, the seconds around them do not.
  const auto& times = static_cast<const StringIndex&>(*parser_->GetIndex(kTimeField));
  const uint32_t count = times.GetSize();
  LogIndex::Rows lines;
  for (uint32_t step = 0; step < count; ++step) {
    const uint32_t entry = order_.ascending ? step : count - 1 - step;
    int64_t time = 0;
    if (QN::strtovalue(times.GetValueAt(entry), time) && time >= range.start && time <= range.end) {
      lines.Push(times.GetPositionAt(entry));
    }
  }
  return lines;
}

std::optional<LogIndex::Rows> ProjectLogViewerDlg_13::LinesMatching(uint8_t field, const VX::PopUp& popUp) const {
  const std::optional<QN::UniString> value = Viewing::SelectedFilter(popUp);
  if (!value) return std::nullopt;
  const auto& index = static_cast<const StringIndex&>(*parser_->GetIndex(field));
  const uint32_t first = index.FindFirst(*value);
  const uint32_t last = index.FindLast(*value);
  if (first >= index.GetSize() || last < first) return LogIndex::Rows();
  return index.GetData(first, last, /*ascending=*/true);
}

LogIndex::Rows ProjectLogViewerDlg_13::KeepPassing(const LogIndex::Rows& lines) {
  // A line may belong to the user's or the action's lines; none set: every line does.
  auto maskOf = [this](const std::optional<LogIndex::Rows>& rows) {
    std::optional<std::vector<bool>> mask;
    if (!rows) return mask;
    mask.emplace(parser_->GetLineCount(), false);
    for (uint32_t line : *rows) {
      if (line < mask->size()) (*mask)[line] = true;
    }
    return mask;
  };
  const std::optional<std::vector<bool>> users = maskOf(LinesMatching(kUserField, userPopUp_));
  const std::optional<std::vector<bool>> actions = maskOf(LinesMatching(kActionField, actionPopUp_));
  auto inMask = [](const std::optional<std::vector<bool>>& mask, uint32_t line) {
    return !mask || (line < mask->size() && (*mask)[line]);
  };
  const QN::UniString comment = Viewing::CommentFilter(commentEdit_);
  LogIndex::Rows kept;
  LogParser::Fields fields;
  parser_->SetStartLine(0);
  for (uint32_t line : lines) {
    // The comment counts before the cap, so that matching rows are not crowded out by others.
    if (parser_->ParseLine(fields, &lines) != 0) break;
    if (!inMask(users, line) || !inMask(actions, line) || !LogFieldOr(fields, kCommentField).Contains(comment))
      continue;
    kept.Push(line);
    if (kept.GetSize() >= Viewing::kMaxListedRows) break;
  }
  return kept;
}

void ProjectLogViewerDlg_13::ShowRows() {
  if (parser_ == nullptr) return;
  const LogIndex::Rows rows = parser_->GetIndex(order_.column)->GetData(order_.ascending);
  const QN::UniString comment = Viewing::CommentFilter(commentEdit_);
  Viewing::RebuildList(list_, [&] {
    LogParser::Fields fields;
    parser_->SetStartLine(0);
    for (size_t read = 0; read < Viewing::kMaxListedRows && parser_->ParseLine(fields, &rows) == 0; ++read) {
      if (!LogFieldOr(fields, kCommentField).Contains(comment)) continue;
      const short row = list_.AppendItem();
      int64_t time = 0;
      QN::strtovalue(LogFieldOr(fields, kTimeField), time);
      list_.SetTabItemText(row, 1, TIGetTimeString(time, 0, TITimeWithSeconds));
      for (short column = 2; column <= kColumns; ++column) {
        list_.SetTabItemText(row, column, LogFieldOr(fields, static_cast<uint8_t>(column - 1)));
      }
    }
  });
}

void ProjectLogViewerDlg_13::PanelResized(const VX::PanelResizeEvent& event) {
  OVC::ApplyResizeTable(*this, event,
                        {{list_, OVC::Follow::GrowX | OVC::Follow::GrowY},
                         {closeButton_, OVC::Follow::MoveX | OVC::Follow::MoveY},
                         {exportButton_, OVC::Follow::MoveY},
                         {refreshButton_, OVC::Follow::MoveX},
                         {commentEdit_, OVC::Follow::GrowX}});
  list_.SetTabFieldBeginEndPosition(
      kColumns, list_.GetTabFieldBeginPosition(kColumns),
      static_cast<short>(list_.GetTabFieldEndPosition(kColumns) + event.GetHorizontalChange()));
}

void ProjectLogViewerDlg_13::ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) {
  if (Viewing::SortByHeaderClick(list_, order_, event.GetHeaderItem(), kSortableColumns)) ShowRows();
}

void ProjectLogViewerDlg_13::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &refreshButton_) {
    Filter();
  } else if (event.GetSource() == &exportButton_) {
    Viewing::ExportList(list_);
  } else if (event.GetSource() == &closeButton_) {
    PostCloseRequest(VX::kAccept);
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
