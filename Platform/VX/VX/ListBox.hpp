#pragma once

#include <cstdint>

#include <Gfx/Color.hpp>
#include <VX/Item.hpp>
#include <VX/ListBoxObserver.hpp>

namespace VX {

// A list of rows (numbered from 1) laid out in tab fields (columns, numbered from 1), with an optional header
// whose items sit above the tab fields. Each row carries a 64-bit value and, per tab field, a text and an
// icon. The user's selection, clicks and header clicks send ListBoxObserver events. Row, field and header
// numbers out of range throw QN::IllegalArgumentException.
class ListBox : public Item {
 public:
  void Attach(ListBoxObserver& observer) { Item::Attach(observer); }
  void Detach(ListBoxObserver& observer) { Item::Detach(observer); }

  // Rows.
  short GetItemCount() const;
  // Inserts an empty row before `row` (any number beyond the last appends); returns its number.
  short InsertItem(short row);
  short AppendItem();
  void DeleteItem(short row);
  void DeleteAllItems();
  int64_t GetItemValue(short row) const;
  void SetItemValue(short row, int64_t value);
  QN::UniString GetTabItemText(short row, short field) const;
  void SetTabItemText(short row, short field, const QN::UniString& text);
  void SetTabItemText(short row, short field, const QN::String& text) {
    SetTabItemText(row, field, text.ToUniString());
  }
  void SetTabItemText(short row, short field, const char* utf8) { SetTabItemText(row, field, QN::UniString(utf8)); }
  Icon GetTabItemIcon(short row, short field) const;
  void SetTabItemIcon(short row, short field, const Icon& icon);
  short GetItemFontStyle(short row) const;
  void SetItemFontStyle(short row, short style);
  // Row colours; rows without their own show black text on white.
  Gfx::Color GetItemColor(short row) const;
  void SetItemColor(short row, const Gfx::Color& color);
  Gfx::Color GetItemBackgroundColor(short row) const;
  void SetItemBackgroundColor(short row, const Gfx::Color& color);

  // Selection.
  // The first selected row at or after `from`, 0 when none.
  short GetSelectedItem(short from = 1) const;
  short GetSelectedCount() const;
  bool IsItemSelected(short row) const;
  // A single-selection list deselects the other rows.
  void SelectItem(short row);
  void DeselectItem(short row);
  void DeselectAllItems();

  // Tab fields. A new list has one field over the whole item width.
  short GetTabFieldCount() const;
  // Fields added begin and end where the last one ended. The header follows the count.
  void SetTabFieldCount(short count);
  void SetTabFieldProperties(short field, short begin, short end, short justification, short truncation,
                             bool separator = false, bool status = true);
  short GetTabFieldBeginPosition(short field) const;
  short GetTabFieldEndPosition(short field) const;
  void SetTabFieldBeginEndPosition(short field, short begin, short end);
  short GetTabFieldJustification(short field) const;
  short GetTabFieldTruncation(short field) const;
  // The width of a row in the list's item coordinates (follows the item's width).
  short GetItemWidth() const;
  short GetItemHeight() const;
  void SetItemHeight(short height);

  // Header.
  void SetHeaderFlags(bool hasHeader);
  bool HasHeader() const;
  void SetHeaderPushableButtons(bool pushable);
  short GetHeaderItemCount() const;
  QN::UniString GetHeaderItemText(short item) const;
  void SetHeaderItemText(short item, const QN::UniString& text);
  void SetHeaderItemText(short item, const QN::String& text) { SetHeaderItemText(item, text.ToUniString()); }
  void SetHeaderItemText(short item, const char* utf8) { SetHeaderItemText(item, QN::UniString(utf8)); }
  // 0 no arrow, 1 up, 2 down.
  short GetHeaderItemArrowType(short item) const;
  void SetHeaderItemArrowType(short item, short arrow);
  bool GetHeaderItemSizeableFlag(short item) const;
  void SetHeaderItemSizeableFlag(short item, bool sizeable);
  short GetHeaderItemWidth(short item) const;
  // The icon of the button at the header's right end.
  Icon GetHeaderButtonIcon() const;
  void SetHeaderButtonIcon(const Icon& icon);

  // Drawing and scrolling.
  void DisableDraw();
  void EnableDraw();
  bool IsDrawingDisabled() const;
  short GetScrollPosition() const;
  void SetScrollPosition(short position);
  void EnsureVisible(short row);

 protected:
  ListBox(const Panel& panel, short index, ItemKind kind, const char* className)
      : Item(panel, index, {kind}, className) {}
};

}  // namespace VX

// The layout of one tab field, as VXListGetTabFieldData reads it and VXListSetTabData writes it.
struct VXTabFieldData {
  short begPos = 0;
  short endPos = 0;
  short justFlag = 0;
  short truncFlag = 0;
  bool hasSeparator = false;
  bool disabled = false;  // the field's status, negated
};

// Reads tab field `field` (1-based) of the list; false when there is no such field.
bool VXListGetTabFieldData(const VX::ListBox& list, short field, VXTabFieldData* data);
// Sets the list's tab fields to the `count` records given, in field order.
void VXListSetTabData(VX::ListBox& list, const VXTabFieldData* data, short count);

// The two selection kinds, which code that uses the list names with it.
#include <VX/MultiSelListBox.hpp>   // IWYU pragma: export
#include <VX/SingleSelListBox.hpp>  // IWYU pragma: export
