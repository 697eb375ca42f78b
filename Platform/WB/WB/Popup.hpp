#pragma once

#include <cstdint>
#include <vector>

#include <QN/String.hpp>
#include <QN/UniString.hpp>
#include <VX/UserControl.hpp>
#include <VX/UserControlModel.hpp>

namespace WB {

// A pop-up button on a dialog (a user control item, type 263 in layouts): a button that opens a list of
// entries numbered from 1, each a text with an icon, a 64-bit item data, a check mark, a status and a text
// style, or a separator. Choosing an entry sets the control's value to the entry's number and sends
// VX::UserControlObserver::UserControlChanged. Entry numbers out of range throw QN::IllegalArgumentException.
//
// Button types (how the button looks, kept and not interpreted): 0 a push button with a text, 1 a button
// showing the selected entry or an icon, 2 a button with a text and an arrow, 3 an arrow only.
//
// Thread rules: user-interface thread only.
class Popup : public VX::UserControl, public VX::UserControlModel {
 public:
  Popup(const VX::Panel& panel, short index);
  ~Popup() override;

  short GetButtonType() const { return buttonType_; }
  void SetButtonType(short type) { buttonType_ = type; }
  QN::UniString GetButtonText() const { return GetText(); }
  void SetButtonText(const QN::UniString& text) { SetText(text); }
  VX::Icon GetButtonIcon() const { return GetIcon(); }
  void SetButtonIcon(const VX::Icon& icon) { SetIcon(icon); }

  short GetItemCount() const { return static_cast<short>(entries_.size()); }
  // Appends an entry; returns its number.
  short AppendItem(const QN::UniString& text, const VX::Icon& icon = VX::Icon());
  short AppendItem(const QN::String& text, const VX::Icon& icon = VX::Icon()) {
    return AppendItem(text.ToUniString(), icon);
  }
  short AppendItem(const char* utf8, const VX::Icon& icon = VX::Icon()) {
    return AppendItem(QN::UniString(utf8), icon);
  }
  short AppendSeparator();
  void DeleteItem(short item);
  void DeleteAllItems();

  QN::UniString GetItemText(short item) const;
  void SetItemText(short item, const QN::UniString& text);
  void SetItemText(short item, const QN::String& text) { SetItemText(item, text.ToUniString()); }
  void SetItemText(short item, const char* utf8) { SetItemText(item, QN::UniString(utf8)); }
  VX::Icon GetItemIcon(short item) const;
  void SetItemIcon(short item, const VX::Icon& icon);
  int64_t GetItemData(short item) const;
  void SetItemData(short item, int64_t data);
  bool IsItemChecked(short item) const;
  void CheckItem(short item, bool checked = true);
  bool IsItemEnabled(short item) const;
  void EnableItem(short item, bool enabled = true);
  void DisableItem(short item) { EnableItem(item, false); }
  short GetItemTextStyle(short item) const;
  void SetItemTextStyle(short item, short style);
  bool IsSeparator(short item) const;

  // The entry chosen last (the control's value), 0 when none.
  short GetChosenItem() const;

  // VX::UserControlModel.
  std::vector<Entry> GetEntries() const override;
  int64_t ValueForChoice(short number) const override { return number; }
  // Button type 1 shows the chosen entry.
  short GetShownEntry() const override { return buttonType_ == 1 ? GetChosenItem() : 0; }

 private:
  struct Item {
    QN::UniString text;
    VX::Icon icon;
    int64_t data = 0;
    bool checked = false;
    bool enabled = true;
    bool separator = false;
    short textStyle = 0;
  };
  Item& At(short item);
  const Item& At(short item) const;

  std::vector<Item> entries_;
  short buttonType_ = 0;
};

}  // namespace WB
