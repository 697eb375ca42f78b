/*
 * Records requests in the item's ItemData. The counters grow with each call, while the pending
 * flag just stays set over repeated redraws; nothing here clears it.
 */
#include <VX/UserItem.hpp>

#include <VX/ItemData.hpp>

namespace VX {

void UserItem::Redraw() {
  ItemData& data = GetData();
  ++data.redraws;
  data.updatePending = true;
}

void UserItem::UpdateToolTip() { ++GetData().toolTipUpdates; }

bool UserItem::IsUpdatePending() const { return GetData().updatePending; }

void UserItem::EnableMouseMoveEvent() { GetData().mouseMoveEvents = true; }

uint64_t UserItem::GetToolTipUpdateCount() const { return GetData().toolTipUpdates; }

}  // namespace VX
