/*
 * Turns 1-based row, tab field and header numbers into entries of the ListModel that the item's
 * data holds, through helpers that throw when a number has no entry. The class adds no fields of
 * its own: rows, tab fields, header, selection, scroll position and the drawing count all live in
 * that model. The setters only write to it; the one call to Redraw is in EnableDraw. Two free
 * functions at the end copy tab field layouts out of a list and into it.
 */
#include <VX/ListBox.hpp>

#include <algorithm>
#include <string>

#include <QN/Exceptions.hpp>
#include <VX/ItemData.hpp>

namespace VX {

namespace {

const Gfx::Color kDefaultText(0, 0, 0);
const Gfx::Color kDefaultBackground(255, 255, 255);

// Builds a text such as "The list has no row 7." and throws it, so code after a failed range check
// is never reached.
[[noreturn]] void OutOfRange(const char* what, short number) {
  std::string message = std::string("The list has no ") + what + " " + std::to_string(number) + ".";
  QN_THROW(QN::IllegalArgumentException, message.c_str());
}

// The test for numbers below 1 is what catches 0, which would pass the size comparison and then
// index before the first row. The reference returned is good only until rows are inserted or
// erased.
ListRow& RowOf(ListModel& list, short row) {
  if (row < 1 || static_cast<size_t>(row) > list.rows.size()) OutOfRange("row", row);
  return list.rows[static_cast<size_t>(row - 1)];
}

TabField& FieldOf(ListModel& list, short field) {
  if (field < 1 || static_cast<size_t>(field) > list.fields.size()) OutOfRange("tab field", field);
  return list.fields[static_cast<size_t>(field - 1)];
}

HeaderItem& HeaderOf(ListModel& list, short item) {
  if (item < 1 || static_cast<size_t>(item) > list.header.size()) OutOfRange("header item", item);
  return list.header[static_cast<size_t>(item - 1)];
}

// Both numbers are checked first because ListModel::CellOf checks neither and would grow the row
// to fit. Cells appear on first use, even on a read: asking a new row for field 3 gives it three
// empty cells.
ListCell& CellOf(ListModel& list, short row, short field) {
  RowOf(list, row);
  FieldOf(list, field);
  return list.CellOf(static_cast<size_t>(row - 1), static_cast<size_t>(field - 1));
}

}  // namespace

short ListBox::GetItemCount() const { return static_cast<short>(GetData().list->rows.size()); }

// Does not throw for a number out of range but moves it to the nearest end: in a list of 3 rows, 0
// inserts at the front and returns 1, while 10 appends and returns 4.
short ListBox::InsertItem(short row) { return GetData().list->InsertRow(row); }

short ListBox::AppendItem() { return InsertItem(static_cast<short>(GetItemCount() + 1)); }

// RowOf is called only for its check, since erasing at a position outside the vector is undefined.
// Later rows move up by one number, so a caller deleting several rows should go from the highest
// number down.
void ListBox::DeleteItem(short row) {
  ListModel& list = *GetData().list;
  RowOf(list, row);
  list.rows.erase(list.rows.begin() + (row - 1));
}

void ListBox::DeleteAllItems() { GetData().list->rows.clear(); }

int64_t ListBox::GetItemValue(short row) const { return RowOf(*GetData().list, row).value; }

void ListBox::SetItemValue(short row, int64_t value) { RowOf(*GetData().list, row).value = value; }

QN::UniString ListBox::GetTabItemText(short row, short field) const { return CellOf(*GetData().list, row, field).text; }

void ListBox::SetTabItemText(short row, short field, const QN::UniString& text) {
  CellOf(*GetData().list, row, field).text = text;
}

Icon ListBox::GetTabItemIcon(short row, short field) const { return CellOf(*GetData().list, row, field).icon; }

void ListBox::SetTabItemIcon(short row, short field, const Icon& icon) {
  CellOf(*GetData().list, row, field).icon = ResolveActiveModule(icon);
}

short ListBox::GetItemFontStyle(short row) const { return RowOf(*GetData().list, row).fontStyle; }

void ListBox::SetItemFontStyle(short row, short style) { RowOf(*GetData().list, row).fontStyle = style; }

// A row without a colour of its own answers the default, and the model still records it as having
// none.
Gfx::Color ListBox::GetItemColor(short row) const {
  return RowOf(*GetData().list, row).textColor.value_or(kDefaultText);
}

void ListBox::SetItemColor(short row, const Gfx::Color& color) { RowOf(*GetData().list, row).textColor = color; }

Gfx::Color ListBox::GetItemBackgroundColor(short row) const {
  return RowOf(*GetData().list, row).background.value_or(kDefaultBackground);
}

void ListBox::SetItemBackgroundColor(short row, const Gfx::Color& color) {
  RowOf(*GetData().list, row).background = color;
}

// To walk the selection, pass the last answer plus one. With rows 2 and 5 selected, the calls with
// 1, 3 and 6 answer 2, 5 and 0.
short ListBox::GetSelectedItem(short from) const { return GetData().list->FirstSelected(from); }

short ListBox::GetSelectedCount() const { return GetData().list->SelectedCount(); }

bool ListBox::IsItemSelected(short row) const { return RowOf(*GetData().list, row).selected; }

// The row is checked before anything is deselected, so a bad number throws and leaves the
// selection as it was.
void ListBox::SelectItem(short row) {
  ListModel& list = *GetData().list;
  RowOf(list, row);
  if (!list.multipleSelection) list.DeselectAll();
  RowOf(list, row).selected = true;
}

void ListBox::DeselectItem(short row) { RowOf(*GetData().list, row).selected = false; }

void ListBox::DeselectAllItems() { GetData().list->DeselectAll(); }

short ListBox::GetTabFieldCount() const { return static_cast<short>(GetData().list->fields.size()); }

// Growing one field that spans 0 to 200 to a count of 3 adds two fields of no width at 200, which
// stay so until their positions are set. Shrinking drops fields and header items from the end but
// leaves the cells of the rows alone, so their texts are back if the count grows again.
void ListBox::SetTabFieldCount(short count) {
  ListModel& list = *GetData().list;
  if (count < 1) OutOfRange("tab field count", count);
  short lastEnd = list.fields.empty() ? 0 : list.fields.back().end;
  list.fields.resize(static_cast<size_t>(count), TabField{lastEnd, lastEnd, 0, 0, false, true});
  list.header.resize(static_cast<size_t>(count));
}

// Replaces the whole record: leaving out `separator` and `status` resets them to false and true
// rather than keeping the old values.
void ListBox::SetTabFieldProperties(short field, short begin, short end, short justification, short truncation,
                                    bool separator, bool status) {
  FieldOf(*GetData().list, field) = TabField{begin, end, justification, truncation, separator, status};
}

short ListBox::GetTabFieldBeginPosition(short field) const { return FieldOf(*GetData().list, field).begin; }

short ListBox::GetTabFieldEndPosition(short field) const { return FieldOf(*GetData().list, field).end; }

void ListBox::SetTabFieldBeginEndPosition(short field, short begin, short end) {
  TabField& tab = FieldOf(*GetData().list, field);
  tab.begin = begin;
  tab.end = end;
}

short ListBox::GetTabFieldJustification(short field) const { return FieldOf(*GetData().list, field).justification; }

short ListBox::GetTabFieldTruncation(short field) const { return FieldOf(*GetData().list, field).truncation; }

short ListBox::GetItemWidth() const { return static_cast<short>(GetData().list->itemWidth); }

short ListBox::GetItemHeight() const { return static_cast<short>(GetData().list->itemHeight); }

void ListBox::SetItemHeight(short height) { GetData().list->itemHeight = height; }

// The header is sized to the tab fields whichever flag is passed, so hiding it keeps its texts and
// arrows for when it is shown again.
void ListBox::SetHeaderFlags(bool hasHeader) {
  ListModel& list = *GetData().list;
  list.hasHeader = hasHeader;
  list.header.resize(list.fields.size());
}

bool ListBox::HasHeader() const { return GetData().list->hasHeader; }

void ListBox::SetHeaderPushableButtons(bool pushable) { GetData().list->pushableHeader = pushable; }

short ListBox::GetHeaderItemCount() const { return static_cast<short>(GetData().list->header.size()); }

QN::UniString ListBox::GetHeaderItemText(short item) const { return HeaderOf(*GetData().list, item).text; }

void ListBox::SetHeaderItemText(short item, const QN::UniString& text) { HeaderOf(*GetData().list, item).text = text; }

short ListBox::GetHeaderItemArrowType(short item) const { return HeaderOf(*GetData().list, item).arrow; }

// The arrow is checked before the item number, and nothing is stored unless both are in range.
void ListBox::SetHeaderItemArrowType(short item, short arrow) {
  if (arrow < 0 || arrow > 2) OutOfRange("arrow type", arrow);
  HeaderOf(*GetData().list, item).arrow = arrow;
}

bool ListBox::GetHeaderItemSizeableFlag(short item) const { return HeaderOf(*GetData().list, item).sizeable; }

void ListBox::SetHeaderItemSizeableFlag(short item, bool sizeable) {
  HeaderOf(*GetData().list, item).sizeable = sizeable;
}

// Header items store no width; it comes from the tab field of the same number, so a field from 40
// to 120 gives 80. HeaderOf is called only for its check.
short ListBox::GetHeaderItemWidth(short item) const {
  ListModel& list = *GetData().list;
  HeaderOf(list, item);
  const TabField& field = FieldOf(list, item);
  return static_cast<short>(field.end - field.begin);
}

Icon ListBox::GetHeaderButtonIcon() const { return GetData().list->headerButtonIcon; }

void ListBox::SetHeaderButtonIcon(const Icon& icon) { GetData().list->headerButtonIcon = ResolveActiveModule(icon); }

void ListBox::DisableDraw() { ++GetData().list->drawingDisabled; }

// Calls nest: after two calls of DisableDraw, the first EnableDraw takes the count from 2 to 1 and
// the second reaches 0 and redraws. A call with the count already at 0 does nothing, so the count
// cannot go negative here.
void ListBox::EnableDraw() {
  ListModel& list = *GetData().list;
  if (list.drawingDisabled > 0 && --list.drawingDisabled == 0) Redraw();
}

bool ListBox::IsDrawingDisabled() const { return GetData().list->drawingDisabled > 0; }

short ListBox::GetScrollPosition() const { return GetData().list->scrollPosition; }

void ListBox::SetScrollPosition(short position) { GetData().list->scrollPosition = std::max<short>(0, position); }

// The scroll position is the number of rows above the first visible one, and it moves only as far
// as needed. With a height of 90 and rows of 18, five rows fit: from position 0, row 8 gives
// position 3 and shows rows 4 to 8; row 2 then gives position 1 and becomes the top row.
void ListBox::EnsureVisible(short row) {
  ListModel& list = *GetData().list;
  RowOf(list, row);
  // The inner limit avoids a division by zero when the row height is 0; the outer one counts at
  // least one row as visible in a very low item.
  int visibleRows = std::max(1, GetRect().GetHeight() / std::max(1, list.itemHeight));
  if (row - 1 < list.scrollPosition)
    list.scrollPosition = static_cast<short>(row - 1);
  else if (row > list.scrollPosition + visibleRows)
    list.scrollPosition = static_cast<short>(row - visibleRows);
}

}  // namespace VX

// Answers false where the class methods would throw, and then leaves `data` untouched. The field
// is checked here because the model's vector is indexed directly.
bool VXListGetTabFieldData(const VX::ListBox& list, short field, VXTabFieldData* data) {
  if (field < 1 || field > list.GetTabFieldCount() || data == nullptr) return false;
  const VX::TabField& tab = list.GetData().list->fields[static_cast<size_t>(field - 1)];
  *data = VXTabFieldData{tab.begin, tab.end, tab.justification, tab.truncation, tab.separator, !tab.status};
  return true;
}

// The count is set first so that each field exists when its properties are written; a count below
// 1 throws there, before `data` is read. `data` must hold at least `count` records.
void VXListSetTabData(VX::ListBox& list, const VXTabFieldData* data, short count) {
  list.SetTabFieldCount(count);
  for (short i = 0; i < count; ++i) {
    const VXTabFieldData& d = data[i];
    list.SetTabFieldProperties(static_cast<short>(i + 1), d.begPos, d.endPos, d.justFlag, d.truncFlag, d.hasSeparator,
                               !d.disabled);
  }
}
