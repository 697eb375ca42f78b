/*
 * Reads and replaces an item's text in its ItemData; each replacement counts one redraw, even when
 * the text is equal.
 */
#include <VX/TextItem.hpp>

#include <VX/ItemData.hpp>

namespace VX {

QN::UniString TextItem::GetText() const { return GetData().text; }

void TextItem::SetText(const QN::UniString& text) {
  ItemData& data = GetData();
  data.text = text;
  ++data.redraws;
}

}  // namespace VX
