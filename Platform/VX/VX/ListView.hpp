#pragma once

#include <cstdint>

#include <VX/Item.hpp>
#include <VX/ListViewObserver.hpp>

namespace VX {

// A list of cells (numbered from 1) laid out in a grid of equal cells, each with a text, an icon and a
// 64-bit value. Selection and clicks send ListViewObserver events. Numbers out of range throw
// QN::IllegalArgumentException.
class ListView : public Item {
 public:
  void Attach(ListViewObserver& observer) { Item::Attach(observer); }
  void Detach(ListViewObserver& observer) { Item::Detach(observer); }

  short GetItemCount() const;
  short InsertItem(short position);
  short AppendItem();
  void DeleteItem(short position);
  void DeleteAllItems();
  QN::UniString GetItemText(short position) const;
  void SetItemText(short position, const QN::UniString& text);
  Icon GetItemIcon(short position) const;
  void SetItemIcon(short position, const Icon& icon);
  int64_t GetItemValue(short position) const;
  void SetItemValue(short position, int64_t value);

  short GetSelectedItem(short from = 1) const;
  void SelectItem(short position);
  void DeselectAllItems();

  // The size of one cell; the item's own rectangle is the client area the cells fill row by row.
  short GetItemWidth() const;
  short GetItemHeight() const;
  void SetItemSize(short width, short height);
  short GetClientWidth() const { return static_cast<short>(GetWidth()); }
  short GetClientHeight() const { return static_cast<short>(GetHeight()); }
  // How the cells are drawn (the value is kept, not interpreted).
  void SetViewMode(short mode);
  short GetViewMode() const;

  void DisableDraw();
  void EnableDraw();

 protected:
  ListView(const Panel& panel, short index, ItemKind kind, const char* className)
      : Item(panel, index, {kind}, className) {}
  // A list view made at run time over `rect` of `panel`: a new item numbered after the panel's last one.
  ListView(Panel& panel, const Rect& rect, ItemKind kind, const char* className)
      : Item(panel, AddItemOver(panel, rect, kind), {kind}, className) {}

 private:
  static short AddItemOver(Panel& panel, const Rect& rect, ItemKind kind);
};

}  // namespace VX

// The two selection kinds, which code that uses the list names with it.
#include <VX/MultiSelListView.hpp>   // IWYU pragma: export
#include <VX/SingleSelListView.hpp>  // IWYU pragma: export
