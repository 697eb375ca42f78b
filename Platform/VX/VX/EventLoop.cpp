/*
 * Runs posted work and delivers pending item updates and idle notices to the open panels. Handlers
 * may close panels, so both deliveries walk a copied list and test that a panel is alive before
 * using it.
 */
#include <VX/EventLoop.hpp>

#include <memory>
#include <thread>
#include <vector>

#include <QN/MessageLoop.hpp>
#include <VX/Item.hpp>
#include <VX/ItemData.hpp>
#include <VX/ModelessBase.hpp>
#include <VX/PanelAccess.hpp>
#include <VX/UserItemObserver.hpp>

namespace VX {

namespace {

// The pointer may be used only while the token has not expired.
struct LivePanel {
  std::weak_ptr<bool> alive;
  Panel* panel;
};

std::vector<LivePanel> OpenPanelsNow() {
  std::vector<LivePanel> panels;
  for (Panel* panel : PanelAccess::GetOpenPanels())
    panels.push_back(LivePanel{PanelAccess::GetAliveToken(*panel), panel});
  return panels;
}

}  // namespace

// Close requests come second, so one posted by a task just run can be handled in the same call.
size_t EventLoop::Pump() {
  size_t ran = QN::MessageLoop::GetInstance().Pump();
  return ran + ModelessBase::HandlePostedCloseRequests();
}

void EventLoop::DeliverUpdates() {
  for (const LivePanel& open : OpenPanelsNow()) {
    for (short i = 1; !open.alive.expired() && i <= open.panel->GetItemCount(); ++i) {
      ItemData& item = open.panel->GetItemData(i);
      // A hidden item keeps its pending update until a pass finds it shown.
      if (!item.updatePending || !item.IsShown()) continue;
      // Cleared before the observers run, so an update they ask for is not lost.
      item.updatePending = false;
      Item::ForEachView(item, [](Item& view) {
        view.NotifyObservers<UserItemObserver>(
            [&view](UserItemObserver& o) { o.UserItemUpdate(UserItemUpdateEvent(view)); });
      });
    }
  }
}

void EventLoop::SendIdle() {
  for (const LivePanel& open : OpenPanelsNow()) {
    if (!open.alive.expired()) PanelAccess::SendIdle(*open.panel);
  }
}

void EventLoop::Rest() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace VX
