#pragma once

#include <VX/ButtonItemObserver.hpp>
#include <VX/TextItem.hpp>

namespace VX {

// A push button; a click sends ButtonClicked.
class Button : public TextItem {
 public:
  Button(const Panel& panel, short index) : TextItem(panel, index, {ItemKind::Button}, "VX::Button") {}
  void Attach(ButtonItemObserver& observer) { Item::Attach(observer); }
  void Detach(ButtonItemObserver& observer) { Item::Detach(observer); }
};

}  // namespace VX

// The texts, icons and lines that sit beside buttons on every dialog, which code that builds a dialog names
// with its buttons.
#include <VX/CenterText.hpp>  // IWYU pragma: export
#include <VX/GroupBox.hpp>    // IWYU pragma: export
#include <VX/IconButton.hpp>  // IWYU pragma: export
#include <VX/IconItem.hpp>    // IWYU pragma: export
#include <VX/LeftText.hpp>    // IWYU pragma: export
#include <VX/RightText.hpp>   // IWYU pragma: export
#include <VX/Separator.hpp>   // IWYU pragma: export
