#pragma once

#include <VX/Item.hpp>
#include <VX/UserItemObserver.hpp>

namespace VX {

// An item its owner draws: Redraw asks for a UserItemUpdate, which the modal loop (or the test driver)
// delivers once, however many redraws were asked for before.
class UserItem : public Item {
 public:
  UserItem(const Panel& panel, short index) : Item(panel, index, {ItemKind::UserItem}, "VX::UserItem") {}
  void Attach(UserItemObserver& observer) { Item::Attach(observer); }
  void Detach(UserItemObserver& observer) { Item::Detach(observer); }
  void Redraw();
  // Asks for the tooltip anew (the next ItemToolTipRequested).
  void UpdateToolTip();
  bool IsUpdatePending() const;
  // Mouse moves over the item reach its observers (UserItemMouseMoved) only once switched on.
  void EnableMouseMoveEvent();
  // How many times the tooltip was asked for anew.
  uint64_t GetToolTipUpdateCount() const;
};

}  // namespace VX
