/*
 * Keeps a grid of cells in the same ListModel that list boxes use, with one row of the model for
 * each cell of the grid and the text and icon in that row's first ListCell. Positions count from 1
 * and are checked by the local CellOf, which throws for a missing one. Setters only write the
 * model; EnableDraw asks for the redraw.
 */
#include <VX/ListView.hpp>

#include <string>

#include <QN/Exceptions.hpp>
#include <VX/ItemData.hpp>
#include <VX/PanelAccess.hpp>

namespace VX {

namespace {

// Rows come from InsertRow without any ListCell, so the first access adds one. The callers that
// use cells[0] depend on this.
ListRow& CellOf(ListModel& list, short position) {
  if (position < 1 || static_cast<size_t>(position) > list.rows.size()) {
    std::string message = "The list view has no item " + std::to_string(position) + ".";
    QN_THROW(QN::IllegalArgumentException, message.c_str());
  }
  ListRow& row = list.rows[static_cast<size_t>(position - 1)];
  if (row.cells.empty()) row.cells.resize(1);
  return row;
}

}  // namespace

// Static because it runs while the constructor is still working out the index to give the Item
// base. The new number is the count plus one, so a panel with 4 items gets item 5.
short ListView::AddItemOver(Panel& panel, const Rect& rect, ItemKind kind) {
  ItemResource item;
  item.index = static_cast<short>(panel.GetItemCount() + 1);
  item.kind = kind;
  item.rect = rect;
  PanelAccess::AddItem(panel, item);
  return item.index;
}

short ListView::GetItemCount() const { return static_cast<short>(GetData().list->rows.size()); }

short ListView::InsertItem(short position) { return GetData().list->InsertRow(position); }

short ListView::AppendItem() { return InsertItem(static_cast<short>(GetItemCount() + 1)); }

// CellOf serves here only as the range check before the erase. Items after the deleted one move
// down by one number.
void ListView::DeleteItem(short position) {
  ListModel& list = *GetData().list;
  CellOf(list, position);
  list.rows.erase(list.rows.begin() + (position - 1));
}

void ListView::DeleteAllItems() { GetData().list->rows.clear(); }

QN::UniString ListView::GetItemText(short position) const { return CellOf(*GetData().list, position).cells[0].text; }

void ListView::SetItemText(short position, const QN::UniString& text) {
  CellOf(*GetData().list, position).cells[0].text = text;
}

Icon ListView::GetItemIcon(short position) const { return CellOf(*GetData().list, position).cells[0].icon; }

void ListView::SetItemIcon(short position, const Icon& icon) {
  CellOf(*GetData().list, position).cells[0].icon = ResolveActiveModule(icon);
}

int64_t ListView::GetItemValue(short position) const { return CellOf(*GetData().list, position).value; }

void ListView::SetItemValue(short position, int64_t value) { CellOf(*GetData().list, position).value = value; }

short ListView::GetSelectedItem(short from) const { return GetData().list->FirstSelected(from); }

// Checking the position before deselecting keeps the old selection when the number is bad.
void ListView::SelectItem(short position) {
  ListModel& list = *GetData().list;
  CellOf(list, position);
  if (!list.multipleSelection) list.DeselectAll();
  list.rows[static_cast<size_t>(position - 1)].selected = true;
}

void ListView::DeselectAllItems() { GetData().list->DeselectAll(); }

short ListView::GetItemWidth() const { return static_cast<short>(GetData().list->itemWidth); }

short ListView::GetItemHeight() const { return static_cast<short>(GetData().list->itemHeight); }

void ListView::SetItemSize(short width, short height) {
  ListModel& list = *GetData().list;
  list.itemWidth = width;
  list.itemHeight = height;
}

// The mode is kept in the item data's own value, not in the ListModel.
void ListView::SetViewMode(short mode) { GetData().value = mode; }

short ListView::GetViewMode() const { return static_cast<short>(GetData().value); }

void ListView::DisableDraw() { ++GetData().list->drawingDisabled; }

// Only the call that brings the nesting count from 1 to 0 redraws; a surplus call is ignored.
void ListView::EnableDraw() {
  ListModel& list = *GetData().list;
  if (list.drawingDisabled > 0 && --list.drawingDisabled == 0) Redraw();
}

}  // namespace VX
