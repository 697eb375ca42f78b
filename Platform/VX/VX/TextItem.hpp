#pragma once

#include <QN/String.hpp>
#include <QN/UniString.hpp>
#include <VX/Item.hpp>

namespace VX {

// An item that shows a text: buttons, static texts, check and radio buttons, edits, group boxes.
class TextItem : public Item {
 public:
  QN::UniString GetText() const;
  void SetText(const QN::UniString& text);
  void SetText(const QN::String& text) { SetText(text.ToUniString()); }
  void SetText(const char* utf8) { SetText(QN::UniString(utf8)); }

 protected:
  using Item::Item;
};

}  // namespace VX
