// What the pop-up does when its selection changes. For now it takes every choice as it stands: it stores
// the selected item and tells the observers when the choice is another one. Checking a chosen server
// (connection, version, login, group) and the add and delete items will take this place.

#include <VX/PopUp.hpp>

#include "ServerAccess/ServerPopupManagerImplementation.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

using Implementation = ServerPopupManager::Implementation;
using ServerRef = ServerPopupManager::ServerRef;

// One item as the selection check compares it: its value and, for a server item, its record (held, so that
// a rebuild cannot take it away).
struct ItemSnapshot {
  int64_t value = Implementation::kTitle;
  ServerRef server;

  // Another server (by id: two servers without an id count as one), or another item that is no server.
  bool IsAnotherChoiceThan(const ItemSnapshot& previous) const {
    if (!server) return value != previous.value;
    return !previous.server || !server->serverId.IsEqual(previous.server->serverId);
  }
};

ItemSnapshot TakeSnapshot(const Implementation& implementation) {
  return {implementation.GetSelectedValue(), implementation.GetSelectedServer()};
}

}  // namespace

void Implementation::CheckSelection() {
  if (popup == nullptr) return;
  const ItemSnapshot previous = TakeSnapshot(*this);
  selectedIndex = popup->GetSelectedItem();
  if (TakeSnapshot(*this).IsAnotherChoiceThan(previous)) NotifySelectionChanged();
}

}  // namespace Orvane::Server::ManagementTool::GUI
