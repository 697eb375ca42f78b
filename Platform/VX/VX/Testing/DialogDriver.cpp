/*
 * Plays the user's part in tests: it reads a panel's items and carries out clicks, typing, choices
 * and drags by changing the item's data and then telling the observers of its views. Item readers
 * go through Look, which throws when the panel is gone. Actions on an item go through Reach, which
 * reports a failure when a user could not do the same. A handler may destroy the panel, so Type,
 * ClickRow, DoubleClickRow and DropFiles ask the alive token again before they go on.
 */
#include <VX/Testing/DialogDriver.hpp>

#include <algorithm>
#include <chrono>
#include <string>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Values.hpp>
#include <VX/BarControlObserver.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/CheckItemObserver.hpp>
#include <VX/DateTimeObserver.hpp>
#include <VX/EventLoop.hpp>
#include <VX/Focus.hpp>
#include <VX/Item.hpp>
#include <VX/ListBoxObserver.hpp>
#include <VX/ListViewObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/ModelessBase.hpp>
#include <VX/Mouse.hpp>
#include <VX/Panel.hpp>
#include <VX/PanelAccess.hpp>
#include <VX/PopUpObserver.hpp>
#include <VX/PosIntEditObserver.hpp>
#include <VX/RadioGroup.hpp>
#include <VX/RadioItemObserver.hpp>
#include <VX/SplitterObserver.hpp>
#include <VX/StaticTextObserver.hpp>
#include <VX/TabPage.hpp>
#include <VX/Testing/Driver.hpp>
#include <VX/TextEditObserver.hpp>
#include <VX/UserControlObserver.hpp>
#include <VX/UserItemObserver.hpp>

namespace VX::Testing {

namespace {

// The user control type of a control with two states (1 and 2) that a click switches.
constexpr short kTwoStateControl = 258;

// Sends an event to the observers of type `Observer` of every view of `item`.
template <typename Observer, typename Notify>
void Tell(ItemData& item, Notify notify) {
  // One item's data can have several views, each with its own observers. The view is handed to
  // `notify` as well, because events are built for the view they are sent from.
  Item::ForEachView(item, [&notify](Item& view) {
    view.NotifyObservers<Observer>([&notify, &view](Observer& observer) { notify(observer, view); });
  });
}

// The window a panel lies in: the panel itself, or for a tab page the window of its tab control's panel.
Panel* WindowOf(Panel* panel) {
  // A tab page without a parent, such as one whose tab control is gone, is returned itself, and
  // null gives null.
  while (panel != nullptr && panel->GetKind() == PanelKind::TabPage && panel->GetParentPanel() != nullptr) {
    panel = panel->GetParentPanel();
  }
  return panel;
}

// Searches depth first: the pages nested in a page come before that page's next sibling. When an
// id occurs twice, the first one met in item order wins.
TabPage* FindPage(Panel& panel, ResourceId pageId) {
  for (short i = 1; i <= panel.GetItemCount(); ++i) {
    for (TabPage* page : panel.GetItemData(i).pages) {
      if (page->GetResourceId() == pageId) return page;
      if (TabPage* nested = FindPage(*page, pageId)) return nested;
    }
  }
  return nullptr;
}

}  // namespace

// The driver does not own the panel. The token expires with the panel, so it has to be asked
// before `panel_` is used.
DialogDriver::DialogDriver(Panel& panel) : panel_(&panel), alive_(PanelAccess::GetAliveToken(panel)) {}

ResourceId DialogDriver::GetId() const { return panel_->GetResourceId(); }

// Works without a live panel, so Failure can still name its subject after the panel is destroyed,
// as Page needs.
std::string DialogDriver::Name() const {
  if (alive_.expired()) return "a destroyed dialog";
  return "dialog " + std::to_string(panel_->GetResourceId()) + " \"" + panel_->GetTitle().ToUtf8() + "\"";
}

void DialogDriver::Failure(const std::string& problem) const { Fail(Name() + ": " + problem); }

// Hidden and disabled items can be read too, as only the panel's life is checked here. The item
// number goes to GetItemData as it is.
const ItemData& DialogDriver::Look(short item) const {
  if (alive_.expired()) QN_THROW(QN::NullReferenceException, "Null reference.");
  return panel_->GetItemData(item);
}

// `action` completes the sentence "cannot ...", so callers pass a verb phrase such as "resize".
// The life check has to come first, since the later checks use the panel.
bool DialogDriver::ReachPanel(const char* action) {
  if (alive_.expired()) {
    Fail(std::string("cannot ") + action + ": the dialog is gone");
    return false;
  }
  if (!panel_->IsVisible()) {
    Failure(std::string("cannot ") + action + ": the dialog is not shown");
    return false;
  }
  ModalDialog* innermost = ModalDialog::GetInnermost();
  // While a modal dialog runs, only panels in the innermost one can be acted on. A tab page inside
  // it passes, because WindowOf climbs from the page to the dialog.
  if (innermost != nullptr && WindowOf(panel_) != innermost) {
    Failure(std::string("cannot ") + action + ": dialog " + std::to_string(innermost->GetResourceId()) + " covers it");
    return false;
  }
  return true;
}

// Checks from the outside in: the panel, the item number (from 1), then shown and enabled. The
// first obstacle is reported and null returned, so callers just return on null without a message
// of their own.
ItemData* DialogDriver::Reach(short item, const char* action) {
  if (!ReachPanel(action)) return nullptr;
  if (item < 1 || item > panel_->GetItemCount()) {
    Failure(std::string("cannot ") + action + ": there is no item " + std::to_string(item));
    return nullptr;
  }
  ItemData& data = panel_->GetItemData(item);
  if (!data.IsShown()) {
    Failure(std::string("cannot ") + action + ": item " + std::to_string(item) + " is hidden");
    return nullptr;
  }
  if (!data.enabled) {
    Failure(std::string("cannot ") + action + ": item " + std::to_string(item) + " is disabled");
    return nullptr;
  }
  return &data;
}

QN::UniString DialogDriver::Title() const { return alive_.expired() ? QN::UniString() : panel_->GetTitle(); }

QN::UniString DialogDriver::Text(short item) const { return Look(item).text; }

bool DialogDriver::IsEnabled(short item) const { return Look(item).enabled; }

bool DialogDriver::IsVisible(short item) const { return Look(item).IsShown(); }

Icon DialogDriver::IconOf(short item) const { return Look(item).icon; }

Rect DialogDriver::RectOf(short item) const { return Look(item).rect; }

int64_t DialogDriver::Value(short item) const { return Look(item).value; }

bool DialogDriver::IsChecked(short item) const { return Look(item).value != 0; }

// Gives 0 when the focus lies in another panel, a tab page of this one included, since each page
// is a panel with its own item numbers.
short DialogDriver::Focus() const {
  Panel* panel = nullptr;
  short index = VXGetFocus(&panel);
  return panel == panel_ ? index : 0;
}

// Observers are asked first, and the first text that is not empty ends the asking. The item's own
// tool tip serves when nobody answers. The cast is there because Tell takes a changeable item.
QN::UniString DialogDriver::ToolTip(short item) {
  ItemData& data = const_cast<ItemData&>(Look(item));
  QN::UniString toolTip;
  Tell<ItemObserver>(data, [&toolTip](ItemObserver& o, Item& view) {
    if (toolTip.IsEmpty()) o.ItemToolTipRequested(ItemHelpEvent(view), &toolTip);
  });
  return toolTip.IsEmpty() ? data.toolTip : toolTip;
}

std::vector<DialogDriver::PopUpEntryView> DialogDriver::PopUpItems(short item) const {
  std::vector<PopUpEntryView> entries;
  const ItemData& data = Look(item);
  // An item that is no pop-up gives an empty list and reports nothing; SelectedPopUpItem gives 0
  // in the same case.
  if (!data.popUp) return entries;
  for (const PopUpEntry& entry : data.popUp->entries) {
    entries.push_back(PopUpEntryView{entry.text, entry.value, entry.enabled, entry.separator, entry.fontStyle});
  }
  return entries;
}

short DialogDriver::SelectedPopUpItem(short item) const {
  const ItemData& data = Look(item);
  return data.popUp ? data.popUp->selected : 0;
}

std::vector<UserControlModel::Entry> DialogDriver::MenuItems(short item) const {
  const ItemData& data = Look(item);
  return data.controlModel != nullptr ? data.controlModel->GetEntries() : std::vector<UserControlModel::Entry>{};
}

std::vector<DialogDriver::RowView> DialogDriver::Rows(short item) const {
  std::vector<RowView> rows;
  const ItemData& data = Look(item);
  if (!data.list) return rows;
  for (const ListRow& row : data.list->rows) {
    RowView view{row.value, {}, {}, row.selected, row.fontStyle};
    // Every row is filled up to the larger of the list's field count and its own cell count, so a
    // test can index any field. A row with one cell in a list of three fields gives three texts,
    // the last two empty.
    size_t fields = std::max(data.list->fields.size(), row.cells.size());
    for (size_t i = 0; i < fields; ++i) {
      view.texts.push_back(i < row.cells.size() ? row.cells[i].text : QN::UniString());
      view.icons.push_back(i < row.cells.size() ? row.cells[i].icon : Icon());
    }
    rows.push_back(std::move(view));
  }
  return rows;
}

// Gives 0 for an item without a list. With several rows selected it gives the one FirstSelected
// picks.
short DialogDriver::SelectedRow(short item) const {
  const ItemData& data = Look(item);
  return data.list ? data.list->FirstSelected() : 0;
}

std::vector<QN::UniString> DialogDriver::HeaderTexts(short item) const {
  std::vector<QN::UniString> texts;
  const ItemData& data = Look(item);
  if (data.list && data.list->hasHeader) {
    for (const HeaderItem& header : data.list->header) texts.push_back(header.text);
  }
  return texts;
}

std::vector<short> DialogDriver::HeaderArrows(short item) const {
  std::vector<short> arrows;
  const ItemData& data = Look(item);
  if (data.list && data.list->hasHeader) {
    for (const HeaderItem& header : data.list->header) arrows.push_back(header.arrow);
  }
  return arrows;
}

// Replaces the whole text in one step with one change event. Unlike Type, it does not ask
// observers about single characters.
void DialogDriver::SetText(short item, const QN::UniString& text) {
  ItemData* data = Reach(item, "edit");
  if (data == nullptr) return;
  // Number edits come first because they have their own observer and limits. The text must read as
  // a number within minimum and maximum, or nothing changes: with a range of 1 to 10, "12" is
  // reported as a failure.
  if (data->GetKind() == ItemKind::PosIntEdit) {
    int64_t value = 0;
    if (!QN::strtovalue(text, value) || value < data->minimum || value > data->maximum) {
      Failure("item " + std::to_string(item) + " takes no \"" + text.ToUtf8() + "\"");
      return;
    }
    data->SetNumber(value);
    Tell<PosIntEditObserver>(
        *data, [](PosIntEditObserver& o, Item& view) { o.PosIntEditChanged(PosIntEditChangeEvent(view)); });
    return;
  }
  if (!data->IsEditKind()) {
    Failure("item " + std::to_string(item) + " is not an edit");
    return;
  }
  data->text = text;
  Tell<TextEditObserver>(*data, [](TextEditObserver& o, Item& view) { o.TextEditChanged(TextEditChangeEvent(view)); });
}

void DialogDriver::Type(short item, const QN::UniString& text) {
  ItemData* data = Reach(item, "type");
  if (data == nullptr) return;
  if (!data->IsEditKind() || data->GetKind() == ItemKind::PosIntEdit) {
    Failure("item " + std::to_string(item) + " is not a text edit");
    return;
  }
  // This local copy can still be asked when a handler destroys the driver along with the panel.
  std::weak_ptr<bool> alive = alive_;
  // Goes through UTF-16 units, so a character outside the basic plane arrives as two. Each unit is
  // first offered to the observers, and after one denies it the others are not asked. A denied
  // unit is skipped and typing goes on with the next; an accepted one is added at the end of the
  // text and reported.
  for (char16_t c : text.GetContent()) {
    bool deny = false;
    Tell<TextEditObserver>(*data, [c, &deny](TextEditObserver& o, Item& view) {
      if (!deny) o.ItemCharEntered(ItemCharEnterEvent(view, c), &deny);
    });
    // `data` belongs to the panel, so it must not be touched once a handler has destroyed the
    // panel.
    if (alive.expired()) return;
    if (deny) continue;
    data->text += c;
    Tell<TextEditObserver>(*data,
                           [](TextEditObserver& o, Item& view) { o.TextEditChanged(TextEditChangeEvent(view)); });
    if (alive.expired()) return;
  }
}

// Branches that end in `return` have done the click; those that `break` fall to the failure at the
// end. Check boxes, radio buttons and user items are passed to the method for their kind, which
// runs its own Reach.
void DialogDriver::Click(short item) {
  ItemData* data = Reach(item, "click");
  if (data == nullptr) return;
  switch (data->GetKind()) {
    case ItemKind::Button:
    case ItemKind::IconButton:
      Tell<ButtonItemObserver>(*data,
                               [](ButtonItemObserver& o, Item& view) { o.ButtonClicked(ButtonClickEvent(view)); });
      return;
    case ItemKind::CheckBox:
    case ItemKind::PushCheck:
      Check(item, data->value == 0);
      return;
    case ItemKind::RadioButton:
      SelectRadio(item);
      return;
    case ItemKind::LeftText:
    case ItemKind::CenterText:
    case ItemKind::RightText:
      Tell<StaticTextObserver>(
          *data, [](StaticTextObserver& o, Item& view) { o.StaticTextClicked(StaticTextClickEvent(view)); });
      return;
    case ItemKind::UserControl:
      // A control with a menu model is not switched by a click, whatever its type; ChooseMenuItem
      // works those.
      if (data->controlType != kTwoStateControl || data->controlModel != nullptr) break;
      // Value 1 becomes 2, and any other value becomes 1.
      SetValue(item, data->value == 1 ? 2 : 1);
      return;
    case ItemKind::UserItem:
      // Clicks the middle of the item: one of 100 by 20 is clicked at (50, 10).
      ClickAt(item, data->rect.GetWidth() / 2, data->rect.GetHeight() / 2);
      return;
    default:
      break;
  }
  Failure("item " + std::to_string(item) + " (" + std::string(ItemKindName(data->GetKind())) + ") cannot be clicked");
}

void DialogDriver::Check(short item, bool checked) {
  ItemData* data = Reach(item, "check");
  if (data == nullptr) return;
  if (!data->IsCheckKind()) {
    Failure("item " + std::to_string(item) + " is not a check box");
    return;
  }
  // Asking for the state the item already has changes nothing and sends no event.
  if ((data->value != 0) == checked) return;
  data->value = checked ? 1 : 0;
  Tell<CheckItemObserver>(*data,
                          [](CheckItemObserver& o, Item& view) { o.CheckItemChanged(CheckItemChangeEvent(view)); });
}

void DialogDriver::SelectRadio(short item) {
  ItemData* data = Reach(item, "select");
  if (data == nullptr) return;
  if (data->GetKind() != ItemKind::RadioButton) {
    Failure("item " + std::to_string(item) + " is not a radio button");
    return;
  }
  // Clicking a radio button that is already selected is no change, so observers hear nothing.
  if (data->value != 0) return;
  // The `VX::` is needed: without it the name would find this class's own SelectRadio, which takes
  // an item number. Observers are then told for the newly selected button only, not for the one
  // that lost the selection.
  VX::SelectRadio(*data);
  Tell<RadioItemObserver>(*data,
                          [](RadioItemObserver& o, Item& view) { o.RadioItemChanged(RadioItemChangeEvent(view)); });
}

void DialogDriver::SelectPopUpItem(short item, short entry) {
  ItemData* data = Reach(item, "choose from");
  if (data == nullptr) return;
  if (!data->popUp) {
    Failure("item " + std::to_string(item) + " is not a pop-up");
    return;
  }
  PopUpModel& model = *data->popUp;
  if (entry < 1 || static_cast<size_t>(entry) > model.entries.size()) {
    Failure("pop-up " + std::to_string(item) + " has no entry " + std::to_string(entry));
    return;
  }
  const PopUpEntry& chosen = model.entries[static_cast<size_t>(entry - 1)];
  if (chosen.separator || !chosen.enabled) {
    Failure("entry " + std::to_string(entry) + " \"" + chosen.text.ToUtf8() + "\" of pop-up " + std::to_string(item) +
            " cannot be chosen");
    return;
  }
  // Read before the change because the event carries it. Choosing the entry that is already
  // selected still sends the event, with the previous entry equal to the new one.
  short previous = model.selected;
  model.selected = entry;
  Tell<PopUpObserver>(*data,
                      [previous](PopUpObserver& o, Item& view) { o.PopUpChanged(PopUpChangeEvent(view, previous)); });
}

// Takes the first entry with exactly this text, passing over separators. A disabled match is not
// passed over: it goes on to the numbered overload, which reports that it cannot be chosen. An
// item that is no pop-up has no entries here and ends in the failure below.
void DialogDriver::SelectPopUpItem(short item, const QN::UniString& text) {
  std::vector<PopUpEntryView> entries = PopUpItems(item);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].separator && entries[i].text == text) {
      SelectPopUpItem(item, static_cast<short>(i + 1));
      return;
    }
  }
  Failure("pop-up " + std::to_string(item) + " has no entry \"" + text.ToUtf8() + "\"");
}

void DialogDriver::ChooseMenuItem(short item, short entry) {
  ItemData* data = Reach(item, "open the menu of");
  if (data == nullptr) return;
  if (data->controlModel == nullptr) {
    Failure("item " + std::to_string(item) + " shows no menu");
    return;
  }
  // The entries are taken from the model at the moment of the choice, so the number is checked
  // against what the menu holds now.
  std::vector<UserControlModel::Entry> entries = data->controlModel->GetEntries();
  if (entry < 1 || static_cast<size_t>(entry) > entries.size()) {
    Failure("the menu of item " + std::to_string(item) + " has no entry " + std::to_string(entry));
    return;
  }
  const UserControlModel::Entry& chosen = entries[static_cast<size_t>(entry - 1)];
  if (chosen.separator || !chosen.enabled) {
    Failure("menu entry " + std::to_string(entry) + " \"" + chosen.text.ToUtf8() + "\" cannot be chosen");
    return;
  }
  // The model turns the entry number into a value, which need not equal the number. That value is
  // both stored and sent to the observers.
  int64_t value = data->controlModel->ValueForChoice(entry);
  data->value = value;
  Tell<UserControlObserver>(*data, [value](UserControlObserver& o, Item& view) {
    o.UserControlChanged(UserControlChangeEvent(view, value));
  });
}

// User, bar, date and time controls send their event even when the value stays the same.
void DialogDriver::SetValue(short item, int64_t value) {
  ItemData* data = Reach(item, "set");
  if (data == nullptr) return;
  switch (data->GetKind()) {
    case ItemKind::UserControl:
      data->value = value;
      Tell<UserControlObserver>(*data, [value](UserControlObserver& o, Item& view) {
        o.UserControlChanged(UserControlChangeEvent(view, value));
      });
      return;
    case ItemKind::BarControl:
      // Values outside the range are pulled to its nearest end: 150 in a bar of 0 to 100 becomes
      // 100. The inner max keeps the upper bound from falling below the lower one, which
      // std::clamp does not allow; with minimum 5 and maximum 0 the result is 5.
      data->value = std::clamp(value, data->minimum, std::max(data->minimum, data->maximum));
      Tell<BarControlObserver>(
          *data, [](BarControlObserver& o, Item& view) { o.BarControlChanged(BarControlChangeEvent(view)); });
      return;
    case ItemKind::DateControl:
    case ItemKind::TimeControl:
      data->value = value;
      Tell<DateTimeObserver>(*data,
                             [](DateTimeObserver& o, Item& view) { o.DateTimeChanged(DateTimeChangeEvent(view)); });
      return;
    case ItemKind::PosIntEdit:
      // Goes through SetText as text, so a number out of range is reported as a failure there, not
      // clamped as for a bar.
      SetText(item, QN::valuetostr(value));
      return;
    default:
      Failure("item " + std::to_string(item) + " (" + std::string(ItemKindName(data->GetKind())) +
              ") has no value to set");
  }
}

// Row 0 clears the selection; rows count from 1. The result is one selected row at most, even in a
// list that allows several.
void DialogDriver::SelectRow(short item, short row) {
  ItemData* data = Reach(item, "select in");
  if (data == nullptr) return;
  if (!data->list) {
    Failure("item " + std::to_string(item) + " is not a list");
    return;
  }
  ListModel& list = *data->list;
  if (row < 0 || static_cast<size_t>(row) > list.rows.size()) {
    Failure("list " + std::to_string(item) + " has no row " + std::to_string(row));
    return;
  }
  // Worked out before the selection is cleared, since it compares the old state with the new. With
  // rows 2 and 3 selected, selecting row 2 is a change, because row 3 loses its selection; with
  // only row 2 selected it is not, and no event follows.
  bool changed = row == 0 ? list.SelectedCount() > 0
                          : !(list.SelectedCount() == 1 && list.rows[static_cast<size_t>(row - 1)].selected);
  list.DeselectAll();
  if (row > 0) list.rows[static_cast<size_t>(row - 1)].selected = true;
  if (!changed) return;
  if (data->IsListBoxKind()) {
    Tell<ListBoxObserver>(
        *data, [row](ListBoxObserver& o, Item& view) { o.ListBoxSelectionChanged(ListBoxSelectionEvent(view, row)); });
  } else {
    Tell<ListViewObserver>(*data, [row](ListViewObserver& o, Item& view) {
      o.ListViewSelectionChanged(ListViewSelectionEvent(view, row));
    });
  }
}

// As with a real click, the selection event comes before the click event. `x` is the horizontal
// offset handed to observers; the vertical one is fixed at 1.
void DialogDriver::ClickRow(short item, short row, int x) {
  std::weak_ptr<bool> alive = alive_;
  SelectRow(item, row);
  if (alive.expired()) return;
  // Reached afresh, because a selection handler may have hidden or disabled the item, or closed
  // the panel.
  ItemData* data = Reach(item, "click in");
  if (data == nullptr || !data->list) return;
  Point offset{x, 1};
  if (data->IsListBoxKind()) {
    Tell<ListBoxObserver>(*data, [row, offset](ListBoxObserver& o, Item& view) {
      o.ListBoxClicked(ListBoxClickEvent(view, row, offset));
    });
  } else {
    Tell<ListViewObserver>(*data, [row, offset](ListViewObserver& o, Item& view) {
      o.ListViewClicked(ListViewClickEvent(view, row, offset));
    });
  }
}

// Observers get the whole sequence: selection if it changed, then click, then double-click. The
// item is reached again before the last step, since the earlier handlers may have changed it.
void DialogDriver::DoubleClickRow(short item, short row, int x) {
  std::weak_ptr<bool> alive = alive_;
  ClickRow(item, row, x);
  if (alive.expired()) return;
  ItemData* data = Reach(item, "double-click in");
  if (data == nullptr || !data->list) return;
  Point offset{x, 1};
  if (data->IsListBoxKind()) {
    Tell<ListBoxObserver>(*data, [row, offset](ListBoxObserver& o, Item& view) {
      o.ListBoxDoubleClicked(ListBoxDoubleClickEvent(view, row, offset));
    });
  } else {
    Tell<ListViewObserver>(*data, [row, offset](ListViewObserver& o, Item& view) {
      o.ListViewDoubleClicked(ListViewDoubleClickEvent(view, row, offset));
    });
  }
}

void DialogDriver::ClickHeader(short item, short headerItem) {
  ItemData* data = Reach(item, "click the header of");
  if (data == nullptr) return;
  // Headers are worked for list boxes only, so a list view is reported as having none. The kind
  // test also comes before the list is used.
  if (!data->IsListBoxKind() || !data->list->hasHeader) {
    Failure("item " + std::to_string(item) + " has no header");
    return;
  }
  if (headerItem < 1 || static_cast<size_t>(headerItem) > data->list->header.size()) {
    Failure("the header of list " + std::to_string(item) + " has no item " + std::to_string(headerItem));
    return;
  }
  // Only reports the click; sorting rows or turning an arrow is up to the observers.
  Tell<ListBoxObserver>(*data, [headerItem](ListBoxObserver& o, Item& view) {
    o.ListBoxHeaderItemClicked(ListBoxHeaderItemClickEvent(view, headerItem));
  });
}

void DialogDriver::ResizeHeaderItem(short item, short headerItem, short width) {
  ItemData* data = Reach(item, "resize the header of");
  if (data == nullptr) return;
  if (!data->IsListBoxKind() || !data->list->hasHeader || headerItem < 1 ||
      static_cast<size_t>(headerItem) > data->list->header.size()) {
    Failure("list " + std::to_string(item) + " has no header item " + std::to_string(headerItem));
    return;
  }
  ListModel& list = *data->list;
  if (!list.header[static_cast<size_t>(headerItem - 1)].sizeable) {
    Failure("header item " + std::to_string(headerItem) + " of list " + std::to_string(item) + " is not sizeable");
    return;
  }
  // An observer can answer with another width than the one dragged to. 0 leaves the dragged width,
  // and among several other answers the last one counts.
  short kept = 0;
  Tell<ListBoxObserver>(*data, [headerItem, width, &kept](ListBoxObserver& o, Item& view) {
    short answer = o.ListBoxHeaderItemResized(ListBoxHeaderItemResizeEvent(view, headerItem, width));
    if (answer != 0) kept = answer;
  });
  // A header can have more items than the list has fields; an item without a field has nothing to
  // move.
  if (static_cast<size_t>(headerItem) > list.fields.size()) return;
  // As dragging a header divider does: the field's right edge moves, and the fields after it move along.
  const auto index = static_cast<size_t>(headerItem - 1);
  TabField& field = list.fields[index];
  // The change of the right edge, taken before that edge moves. A field from 10 to 60 set to width
  // 80 gives 10 + 80 - 60 = 30, so it ends at 90, and a next field from 60 to 100 moves to 90 to
  // 130.
  const auto shift = static_cast<short>(field.begin + (kept != 0 ? kept : width) - field.end);
  field.end = static_cast<short>(field.end + shift);
  for (size_t after = index + 1; after < list.fields.size(); ++after) {
    list.fields[after].begin = static_cast<short>(list.fields[after].begin + shift);
    list.fields[after].end = static_cast<short>(list.fields[after].end + shift);
  }
}

ItemData* DialogDriver::ReachUserItem(short item, const char* action) {
  ItemData* data = Reach(item, action);
  if (data == nullptr) return nullptr;
  if (data->GetKind() != ItemKind::UserItem) {
    Failure("item " + std::to_string(item) + " is not a user item");
    return nullptr;
  }
  return data;
}

void DialogDriver::ClickAt(short item, int x, int y) {
  ItemData* data = ReachUserItem(item, "click");
  if (data == nullptr) return;
  // The item is put under the mouse before the click is reported, as a real mouse has to arrive
  // first. Positions count from the item's own corner, as the middle that Click passes shows.
  SetItemUnderMouse(data);
  Point position{x, y};
  Tell<UserItemObserver>(*data, [position](UserItemObserver& o, Item& view) {
    o.UserItemClicked(UserItemClickEvent(view, position, /*leftButtonDown=*/true));
  });
}

void DialogDriver::MouseAt(short item, int x, int y, bool leftButtonDown) {
  ItemData* data = ReachUserItem(item, "move the mouse over");
  if (data == nullptr) return;
  SetItemUnderMouse(data);
  // The item under the mouse changes in any case, but move events go only to items that have them
  // turned on.
  if (!data->mouseMoveEvents) return;
  Point position{x, y};
  Tell<UserItemObserver>(*data, [position, leftButtonDown](UserItemObserver& o, Item& view) {
    o.UserItemMouseMoved(UserItemMouseMoveEvent(view, position, leftButtonDown));
  });
}

void DialogDriver::MouseAway() { SetItemUnderMouse(nullptr); }

void DialogDriver::DragSplitter(short item, int delta) {
  ItemData* data = Reach(item, "drag");
  if (data == nullptr) return;
  if (data->GetKind() != ItemKind::Splitter) {
    Failure("item " + std::to_string(item) + " is not a splitter");
    return;
  }
  // A bar wider than high moves up and down, so its top is what changes; otherwise its left edge
  // does. A square one counts as horizontal, as in Splitter::IsHorizontal.
  bool horizontal = data->rect.GetWidth() >= data->rect.GetHeight();
  // The new edge, not the distance: a top at 120 dragged by -20 reports 100. The splitter's
  // rectangle is not changed here; observers get the position and act on it.
  int position = (horizontal ? data->rect.GetTop() : data->rect.GetLeft()) + delta;
  Tell<SplitterObserver>(
      *data, [position](SplitterObserver& o, Item& view) { o.SplitterDragged(SplitterDragEvent(view, position)); });
}

void DialogDriver::PressHotkey(short key, short modifiers) {
  if (!ReachPanel("press a key in")) return;
  // 0 stands for no match, so a key that was not registered with exactly this call's modifiers is
  // reported and not pressed.
  short keyId = panel_->FindHotKey(key, modifiers);
  if (keyId == 0) {
    Failure("no hot key " + std::to_string(key) + " with modifiers " + std::to_string(modifiers) + " is registered");
    return;
  }
  PanelAccess::PressHotKey(*panel_, keyId);
}

void DialogDriver::Resize(int dx, int dy) {
  if (!ReachPanel("resize")) return;
  short grow = panel_->GetGrowType();
  // Bit 1 of the grow value allows a change of width and bit 2 one of height, so 3 allows both.
  // Both directions are checked before anything moves: with grow 1, a resize by (10, 5) fails as a
  // whole.
  if ((dx != 0 && (grow & 1) == 0) || (dy != 0 && (grow & 2) == 0)) {
    Failure("cannot resize by (" + std::to_string(dx) + ", " + std::to_string(dy) + "): its grow value is " +
            std::to_string(grow));
    return;
  }
  PanelAccess::ResizeByUser(*panel_, dx, dy);
}

// Plays a file drag through its three phases in order, with one event placed at the middle of the
// client area. The returned effect is that of the last phase that ran, or 0 when the panel cannot
// be reached.
short DialogDriver::DropFiles(const std::vector<QN::UniString>& paths) {
  if (!ReachPanel("drop on")) return 0;
  PanelDragEvent event(*panel_, kDragFileFormat, paths,
                       Point{panel_->GetClientWidth() / 2, panel_->GetClientHeight() / 2});
  std::weak_ptr<bool> alive = alive_;
  DragResult entered = PanelAccess::Drag(*panel_, PanelAccess::DragPhase::Entered, event);
  if (alive.expired()) return entered.effect;
  DragResult moved = PanelAccess::Drag(*panel_, PanelAccess::DragPhase::Moved, event);
  // An effect of 0 from the move refuses the files, so they are not dropped. The answer to Entered
  // does not stop the drag by itself.
  if (alive.expired() || moved.effect == 0) return moved.effect;
  return PanelAccess::Drag(*panel_, PanelAccess::DragPhase::Dropped, event).effect;
}

void DialogDriver::Close(short response) {
  if (!ReachPanel("close")) return;
  if (auto* modal = dynamic_cast<ModalDialog*>(panel_)) {
    // The kind of close request depends on the panel's class; one that is neither modal nor
    // modeless is reported as a failure.
    modal->PostCloseRequest(response);
  } else if (auto* modeless = dynamic_cast<ModelessBase*>(panel_)) {
    modeless->SendCloseRequest(response);
  } else {
    Failure("a tab page has no close box");
  }
}

void DialogDriver::Pump() {
  // Updates are delivered after the events, so those caused by the events just handled come in the
  // same call.
  EventLoop::Pump();
  EventLoop::DeliverUpdates();
}

void DialogDriver::Idle(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    Pump();
    EventLoop::SendIdle();
  }
}

// Runs the loop until `done` holds, under two limits: the whole wait may last `timeoutMs`, and the
// watchdog limit bounds a stretch in which Pump handles nothing. With 10000 ms and a watchdog of
// 2000 ms, a silent loop fails after about 2 seconds, while one that handles an event every second
// goes on to 10. A condition that already holds succeeds without pumping.
bool DialogDriver::PumpUntil(const std::function<bool()>& done, int64_t timeoutMs) {
  const int64_t deadline = QN::Clock::SteadyMillis() + timeoutMs;
  auto lastProgress = std::chrono::steady_clock::now();
  while (!done()) {
    if (EventLoop::Pump() > 0) lastProgress = std::chrono::steady_clock::now();
    EventLoop::DeliverUpdates();
    EventLoop::SendIdle();
    // Asked again before the limits, so a condition met in the last round counts as success even
    // past the deadline.
    if (done()) return true;
    if (QN::Clock::SteadyMillis() >= deadline) {
      Failure("the awaited condition did not come true within " + std::to_string(timeoutMs) + " ms");
      return false;
    }
    if (std::chrono::steady_clock::now() - lastProgress >= GetWatchdogLimit()) {
      Failure("no progress for " + std::to_string(GetWatchdogLimit().count()) + " ms while waiting");
      return false;
    }
    EventLoop::Rest();
  }
  return true;
}

// When the page is not found, the failure is reported and the caller gets a copy of this driver,
// still bound to the outer panel.
DialogDriver DialogDriver::Page(ResourceId pageId) {
  if (!alive_.expired()) {
    if (TabPage* page = FindPage(*panel_, pageId)) return DialogDriver(*page);
  }
  Failure("has no tab page " + std::to_string(pageId));
  return *this;
}

}  // namespace VX::Testing
