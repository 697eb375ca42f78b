#pragma once

#include <cstdint>
#include <vector>

#include <QN/UniString.hpp>
#include <VX/Geometry.hpp>

// The event records that panel and item observers receive. Each names its source: the panel, or the item
// view (VX::Button, VX::PopUp, ...) the observer attached to, so a dialog compares it with its own members.

namespace VX {

class Panel;
class Item;

class PanelEvent {
 public:
  explicit PanelEvent(Panel& source) : source_(source) {}
  Panel* GetSource() const { return &source_; }

 private:
  Panel& source_;
};

using PanelOpenEvent = PanelEvent;
using PanelCloseEvent = PanelEvent;
using PanelIdleEvent = PanelEvent;

// A request to close the panel with a response: 1 accept (OK), 2 cancel, other values as the caller chose.
class PanelCloseRequestEvent : public PanelEvent {
 public:
  PanelCloseRequestEvent(Panel& source, short response) : PanelEvent(source), response_(response) {}
  short GetResponse() const { return response_; }
  bool IsAccepted() const { return response_ == 1; }
  bool IsCancelled() const { return response_ == 2; }

 private:
  short response_;
};

// A size change of the panel by (dx, dy); PanelResizeEntered and PanelResizeExited carry (0, 0).
class PanelResizeEvent : public PanelEvent {
 public:
  PanelResizeEvent(Panel& source, int dx, int dy) : PanelEvent(source), dx_(dx), dy_(dy) {}
  int GetHorizontalChange() const { return dx_; }
  int GetVerticalChange() const { return dy_; }

 private:
  int dx_;
  int dy_;
};

class PanelHotKeyEvent : public PanelEvent {
 public:
  PanelHotKeyEvent(Panel& source, short keyId) : PanelEvent(source), keyId_(keyId) {}
  // The id RegisterHotKey returned.
  short GetKeyId() const { return keyId_; }

 private:
  short keyId_;
};

// Four-character code of dragged files ("FILE", first character in the most significant byte).
inline constexpr uint32_t kDragFileFormat = 0x46494C45;

// A drag over the panel. Handlers set the effect (0 refused; 7 copy, move or link) and mark the event
// handled through the result they are given.
class PanelDragEvent : public PanelEvent {
 public:
  PanelDragEvent(Panel& source, uint32_t format, std::vector<QN::UniString> paths, Point position)
      : PanelEvent(source), format_(format), paths_(std::move(paths)), position_(position) {}
  uint32_t GetFormat() const { return format_; }
  bool HasFormat(uint32_t format) const { return format_ == format; }
  // The dragged files' paths, for the "FILE" format.
  const std::vector<QN::UniString>& GetPaths() const { return paths_; }
  Point GetPosition() const { return position_; }

 private:
  uint32_t format_;
  std::vector<QN::UniString> paths_;
  Point position_;
};

struct DragResult {
  short effect = 0;
  bool handled = false;
};

class ItemEvent {
 public:
  explicit ItemEvent(Item& source) : source_(source) {}
  Item* GetSource() const { return &source_; }

 private:
  Item& source_;
};

using ButtonClickEvent = ItemEvent;
using StaticTextClickEvent = ItemEvent;
using TextEditChangeEvent = ItemEvent;
using PosIntEditChangeEvent = ItemEvent;
using CheckItemChangeEvent = ItemEvent;
using RadioItemChangeEvent = ItemEvent;
using DateTimeChangeEvent = ItemEvent;
using BarControlChangeEvent = ItemEvent;
using ItemHelpEvent = ItemEvent;
using ItemFocusEvent = ItemEvent;
using UserItemUpdateEvent = ItemEvent;

class PopUpChangeEvent : public ItemEvent {
 public:
  PopUpChangeEvent(Item& source, short previousSelection) : ItemEvent(source), previous_(previousSelection) {}
  short GetPreviousSelection() const { return previous_; }

 private:
  short previous_;
};

class UserControlChangeEvent : public ItemEvent {
 public:
  UserControlChangeEvent(Item& source, int64_t value) : ItemEvent(source), value_(value) {}
  int64_t GetValue() const { return value_; }

 private:
  int64_t value_;
};

class ItemCharEnterEvent : public ItemEvent {
 public:
  ItemCharEnterEvent(Item& source, char16_t character) : ItemEvent(source), character_(character) {}
  char16_t GetCharCode() const { return character_; }

 private:
  char16_t character_;
};

// A click or double click on a row of a list box or list view; the row is 0 for a click below the rows.
class ListClickEvent : public ItemEvent {
 public:
  ListClickEvent(Item& source, short row, Point mouse) : ItemEvent(source), row_(row), mouse_(mouse) {}
  short GetListItem() const { return row_; }
  // The mouse position relative to the row's top-left corner.
  Point GetMouseOffset() const { return mouse_; }

 private:
  short row_;
  Point mouse_;
};

using ListBoxClickEvent = ListClickEvent;
using ListBoxDoubleClickEvent = ListClickEvent;
using ListViewClickEvent = ListClickEvent;
using ListViewDoubleClickEvent = ListClickEvent;

class ListSelectionEvent : public ItemEvent {
 public:
  ListSelectionEvent(Item& source, short row) : ItemEvent(source), row_(row) {}
  // The row selected now (the first one in a multiple selection), 0 when none is.
  short GetListItem() const { return row_; }

 private:
  short row_;
};

using ListBoxSelectionEvent = ListSelectionEvent;
using ListViewSelectionEvent = ListSelectionEvent;

class ListBoxHeaderItemClickEvent : public ItemEvent {
 public:
  ListBoxHeaderItemClickEvent(Item& source, short headerItem) : ItemEvent(source), headerItem_(headerItem) {}
  short GetHeaderItem() const { return headerItem_; }

 private:
  short headerItem_;
};

class ListBoxHeaderItemResizeEvent : public ItemEvent {
 public:
  ListBoxHeaderItemResizeEvent(Item& source, short headerItem, short newWidth)
      : ItemEvent(source), headerItem_(headerItem), newWidth_(newWidth) {}
  short GetHeaderItem() const { return headerItem_; }
  short GetNewWidth() const { return newWidth_; }

 private:
  short headerItem_;
  short newWidth_;
};

class UserItemMouseEvent : public ItemEvent {
 public:
  UserItemMouseEvent(Item& source, Point position, bool leftButtonDown)
      : ItemEvent(source), position_(position), leftButtonDown_(leftButtonDown) {}
  // Relative to the item's top-left corner.
  Point GetPosition() const { return position_; }
  bool IsLeftButtonDown() const { return leftButtonDown_; }

 private:
  Point position_;
  bool leftButtonDown_;
};

using UserItemClickEvent = UserItemMouseEvent;
using UserItemMouseMoveEvent = UserItemMouseEvent;

class SplitterDragEvent : public ItemEvent {
 public:
  SplitterDragEvent(Item& source, int position) : ItemEvent(source), position_(position) {}
  // Where the splitter was dropped: its new top (horizontal splitter) or left (vertical splitter).
  int GetPosition() const { return position_; }

 private:
  int position_;
};

}  // namespace VX
