#pragma once

#include <QN/EventObserver.hpp>
#include <QN/UniString.hpp>
#include <VX/Events.hpp>

// The observer interfaces of items. Each derives from ItemObserver, whose notifications every item sends, so
// one override of ItemToolTipRequested in a dialog answers for all of its item observer bases. Every
// notification does nothing by default.
//
// Thread rules: called on the user-interface thread.

namespace VX {

class ItemObserver : public QN::EventObserver {
 public:
  // The pointer rests on the item. Put the tooltip into `toolTip`; leaving it empty shows the item's own.
  virtual void ItemToolTipRequested(const ItemHelpEvent&, QN::UniString* /*toolTip*/) {}
  virtual void ItemFocusStarted(const ItemFocusEvent&) {}
  virtual void ItemFocusEnded(const ItemFocusEvent&) {}
};

class ButtonItemObserver : public ItemObserver {
 public:
  virtual void ButtonClicked(const ButtonClickEvent&) {}
};

class StaticTextObserver : public ItemObserver {
 public:
  virtual void StaticTextClicked(const StaticTextClickEvent&) {}
  virtual void StaticTextDoubleClicked(const StaticTextClickEvent&) {}
};

// Drag observers of the item kinds that can be dragged from or dropped on. Plain interfaces: a dialog that
// derives from the item observer has them too.
class EditDragSourceObserver {
 public:
  virtual ~EditDragSourceObserver() = default;
  virtual void EditDragStarting(const ItemEvent&, bool* /*canDrag*/) {}
};

class EditDropTargetObserver {
 public:
  virtual ~EditDropTargetObserver() = default;
  virtual void EditDropped(const ItemEvent&, DragResult*) {}
};

class RadioDragSourceObserver {
 public:
  virtual ~RadioDragSourceObserver() = default;
  virtual void RadioDragStarting(const ItemEvent&, bool* /*canDrag*/) {}
};

class RadioDropTargetObserver {
 public:
  virtual ~RadioDropTargetObserver() = default;
  virtual void RadioDropped(const ItemEvent&, DragResult*) {}
};

class ListBoxDragSourceObserver {
 public:
  virtual ~ListBoxDragSourceObserver() = default;
  virtual void ListBoxDragStarting(const ItemEvent&, bool* /*canDrag*/) {}
};

class ListBoxDropTargetObserver {
 public:
  virtual ~ListBoxDropTargetObserver() = default;
  virtual void ListBoxDropped(const ItemEvent&, DragResult*) {}
};

class ListViewDragSourceObserver {
 public:
  virtual ~ListViewDragSourceObserver() = default;
  virtual void ListViewDragStarting(const ItemEvent&, bool* /*canDrag*/) {}
};

class ListViewDropTargetObserver {
 public:
  virtual ~ListViewDropTargetObserver() = default;
  virtual void ListViewDropped(const ItemEvent&, DragResult*) {}
};

class TextEditObserver : public ItemObserver, public EditDragSourceObserver, public EditDropTargetObserver {
 public:
  virtual void TextEditChanged(const TextEditChangeEvent&) {}
  // A character is typed; set `denyChar` to keep it out of the edit.
  virtual void ItemCharEntered(const ItemCharEnterEvent&, bool* /*denyChar*/) {}
};

class PosIntEditObserver : public ItemObserver, public EditDragSourceObserver, public EditDropTargetObserver {
 public:
  virtual void PosIntEditChanged(const PosIntEditChangeEvent&) {}
};

class CheckItemObserver : public ItemObserver {
 public:
  virtual void CheckItemChanged(const CheckItemChangeEvent&) {}
};

class RadioItemObserver : public ItemObserver, public RadioDragSourceObserver, public RadioDropTargetObserver {
 public:
  // A radio button became selected.
  virtual void RadioItemChanged(const RadioItemChangeEvent&) {}
};

class PopUpObserver : public ItemObserver {
 public:
  virtual void PopUpChanged(const PopUpChangeEvent&) {}
};

class ListBoxObserver : public ItemObserver, public ListBoxDragSourceObserver, public ListBoxDropTargetObserver {
 public:
  virtual void ListBoxSelectionChanged(const ListBoxSelectionEvent&) {}
  virtual void ListBoxClicked(const ListBoxClickEvent&) {}
  virtual void ListBoxDoubleClicked(const ListBoxDoubleClickEvent&) {}
  virtual void ListBoxHeaderItemClicked(const ListBoxHeaderItemClickEvent&) {}
  // A header item was resized by the user; the answer is the width to keep (0: the new width).
  virtual short ListBoxHeaderItemResized(const ListBoxHeaderItemResizeEvent&) { return 0; }
};

class ListViewObserver : public ItemObserver, public ListViewDragSourceObserver, public ListViewDropTargetObserver {
 public:
  virtual void ListViewSelectionChanged(const ListViewSelectionEvent&) {}
  virtual void ListViewClicked(const ListViewClickEvent&) {}
  virtual void ListViewDoubleClicked(const ListViewDoubleClickEvent&) {}
};

class UserControlObserver : public ItemObserver {
 public:
  virtual void UserControlChanged(const UserControlChangeEvent&) {}
};

class UserItemObserver : public ItemObserver {
 public:
  virtual void UserItemClicked(const UserItemClickEvent&) {}
  virtual void UserItemDoubleClicked(const UserItemClickEvent&) {}
  virtual void UserItemMouseMoved(const UserItemMouseMoveEvent&) {}
  // The item is to be drawn (after Redraw).
  virtual void UserItemUpdate(const UserItemUpdateEvent&) {}
};

class SplitterObserver : public ItemObserver {
 public:
  virtual void SplitterDragged(const SplitterDragEvent&) {}
};

class DateTimeObserver : public ItemObserver {
 public:
  virtual void DateTimeChanged(const DateTimeChangeEvent&) {}
};

class BarControlObserver : public ItemObserver {
 public:
  virtual void BarControlChanged(const BarControlChangeEvent&) {}
};

}  // namespace VX
