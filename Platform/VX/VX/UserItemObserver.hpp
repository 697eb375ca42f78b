#pragma once

#include <VX/Events.hpp>
#include <VX/ItemObserver.hpp>

namespace VX {

// Observer of user items, which their owner draws. Every notification does nothing by default.
//
// Thread rules: user-interface thread only.
class UserItemObserver : public ItemObserver {
 public:
  virtual void UserItemClicked(const UserItemClickEvent&) {}
  virtual void UserItemDoubleClicked(const UserItemClickEvent&) {}
  virtual void UserItemMouseMoved(const UserItemMouseMoveEvent&) {}
  // The item is to be drawn (after Redraw).
  virtual void UserItemUpdate(const UserItemUpdateEvent&) {}
};

}  // namespace VX
