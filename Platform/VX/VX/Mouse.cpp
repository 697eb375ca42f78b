/*
 * Remembers the one item under the mouse in state shared by all panels, with its panel's alive
 * token, so that a destroyed panel reads as no item.
 */
#include <VX/Mouse.hpp>

#include <memory>

#include <QN/ThreadChecker.hpp>
#include <VX/ItemData.hpp>
#include <VX/Panel.hpp>
#include <VX/PanelAccess.hpp>

namespace VX {

namespace {

struct UnderMouse {
  const ItemData* item = nullptr;
  std::weak_ptr<bool> panelAlive;  // the item goes with its panel
};

UnderMouse& Current() {
  static UnderMouse current;
  return current;
}

}  // namespace

const ItemData* GetItemUnderMouse(const Panel& panel) {
  QN_CHECK_USER_INTERFACE_THREAD();
  const UnderMouse& current = Current();
  if (current.item == nullptr || current.panelAlive.expired()) return nullptr;
  // Climbs from the item's own panel through the parents, so an item on a tab page is found for
  // the page and for the dialog holding it.
  for (const Panel* on = &current.item->GetPanel(); on != nullptr; on = on->GetParentPanel()) {
    if (on == &panel) return current.item;
  }
  return nullptr;
}

void SetItemUnderMouse(const ItemData* item) {
  QN_CHECK_USER_INTERFACE_THREAD();
  UnderMouse& current = Current();
  current.item = item;
  current.panelAlive = item != nullptr ? PanelAccess::GetAliveToken(item->GetPanel()) : std::weak_ptr<bool>();
}

}  // namespace VX
