#pragma once

#include <cstdint>

#include <VX/Item.hpp>
#include <VX/ItemObservers.hpp>

namespace VX {

// One-line text edit; typing sends ItemCharEntered per character and TextEditChanged.
class TextEdit : public TextItem {
 public:
  TextEdit(const Panel& panel, short index)
      : TextItem(panel, index, {ItemKind::TextEdit, ItemKind::PasswordEdit, ItemKind::MultiLineEdit},
                 "VX::TextEdit") {}
  void Attach(TextEditObserver& observer) { Item::Attach(observer); }
  void Detach(TextEditObserver& observer) { Item::Detach(observer); }
  // Selects the whole text (the next typed text replaces it).
  void SelectAll();
};

// A text edit that shows bullets instead of the characters; the text reads back in the clear.
class PasswordEdit : public TextEdit {
 public:
  PasswordEdit(const Panel& panel, short index);
};

class MultiLineEdit : public TextEdit {
 public:
  MultiLineEdit(const Panel& panel, short index);
};

// An edit of a whole number within a range; its text is the number. PosIntEditChanged when edited.
class PosIntEdit : public Item {
 public:
  PosIntEdit(const Panel& panel, short index) : Item(panel, index, {ItemKind::PosIntEdit}, "VX::PosIntEdit") {}
  void Attach(PosIntEditObserver& observer) { Item::Attach(observer); }
  void Detach(PosIntEditObserver& observer) { Item::Detach(observer); }
  int64_t GetValue() const;
  void SetValue(int64_t value);
  int64_t GetMin() const;
  int64_t GetMax() const;
  void SetMin(int64_t minimum);
  void SetMax(int64_t maximum);
};

}  // namespace VX
