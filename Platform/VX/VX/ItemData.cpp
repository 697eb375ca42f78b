/*
 * Builds an item's run-time state from its layout resource and answers questions about its kind.
 * The constructor copies the plain properties first, then sets up the range and number, and
 * finally creates a list or pop-up model for the kinds that need one; for other kinds both
 * pointers stay null. Views register here in order of creation.
 */
#include <VX/ItemData.hpp>

#include <algorithm>
#include <cstdint>
#include <utility>

#include <QN/Values.hpp>
#include <VX/Panel.hpp>

namespace VX {

ItemData::ItemData(Panel& panel, const ItemResource& resource, int64_t module)
    : rect(resource.rect),
      text(resource.text),
      enabled(!resource.disabled),
      visible(!resource.hidden),
      fontStyle(resource.fontStyle),
      flags(resource.flags),
      group(resource.group),
      controlType(resource.controlType),
      panel_(panel),
      index_(resource.index),
      kind_(resource.kind) {
  // Negative ids are predefined icons outside any resource module, so they get module 0: id -3
  // becomes (-3, 0), while id 200 keeps the given module.
  if (resource.icon != 0) icon = Icon(resource.icon, resource.icon < 0 ? 0 : module);
  if (resource.range) {
    minimum = resource.range->first;
    maximum = resource.range->second;
    value = minimum;
  } else if (kind_ == ItemKind::PosIntEdit) {
    maximum = INT32_MAX;
  }
  // This has to follow the range step, as it writes the starting value over the layout's text. A
  // range of 5 to 20 makes the edit open showing "5".
  if (kind_ == ItemKind::PosIntEdit) SetNumber(value);
  if (IsListBoxKind() || IsListViewKind()) {
    list = std::make_unique<ListModel>();
    list->multipleSelection = kind_ == ItemKind::MultiSelListBox || kind_ == ItemKind::MultiSelListView;
    list->itemWidth = IsListBoxKind() ? rect.GetWidth() : 64;
    if (IsListViewKind()) list->itemHeight = 64;
    // A list starts with a single field that ends at the item's right edge, and one header entry
    // to match it.
    list->fields.push_back(TabField{.end = static_cast<short>(rect.GetWidth())});
    list->header.resize(1);
  } else if (kind_ == ItemKind::PopUp) {
    popUp = std::make_unique<PopUpModel>();
    for (const QN::UniString& text : resource.entries) {
      PopUpEntry entry;
      entry.text = text;
      popUp->entries.push_back(std::move(entry));
    }
    // Selections are 1-based, so a pop-up without entries must not be given 1.
    if (!popUp->entries.empty()) popUp->selected = 1;  // a layout's pop-up opens on its first entry
  }
}

bool ItemData::IsTextKind() const {
  switch (kind_) {
    case ItemKind::Button:
    case ItemKind::LeftText:
    case ItemKind::CenterText:
    case ItemKind::RightText:
    case ItemKind::CheckBox:
    case ItemKind::PushCheck:
    case ItemKind::RadioButton:
    case ItemKind::GroupBox:
    case ItemKind::UserControl:
      return true;
    default:
      return IsEditKind();
  }
}

bool ItemData::IsEditKind() const {
  return kind_ == ItemKind::TextEdit || kind_ == ItemKind::PasswordEdit || kind_ == ItemKind::MultiLineEdit ||
         kind_ == ItemKind::PosIntEdit;
}

bool ItemData::IsShown() const { return visible && panel_.IsVisible(); }

// Keeps value and text in step; setting only one of them would leave the edit showing a different
// number from the one it holds.
void ItemData::SetNumber(int64_t number) {
  value = number;
  text = QN::valuetostr(number);
}

void ItemData::AddView(Item& view) { views_.push_back(&view); }

// Keeps the order of the remaining views, and does nothing when the view is not registered.
void ItemData::RemoveView(Item& view) { views_.erase(std::remove(views_.begin(), views_.end(), &view), views_.end()); }

}  // namespace VX
