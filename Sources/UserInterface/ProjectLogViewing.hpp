#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <QN/Array.hpp>
#include <QN/UniString.hpp>
#include <VX/DateTimeControl.hpp>
#include <VX/ListBox.hpp>
#include <VX/PopUp.hpp>
#include <VX/TextEdit.hpp>

#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/EventLogObserver.hpp"
#include "Monitoring/LogDataLine.hpp"

// What the two generations of the project log viewer share: their texts (string list 32160), the date range
// kept between openings, the filter pop-ups, the sort order of the list's header, the cap on listed rows and
// the export of the listed rows as a text file.
//
// Thread rules: user-interface thread only. CsvCell, WholeDays and SortedDistinct: any thread.
namespace Orvane::Server::ManagementTool::GUI::ProjectLogViewing {

// The list never holds more rows than this.
inline constexpr size_t kMaxListedRows = 1000;

// Item `index` of the viewers' string list.
QN::UniString Text(int16_t index);

// The times of a filter: from the start date's first second to the end date's last, both included.
struct TimeRange {
  int64_t start = 0;
  int64_t end = 0;
};
TimeRange WholeDays(int64_t startDate, int64_t endDate);

// Sets the two date controls to the range kept under "ProjectLogStart" and "ProjectLogEnd" (the current time
// for a value never kept), and keeps the controls' range under the same names.
void ReadDateRange(VX::DateTimeControl& start, VX::DateTimeControl& end);
void KeepDateRange(const VX::DateTimeControl& start, const VX::DateTimeControl& end);

// The whole text a filter pop-up selects; none while "Not Filtered" (its first entry) is selected.
std::optional<QN::UniString> SelectedFilter(const VX::PopUp& popUp);
// Fills a filter pop-up with "Not Filtered" and `values`, selecting again the value selected before.
void RefillFilter(VX::PopUp& popUp, const QN::Array<QN::UniString>& values);
// The distinct texts that `text` gives of the rows, in the order in which the user's locale sorts texts
// (CHCompareTexts); texts that sort alike stay in the order of their first appearance. Each row is looked up
// once in a set of the texts found, however many there are.
QN::Array<QN::UniString> SortedDistinct(const EventLogObserver::Rows& rows, QN::UniString (LogDataLine::*text)() const);
// The comment filter: the edit's first 100 characters; an empty text matches every comment.
QN::UniString CommentFilter(const VX::TextEdit& edit);

// Which column the list is sorted by (0 the first) and in which direction.
struct SortOrder {
  uint8_t column = 0;
  bool ascending = true;
};
// The header click on `headerItem`: the sorted column toggles its direction, another column becomes the
// sorted one, ascending; the arrows follow. Items beyond `sortableColumns` change nothing (false).
bool SortByHeaderClick(VX::ListBox& list, SortOrder& order, short headerItem, uint8_t sortableColumns);

// The monitoring cache of the server; empty when it cannot be opened (the viewers then show nothing new).
OVC::BinCacheHandlerRef OpenMonitoringCache(const QN::UniString& serverName);

// Empties the list with its drawing off, lets `fill` add the rows, then draws it anew.
template <typename Fill>
void RebuildList(VX::ListBox& list, Fill fill) {
  list.DisableDraw();
  list.DeleteAllItems();
  fill();
  list.EnableDraw();
  list.Redraw();
}

// The warning that only the first kMaxListedRows rows are listed.
void ShowTooManyRowsWarning();

// One cell of the export: the text in the system's 8-bit code page cut to 1024 bytes, every double quote in it
// doubled, in double quotes.
std::string CsvCell(const QN::UniString& text);
// Asks for a file and writes the list's rows to it, one line per row, its cells separated by commas. The file
// is replaced as a whole: a failure leaves any earlier file as it was and shows the error alert.
void ExportList(const VX::ListBox& list);

}  // namespace Orvane::Server::ManagementTool::GUI::ProjectLogViewing
