#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QN/UniString.hpp>
#include <VX/Geometry.hpp>
#include <VX/Icon.hpp>
#include <VX/ItemData.hpp>
#include <VX/Resources.hpp>

namespace VX {
class Panel;
}

namespace VX::Testing {

// Acts on one open panel as a person would, sending the events the action causes, and reads what a person
// would see. Items are numbered as in the panel's layout. An action a person could not take (an item that is
// hidden or disabled, a dialog covered by a modal one, a choice that does not exist) fails the test with the
// panel's id and does nothing else.
//
// Thread rules: user-interface thread only.
class DialogDriver {
 public:
  explicit DialogDriver(Panel& panel);

  Panel& GetPanel() const { return *panel_; }
  ResourceId GetId() const;

  // What the user sees.
  QN::UniString Title() const;
  QN::UniString Text(short item) const;
  bool IsEnabled(short item) const;
  // Shown on the screen: the item and the panels it lies on.
  bool IsVisible(short item) const;
  Icon IconOf(short item) const;
  Rect RectOf(short item) const;
  // Check boxes, radio buttons, numeric edits, bars, dates, user controls.
  int64_t Value(short item) const;
  bool IsChecked(short item) const;
  // The item with the keyboard focus on this panel, 0 when none.
  short Focus() const;
  // The tooltip shown for an item: the observers' answer, else the item's own.
  QN::UniString ToolTip(short item);

  struct PopUpEntryView {
    QN::UniString text;
    int64_t value = 0;
    bool enabled = true;
    bool separator = false;
    short fontStyle = 0;
  };
  std::vector<PopUpEntryView> PopUpItems(short item) const;
  short SelectedPopUpItem(short item) const;
  // The entries of a user control's menu (the pop-up buttons of WB).
  std::vector<UserControlModel::Entry> MenuItems(short item) const;

  struct RowView {
    int64_t value = 0;
    std::vector<QN::UniString> texts;  // one per tab field
    std::vector<Icon> icons;
    bool selected = false;
    short fontStyle = 0;
  };
  // The rows of a list box or list view, top to bottom.
  std::vector<RowView> Rows(short item) const;
  // The first selected row, 0 when none.
  short SelectedRow(short item) const;
  // The texts and sort arrows of a list's header as shown: none while the list shows no header.
  std::vector<QN::UniString> HeaderTexts(short item) const;
  std::vector<short> HeaderArrows(short item) const;

  // What the user does.
  // Replaces an edit's text at once (one TextEditChanged, or PosIntEditChanged for a numeric edit).
  void SetText(short item, const QN::UniString& text);
  // Types into an edit character by character (ItemCharEntered, which may keep a character out, then
  // TextEditChanged for each character taken).
  void Type(short item, const QN::UniString& text);
  // Buttons, check items (toggled), radio buttons (selected), static texts, user items (at their centre) and
  // two-state user controls (switched).
  void Click(short item);
  void Check(short item, bool checked = true);
  void SelectRadio(short item);
  // Picks a pop-up entry, also the one already selected (PopUpChanged).
  void SelectPopUpItem(short item, short entry);
  // Picks the entry whose text is `text`.
  void SelectPopUpItem(short item, const QN::UniString& text);
  // Picks entry `entry` (1-based) of a user control's menu (UserControlChanged with the control's new value).
  void ChooseMenuItem(short item, short entry);
  // Sets a user control, bar, date or time control (its change event).
  void SetValue(short item, int64_t value);
  // Selects a row of a list box or list view (row 0: none) and tells the observers when the selection changed.
  void SelectRow(short item, short row);
  // Clicks a row at `x` within it: selection as SelectRow, then the click event.
  void ClickRow(short item, short row, int x = 1);
  void DoubleClickRow(short item, short row, int x = 1);
  void ClickHeader(short item, short headerItem);
  // Drags the border after header item `headerItem` so that the item is `width` wide; the fields after it
  // move along, keeping their widths.
  void ResizeHeaderItem(short item, short headerItem, short width);
  // Clicks a user item at (x, y) within it (UserItemClicked); the mouse then rests on the item.
  void ClickAt(short item, int x, int y);
  // Moves the mouse over a user item at (x, y) within it; the item's observers hear of it (UserItemMouseMoved)
  // when the item switched mouse-move events on.
  void MouseAt(short item, int x, int y, bool leftButtonDown = false);
  // Moves the mouse off every item (VX::GetItemUnderMouse then answers null).
  void MouseAway();
  // Drags a splitter by `delta` (SplitterDragged with its new position).
  void DragSplitter(short item, int delta);
  // Presses a key registered with RegisterHotKey; fails when none is.
  void PressHotkey(short key, short modifiers = 0);
  // Resizes the panel by (dx, dy): PanelResizeEntered, PanelResized, PanelResizeExited.
  void Resize(int dx, int dy);
  // Drags files onto the panel and drops them; returns the drop's effect.
  short DropFiles(const std::vector<QN::UniString>& paths);
  // The close box or Escape (response 2), or any other response: a close request.
  void Close(short response = 2);

  // Letting time pass.
  // Runs what was posted to the user-interface thread (tasks, timers, modeless close requests) and draws the
  // user items that asked for it.
  void Pump();
  // One round of idle events to the open panels that enabled them (and a pump).
  void Idle(int rounds = 1);
  // Pumps and idles until `done` is true (returns true), `timeoutMs` of clock time passed or the watchdog's
  // limit of real time passed without progress (returns false and fails the test).
  bool PumpUntil(const std::function<bool()>& done, int64_t timeoutMs = 10000);

  // A driver for the tab page with layout `pageId` on this panel's tab controls (searched through nested
  // pages). Fails the test when there is none and returns a driver for this panel.
  DialogDriver Page(ResourceId pageId);

 private:
  // Whether a person could act on the panel now; fails the test when not.
  bool ReachPanel(const char* action);
  // The item, when a person could act on it now; fails the test and gives null when not.
  ItemData* Reach(short item, const char* action);
  // The same for a user item; fails the test for an item of another kind.
  ItemData* ReachUserItem(short item, const char* action);
  const ItemData& Look(short item) const;
  void Failure(const std::string& problem) const;
  std::string Name() const;

  Panel* panel_;
  std::weak_ptr<bool> alive_;
};

}  // namespace VX::Testing
