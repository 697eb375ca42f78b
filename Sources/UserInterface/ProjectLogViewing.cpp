/*
 * Helpers that hold no state of their own: they work on the controls, rows and sort order passed
 * in, and only the date range outlives a call, in the preferences. The filter side reads the
 * pop-ups and the comment edit into plain values, and puts the distinct texts found in the rows
 * back into the pop-ups. The export side reads the list control instead of the rows, so the file
 * holds what is listed, in the listed order.
 */
#include "UserInterface/ProjectLogViewing.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <IO/AtomicFileWriter.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/HashTable.hpp>
#include <QN/String.hpp>
#include <QNPref/FixPathSession.hpp>
#include <VX/Alerts.hpp>
#include <VX/FileDialog.hpp>

#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI::ProjectLogViewing {

namespace {

constexpr int16_t kStringList = 32160;
constexpr int16_t kNotFiltered = 1;
constexpr int16_t kTooManyRowsMessage = 6;
constexpr int16_t kSaveFailedMessage = 7;
constexpr int16_t kOkButton = 8;
constexpr int16_t kWarningTitle = 9;
constexpr int16_t kErrorTitle = 10;
constexpr size_t kMaxCommentFilter = 100;
constexpr size_t kMaxCellBytes = 1024;
constexpr short kArrowUp = 1;
constexpr short kArrowDown = 2;

const QN::UniString kStartKey = "ProjectLogStart";
const QN::UniString kEndKey = "ProjectLogEnd";

int64_t AtTimeOfDay(int64_t date, int32_t hour, int32_t minute, int32_t second) {
  TITimeRecord record = TIGetTimeRecord(date);
  record.hour = hour;
  record.minute = minute;
  record.second = second;
  record.millisecond = 0;
  return TIGetGSTime(record);
}

// Column titles are not written, and an empty list gives an empty text.
std::string CsvText(const VX::ListBox& list) {
  std::string text;
  const short columns = list.GetTabFieldCount();
  for (short row = 1; row <= list.GetItemCount(); ++row) {
    for (short column = 1; column <= columns; ++column) {
      if (column > 1) text += ',';
      text += CsvCell(list.GetTabItemText(row, column));
    }
    text += '\n';
  }
  return text;
}

}  // namespace

QN::UniString Text(int16_t index) { return OVC::GetLibResIndString(kStringList, index); }

TimeRange WholeDays(int64_t startDate, int64_t endDate) {
  // A start of 3 May 14:30 and an end of 5 May 09:00 give 3 May 00:00:00 to 5 May 23:59:59.
  return {AtTimeOfDay(startDate, 0, 0, 0), AtTimeOfDay(endDate, 23, 59, 59)};
}

void ReadDateRange(VX::DateTimeControl& start, VX::DateTimeControl& end) {
  QNPref::FixPathSession session("");
  start.SetValue(session.GetLongValue(kStartKey, TIGetTime()));
  end.SetValue(session.GetLongValue(kEndKey, TIGetTime()));
}

void KeepDateRange(const VX::DateTimeControl& start, const VX::DateTimeControl& end) {
  QNPref::FixPathSession session("");
  session.SetLongValue(kStartKey, start.GetValue());
  session.SetLongValue(kEndKey, end.GetValue());
}

std::optional<QN::UniString> SelectedFilter(const VX::PopUp& popUp) {
  const short selected = popUp.GetSelectedItem();
  // Items count from 1 and the first is the unfiltered entry, so a pop-up with no selection also
  // means no filter.
  if (selected <= 1) return std::nullopt;
  // Whole: the rows and the refilled entries are matched against the full text of a name or an action.
  return popUp.GetItemText(selected);
}

void RefillFilter(VX::PopUp& popUp, const QN::Array<QN::UniString>& values) {
  // Read before the entries are deleted, since the selection goes with them.
  const std::optional<QN::UniString> previous = SelectedFilter(popUp);
  popUp.DeleteAllItems();
  popUp.AppendItem(Text(kNotFiltered));
  // Stays at the unfiltered entry when the earlier value is not among the new ones.
  short selected = 1;
  for (const QN::UniString& value : values) {
    const short item = popUp.AppendItem(value);
    if (previous == value) selected = item;
  }
  popUp.SelectItem(selected);
}

QN::Array<QN::UniString> SortedDistinct(const EventLogObserver::Rows& rows,
                                        QN::UniString (LogDataLine::*text)() const) {
  QN::HashSet<QN::UniString> seen;
  std::vector<QN::UniString> texts;
  for (const LogDataLine& row : rows) {
    QN::UniString each = (row.*text)();
    if (seen.Add(each)) texts.push_back(std::move(each));
  }
  // Compared after conversion to 8-bit strings and back, so texts that become equal there rank
  // alike, yet both stay listed because the set told them apart in full.
  std::stable_sort(texts.begin(), texts.end(), [](const QN::UniString& a, const QN::UniString& b) {
    return QN::CHCompareTexts(QN::String(a).ToUniString(), QN::String(b).ToUniString()) < 0;
  });
  QN::Array<QN::UniString> sorted;
  for (QN::UniString& each : texts) sorted.Push(std::move(each));
  return sorted;
}

QN::UniString CommentFilter(const VX::TextEdit& edit) { return edit.GetText().GetSubstring(0, kMaxCommentFilter); }

bool SortByHeaderClick(VX::ListBox& list, SortOrder& order, short headerItem, uint8_t sortableColumns) {
  // Keeps the cast below in range: item 1 becomes column 0, and no item above 255 gets through.
  if (headerItem < 1 || headerItem > sortableColumns) return false;
  const auto column = static_cast<uint8_t>(headerItem - 1);
  if (column == order.column) {
    order.ascending = !order.ascending;
  } else {
    // Needs the old column, so it comes before the assignment. From column 0, a click on item 3
    // resets item 1's arrow and makes column 2 the ascending one; a second click on item 3 turns
    // it descending.
    list.SetHeaderItemArrowType(static_cast<short>(order.column + 1), 0);
    order.column = column;
    order.ascending = true;
  }
  list.SetHeaderItemArrowType(headerItem, order.ascending ? kArrowUp : kArrowDown);
  return true;
}

OVC::BinCacheHandlerRef OpenMonitoringCache(const QN::UniString& serverName) {
  try {
    return OVC::BinCacheHandlerRef(new OVC::BinCacheHandler(serverName));
  } catch (const QN::QNException&) {
    return {};
  }
}

void ShowTooManyRowsWarning() {
  QN::UniString message = Text(kTooManyRowsMessage);
  message.Replace("%lu", QN::UniString(std::to_string(kMaxListedRows)));
  VX::Alert(VX::AlertKind::Warning, Text(kWarningTitle), message, {}, Text(kOkButton));
}

std::string CsvCell(const QN::UniString& text) {
  // Cut before the quotes are doubled, so a doubled pair is never split; 1024 quotes still grow to
  // a cell of 2050 bytes.
  const std::string bytes = QN::String(text).GetBytes().substr(0, kMaxCellBytes);
  std::string cell = "\"";
  for (char c : bytes) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + '"';
}

void ExportList(const VX::ListBox& list) {
  VX::FileDialog dialog(VX::FileDialog::SaveFile);
  if (!dialog.Invoke()) return;
  // The whole text is built before the file is replaced, and any result but 0 counts as a failure.
  if (IO::AtomicFileWriter::ReplaceContent(dialog.GetSelectedFile(0), CsvText(list)) != 0) {
    VX::Alert(VX::AlertKind::Error, Text(kErrorTitle), Text(kSaveFailedMessage), {}, Text(kOkButton));
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI::ProjectLogViewing
