/*
 * Keeps a pop-up button's entries in a vector and serves them to the control as its model. Callers
 * use numbers from 1, and the accessors for a single entry go through At, which checks the number
 * and turns it into an index. The chosen entry is not stored here but read from the control's
 * value.
 */
#include <WB/Popup.hpp>

#include <string>

#include <QN/Exceptions.hpp>
#include <VX/ItemData.hpp>

namespace WB {

// Registers this object as the control's model, which is how GetEntries gets asked for the list.
Popup::Popup(const VX::Panel& panel, short index) : VX::UserControl(panel, index) { SetModel(this); }

Popup::~Popup() {
  // The model is cleared only while it is still this object, so that a model set on the same item
  // later is left in place.
  if (IsValid() && GetData().controlModel == this) SetModel(nullptr);
}

Popup::Item& Popup::At(short item) {
  // With three entries, 1 to 3 map to indexes 0 to 2, while 0 and 4 throw. An empty list rejects
  // every number.
  if (item < 1 || static_cast<size_t>(item) > entries_.size()) {
    std::string message = "The pop-up button has no entry " + std::to_string(item) + ".";
    QN_THROW(QN::IllegalArgumentException, message.c_str());
  }
  return entries_[static_cast<size_t>(item - 1)];
}

// Shares the checked lookup above; the entry is handed back as const, so nothing is changed
// through the cast.
const Popup::Item& Popup::At(short item) const { return const_cast<Popup*>(this)->At(item); }

short Popup::AppendItem(const QN::UniString& text, const VX::Icon& icon) {
  Item entry;
  entry.text = text;
  // The icon is resolved when it is stored, as in SetItemIcon, so GetItemIcon returns the resolved
  // icon and not the one passed in.
  entry.icon = VX::ResolveActiveModule(icon);
  entries_.push_back(std::move(entry));
  return GetItemCount();
}

short Popup::AppendSeparator() {
  Item entry;
  entry.separator = true;
  // Entries start enabled, so a separator has to be switched off explicitly.
  entry.enabled = false;
  entries_.push_back(std::move(entry));
  return GetItemCount();
}

void Popup::DeleteItem(short item) {
  // Called only for its range check, which must come before the erase because an iterator out of
  // range is undefined behaviour. Later entries move down: after deleting 2 of 3, the old entry 3
  // is number 2.
  At(item);
  entries_.erase(entries_.begin() + (item - 1));
}

void Popup::DeleteAllItems() { entries_.clear(); }

QN::UniString Popup::GetItemText(short item) const { return At(item).text; }

void Popup::SetItemText(short item, const QN::UniString& text) { At(item).text = text; }

VX::Icon Popup::GetItemIcon(short item) const { return At(item).icon; }

void Popup::SetItemIcon(short item, const VX::Icon& icon) { At(item).icon = VX::ResolveActiveModule(icon); }

int64_t Popup::GetItemData(short item) const { return At(item).data; }

void Popup::SetItemData(short item, int64_t data) { At(item).data = data; }

bool Popup::IsItemChecked(short item) const { return At(item).checked; }

void Popup::CheckItem(short item, bool checked) { At(item).checked = checked; }

bool Popup::IsItemEnabled(short item) const { return At(item).enabled; }

void Popup::EnableItem(short item, bool enabled) { At(item).enabled = enabled; }

short Popup::GetItemTextStyle(short item) const { return At(item).textStyle; }

void Popup::SetItemTextStyle(short item, short style) { At(item).textStyle = style; }

bool Popup::IsSeparator(short item) const { return At(item).separator; }

short Popup::GetChosenItem() const { return static_cast<short>(GetValue()); }

// Builds a fresh copy on each call, in list order, so positions match the entry numbers. Item data
// and text style are not passed on.
std::vector<VX::UserControlModel::Entry> Popup::GetEntries() const {
  std::vector<Entry> entries;
  for (const Item& item : entries_)
    entries.push_back(Entry{item.text, item.enabled, item.checked, item.separator, item.icon});
  return entries;
}

}  // namespace WB
