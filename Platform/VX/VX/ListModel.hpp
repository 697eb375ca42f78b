#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <Gfx/Color.hpp>
#include <QN/UniString.hpp>
#include <VX/Icon.hpp>

namespace VX {

// One tab field (column) of a list: its horizontal span in the list's item coordinates and its options.
struct TabField {
  short begin = 0;
  short end = 0;
  short justification = 0;
  short truncation = 0;
  bool separator = false;
  bool status = true;
};

// One item of a list's header, above the tab field of the same number. The arrow shows the sort order:
// 0 none, 1 up, 2 down.
struct HeaderItem {
  QN::UniString text;
  short arrow = 0;
  bool sizeable = true;
  Icon icon;
};

struct ListCell {
  QN::UniString text;
  Icon icon;
};

struct ListRow {
  int64_t value = 0;
  std::vector<ListCell> cells;  // one per tab field, grown on demand
  bool selected = false;
  short fontStyle = 0;
  std::optional<Gfx::Color> textColor;
  std::optional<Gfx::Color> background;
};

// The state of a list box or a list view: rows numbered from 1, tab fields and header items numbered from 1,
// selection, drawing suppression and scroll position. Index checks are the callers' (the item classes).
//
// Thread rules: user-interface thread only.
struct ListModel {
  std::vector<ListRow> rows;
  std::vector<TabField> fields;
  std::vector<HeaderItem> header;
  bool hasHeader = false;
  bool pushableHeader = false;
  Icon headerButtonIcon;
  short drawingDisabled = 0;  // nesting count of DisableDraw
  short scrollPosition = 0;
  bool multipleSelection = false;
  int itemWidth = 0;  // the width of a row in item coordinates
  int itemHeight = 18;

  // Inserts an empty row before `row` (any number beyond the last appends); returns its number.
  short InsertRow(short row) {
    size_t at = row < 1 ? 0 : std::min(static_cast<size_t>(row - 1), rows.size());
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), ListRow{});
    return static_cast<short>(at + 1);
  }
  ListCell& CellOf(size_t row, size_t field) {
    std::vector<ListCell>& cells = rows[row].cells;
    if (cells.size() <= field) cells.resize(field + 1);
    return cells[field];
  }
  // The first selected row from `from` (1-based), or 0.
  short FirstSelected(short from = 1) const {
    for (size_t i = from > 0 ? static_cast<size_t>(from - 1) : 0; i < rows.size(); ++i) {
      if (rows[i].selected) return static_cast<short>(i + 1);
    }
    return 0;
  }
  short SelectedCount() const {
    short count = 0;
    for (const ListRow& row : rows) count = static_cast<short>(count + (row.selected ? 1 : 0));
    return count;
  }
  void DeselectAll() {
    for (ListRow& row : rows) row.selected = false;
  }
};

// One entry of a pop-up: a text with its value, or a separator.
struct PopUpEntry {
  QN::UniString text;
  int64_t value = 0;
  bool enabled = true;
  bool separator = false;
  short fontStyle = 0;
  Icon icon;
};

// The entries of a pop-up numbered from 1, and the selected one (0: none).
struct PopUpModel {
  std::vector<PopUpEntry> entries;
  short selected = 0;
  short drawingDisabled = 0;  // nesting count of DisableDraw
};

}  // namespace VX
