#pragma once

#include <VX/TextEditObserver.hpp>
#include <VX/TextItem.hpp>

namespace VX {

// An edit of a text; typing sends ItemCharEntered per character and TextEditChanged. Password and multi-line
// edits are text edits too.
class TextEdit : public TextItem {
 public:
  TextEdit(const Panel& panel, short index)
      : TextItem(panel, index, {ItemKind::TextEdit, ItemKind::PasswordEdit, ItemKind::MultiLineEdit}, "VX::TextEdit") {}
  void Attach(TextEditObserver& observer) { Item::Attach(observer); }
  void Detach(TextEditObserver& observer) { Item::Detach(observer); }
  // Selects the whole text (the next typed text replaces it).
  void SelectAll();
};

}  // namespace VX
