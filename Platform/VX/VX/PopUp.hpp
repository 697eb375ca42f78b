#pragma once

#include <cstdint>
#include <limits>

#include <VX/Item.hpp>
#include <VX/PopUpObserver.hpp>

namespace VX {

// A pop-up: a list of entries (texts with 64-bit values, or separators) numbered from 1, one of them
// selected. The user's choice sends PopUpChanged. Entry numbers out of range throw
// QN::IllegalArgumentException.
class PopUp : public Item {
 public:
  // InsertItem at this position (or any beyond the last) appends.
  static constexpr short BottomItem = std::numeric_limits<short>::max();

  PopUp(const Panel& panel, short index) : Item(panel, index, {ItemKind::PopUp}, "VX::PopUp") {}
  void Attach(PopUpObserver& observer) { Item::Attach(observer); }
  void Detach(PopUpObserver& observer) { Item::Detach(observer); }

  short GetItemCount() const;
  // Inserts an empty entry before `position`; returns its number.
  short InsertItem(short position = BottomItem);
  short AppendItem(const QN::UniString& text);
  short InsertSeparator(short position = BottomItem);
  short AppendSeparator() { return InsertSeparator(BottomItem); }
  void DeleteItem(short item);
  void DeleteAllItems();

  QN::UniString GetItemText(short item) const;
  void SetItemText(short item, const QN::UniString& text);
  void SetItemText(short item, const QN::String& text) { SetItemText(item, text.ToUniString()); }
  void SetItemText(short item, const char* utf8) { SetItemText(item, QN::UniString(utf8)); }
  int64_t GetItemValue(short item) const;
  void SetItemValue(short item, int64_t value);
  bool IsItemSeparator(short item) const;
  // An entry with status false cannot be chosen by the user.
  bool GetItemStatus(short item) const;
  void SetItemStatus(short item, bool enabled);
  void EnableItem(short item) { SetItemStatus(item, true); }
  void DisableItem(short item) { SetItemStatus(item, false); }
  short GetItemFontStyle(short item) const;
  void SetItemFontStyle(short item, short style);
  Icon GetItemIcon(short item) const;
  void SetItemIcon(short item, const Icon& icon);

  // The selected entry, 0 when none.
  short GetSelectedItem() const;
  // REQUIRES: 0 (none) or an entry number.
  void SelectItem(short item);

  void DisableDraw();
  void EnableDraw();
};

}  // namespace VX
