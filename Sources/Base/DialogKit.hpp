#pragma once

#include <initializer_list>

#include <VX/Button.hpp>
#include <VX/Dialog.hpp>
#include <VX/Events.hpp>
#include <VX/Item.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/Panel.hpp>

// What every dialog of the library is written with, beside the dialog library itself:
// - its layout's resource id and item numbers as one named enum in its header (`Item`), used by the dialog
//   and by its tests' scripts, so that a number is written once;
// - the responses VX::kAccept and VX::kCancel of the dialog library;
// - a resize table: each item that follows the dialog's size, with how it follows, applied by ApplyResizeTable
//   from PanelResized;
// - CloseOnOkOrCancel, the OK and Cancel buttons' handling in ButtonClicked.
//
// Thread rules: user-interface thread only.

namespace OVC {

// How an item follows a change of its panel's size: by the whole change, it moves right (MoveX) or down
// (MoveY), grows wider (GrowX) or taller (GrowY), or any combination.
enum class Follow : unsigned { MoveX = 1, MoveY = 2, GrowX = 4, GrowY = 8 };

constexpr Follow operator|(Follow left, Follow right) {
  return static_cast<Follow>(static_cast<unsigned>(left) | static_cast<unsigned>(right));
}

// One row of a resize table.
struct ResizeRule {
  VX::Item& item;
  Follow follow;
};

// Moves and resizes every item of `table` by the size change `event` tells, in one BeginMoveResizeItems and
// EndMoveResizeItems bracket of `panel`, so that the panel is shown anew once.
void ApplyResizeTable(VX::Panel& panel, const VX::PanelResizeEvent& event, std::initializer_list<ResizeRule> table);

// Posts the close request kAccept when `event` comes from `ok`, kCancel when it comes from `cancel` (null: the
// dialog has no Cancel button); returns whether it posted one.
bool CloseOnOkOrCancel(VX::ModalDialog& dialog, const VX::ButtonClickEvent& event, const VX::Button& ok,
                       const VX::Button* cancel);

}  // namespace OVC
