/*
 * Turns a panel's size change into item moves, and clicks on OK or Cancel into close requests, for
 * dialogs to call from their event handlers.
 */
#include "Base/DialogKit.hpp"

namespace OVC {

namespace {

bool Has(Follow follow, Follow part) { return (static_cast<unsigned>(follow) & static_cast<unsigned>(part)) != 0; }

}  // namespace

void ApplyResizeTable(VX::Panel& panel, const VX::PanelResizeEvent& event, std::initializer_list<ResizeRule> table) {
  const int dx = event.GetHorizontalChange();
  const int dy = event.GetVerticalChange();
  panel.BeginMoveResizeItems();
  for (const ResizeRule& rule : table) {
    // A part the rule lacks passes 0: with MoveX | GrowY and a change of (20, 5), the item moves
    // 20 right and grows 5 taller.
    rule.item.MoveAndResize(Has(rule.follow, Follow::MoveX) ? dx : 0, Has(rule.follow, Follow::MoveY) ? dy : 0,
                            Has(rule.follow, Follow::GrowX) ? dx : 0, Has(rule.follow, Follow::GrowY) ? dy : 0);
  }
  panel.EndMoveResizeItems();
}

bool CloseOnOkOrCancel(VX::ModalDialog& dialog, const VX::ButtonClickEvent& event, const VX::Button& ok,
                       const VX::Button* cancel) {
  // Buttons are matched by address, so the caller must pass its own button objects.
  if (event.GetSource() == &ok) {
    dialog.PostCloseRequest(VX::kAccept);
    return true;
  }
  if (cancel != nullptr && event.GetSource() == cancel) {
    dialog.PostCloseRequest(VX::kCancel);
    return true;
  }
  return false;
}

}  // namespace OVC
