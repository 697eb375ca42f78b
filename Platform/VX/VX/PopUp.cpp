/*
 * Edits a pop-up's entries and selection, which live in the item's PopUpModel rather than in the
 * PopUp object. Entry numbers start at 1 and go through EntryOf, which checks the range and maps
 * them to the vector. Additions go through Insert; it and DeleteItem shift the selection so that
 * it stays on the same entry.
 */
#include <VX/PopUp.hpp>

#include <algorithm>
#include <string>

#include <QN/Exceptions.hpp>
#include <VX/ItemData.hpp>

namespace VX {

namespace {

PopUpEntry& EntryOf(PopUpModel& model, short item) {
  if (item < 1 || static_cast<size_t>(item) > model.entries.size()) {
    std::string message = "The pop-up has no entry " + std::to_string(item) + ".";
    QN_THROW(QN::IllegalArgumentException, message.c_str());
  }
  return model.entries[static_cast<size_t>(item - 1)];
}

short Insert(PopUpModel& model, short position, PopUpEntry entry) {
  // Positions below 1 insert at the front and ones past the end append, which is how BottomItem
  // works: with 3 entries it gives at = 3 and returns 4.
  size_t at = position < 1 ? 0 : std::min(static_cast<size_t>(position - 1), model.entries.size());
  model.entries.insert(model.entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  // A selected entry at or after the insertion point moves down by one. With entry 2 selected,
  // inserting at position 2 gives at = 1 and selects 3; position 3 gives at = 2 and leaves 2.
  if (model.selected > 0 && static_cast<size_t>(model.selected) > at) ++model.selected;
  return static_cast<short>(at + 1);
}

}  // namespace

short PopUp::GetItemCount() const { return static_cast<short>(GetData().popUp->entries.size()); }

short PopUp::InsertItem(short position) { return Insert(*GetData().popUp, position, PopUpEntry{}); }

short PopUp::AppendItem(const QN::UniString& text) {
  PopUpEntry entry;
  entry.text = text;
  return Insert(*GetData().popUp, BottomItem, std::move(entry));
}

short PopUp::InsertSeparator(short position) {
  PopUpEntry entry;
  entry.separator = true;
  entry.enabled = false;
  return Insert(*GetData().popUp, position, std::move(entry));
}

void PopUp::DeleteItem(short item) {
  PopUpModel& model = *GetData().popUp;
  // Called only for its range check, which must come before erase.
  EntryOf(model, item);
  model.entries.erase(model.entries.begin() + (item - 1));
  // Deleting entry 2 turns a selection of 3 into 2, and a selection of 2 into 0 (none).
  if (model.selected == item)
    model.selected = 0;
  else if (model.selected > item)
    --model.selected;
}

void PopUp::DeleteAllItems() {
  PopUpModel& model = *GetData().popUp;
  model.entries.clear();
  model.selected = 0;
}

QN::UniString PopUp::GetItemText(short item) const { return EntryOf(*GetData().popUp, item).text; }

void PopUp::SetItemText(short item, const QN::UniString& text) { EntryOf(*GetData().popUp, item).text = text; }

int64_t PopUp::GetItemValue(short item) const { return EntryOf(*GetData().popUp, item).value; }

void PopUp::SetItemValue(short item, int64_t value) { EntryOf(*GetData().popUp, item).value = value; }

bool PopUp::IsItemSeparator(short item) const { return EntryOf(*GetData().popUp, item).separator; }

bool PopUp::GetItemStatus(short item) const { return EntryOf(*GetData().popUp, item).enabled; }

void PopUp::SetItemStatus(short item, bool enabled) { EntryOf(*GetData().popUp, item).enabled = enabled; }

short PopUp::GetItemFontStyle(short item) const { return EntryOf(*GetData().popUp, item).fontStyle; }

void PopUp::SetItemFontStyle(short item, short style) { EntryOf(*GetData().popUp, item).fontStyle = style; }

Icon PopUp::GetItemIcon(short item) const { return EntryOf(*GetData().popUp, item).icon; }

void PopUp::SetItemIcon(short item, const Icon& icon) {
  EntryOf(*GetData().popUp, item).icon = ResolveActiveModule(icon);
}

short PopUp::GetSelectedItem() const { return GetData().popUp->selected; }

void PopUp::SelectItem(short item) {
  PopUpModel& model = *GetData().popUp;
  // Checked before the assignment, so a bad number throws and keeps the old selection.
  if (item != 0) EntryOf(model, item);
  model.selected = item;
}

void PopUp::DisableDraw() { ++GetData().popUp->drawingDisabled; }

void PopUp::EnableDraw() {
  PopUpModel& model = *GetData().popUp;
  // Calls nest: after two DisableDraw calls only the second EnableDraw redraws, and an unmatched
  // one does nothing.
  if (model.drawingDisabled > 0 && --model.drawingDisabled == 0) Redraw();
}

}  // namespace VX
