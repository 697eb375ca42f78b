/*
 * Marking the whole text keeps no selection; it counts one redraw in the item's data.
 */
#include <VX/TextEdit.hpp>

#include <VX/ItemData.hpp>

namespace VX {

void TextEdit::SelectAll() { ++GetData().redraws; }

}  // namespace VX
