/*
 * Opens and closes modeless panels. Show opens a panel and reports it to the test driver;
 * SendCloseRequest asks the observers and closes on consent. PostCloseRequest only queues, in a
 * list shared by the modeless panels, and HandlePostedCloseRequests later feeds that queue through
 * SendCloseRequest.
 */
#include <VX/ModelessBase.hpp>

#include <memory>
#include <vector>

#include <QN/ThreadChecker.hpp>
#include <VX/PanelAccess.hpp>
#include <VX/Testing/Hooks.hpp>

namespace VX {

namespace {

struct PostedClose {
  std::weak_ptr<bool> alive;
  ModelessBase* panel;
  short response;
};

std::vector<PostedClose>& PostedCloses() {
  static std::vector<PostedClose> closes;
  return closes;
}

}  // namespace

void ModelessBase::Show() {
  QN_CHECK_USER_INTERFACE_THREAD();
  shown_ = true;
  if (IsOpen()) return;
  std::weak_ptr<bool> alive = PanelAccess::GetAliveToken(*this);
  Open();
  if (!alive.expired()) Testing::Hooks::ModelessPanelOpened(*this);
}

void ModelessBase::Hide() {
  QN_CHECK_USER_INTERFACE_THREAD();
  shown_ = false;
}

bool ModelessBase::SendCloseRequest(short response) {
  QN_CHECK_USER_INTERFACE_THREAD();
  if (!IsOpen()) return true;
  std::weak_ptr<bool> alive = PanelAccess::GetAliveToken(*this);
  if (!AskToClose(response)) return false;
  if (alive.expired()) return true;
  // Set before Close, because a PanelClosed observer may destroy the panel.
  shown_ = false;
  Close();
  return true;
}

void ModelessBase::PostCloseRequest(short response) {
  QN_CHECK_USER_INTERFACE_THREAD();
  PostedCloses().push_back(PostedClose{PanelAccess::GetAliveToken(*this), this, response});
}

size_t ModelessBase::HandlePostedCloseRequests() {
  std::vector<PostedClose> closes;
  // Swapping empties the shared queue first, so a request posted by an observer during the loop
  // waits for the next call.
  closes.swap(PostedCloses());
  size_t handled = 0;
  for (const PostedClose& close : closes) {
    if (close.alive.expired()) continue;
    close.panel->SendCloseRequest(close.response);
    ++handled;
  }
  return handled;
}

}  // namespace VX
