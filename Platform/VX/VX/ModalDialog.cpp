/*
 * Runs a dialog modally by pumping events in a nested loop until a close request is accepted, then
 * reports whether the response was 1. Close requests are either queued by PostCloseRequest and
 * taken one per turn of the loop, or sent at once by SendCloseRequest; both end in AskToClose,
 * which can refuse. Running dialogs are kept in a shared list whose last entry is the innermost.
 */
#include <VX/ModalDialog.hpp>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/ThreadChecker.hpp>
#include <VX/EventLoop.hpp>
#include <VX/PanelAccess.hpp>
#include <VX/Testing/Hooks.hpp>

namespace VX {

namespace {

const QN::LogLine kInvalidDialog{"VX", QN::LogLevel::Error, "Dialog % of module % has no layout and is not shown"};

std::vector<ModalDialog*>& RunningDialogs() {
  static std::vector<ModalDialog*> dialogs;
  return dialogs;
}

void Forget(ModalDialog* dialog) {
  std::vector<ModalDialog*>& running = RunningDialogs();
  running.erase(std::remove(running.begin(), running.end(), dialog), running.end());
}

}  // namespace

ModalDialog::~ModalDialog() { Forget(this); }

ModalDialog* ModalDialog::GetInnermost() {
  std::vector<ModalDialog*>& running = RunningDialogs();
  return running.empty() ? nullptr : running.back();
}

bool ModalDialog::Invoke() {
  QN_CHECK_USER_INTERFACE_THREAD();
  if (!IsValid()) {
    QN::logger.Write(kInvalidDialog, GetResourceId(), GetResourceModule());
    return false;
  }
  if (running_) QN_THROW(QN::LogicErrorException, "The dialog is already running.");
  running_ = true;
  closing_ = false;
  response_ = 0;
  RunningDialogs().push_back(this);
  // Set up before Open so that the dialog also leaves the list and is closed when Open or the loop
  // throws.
  QN::ScopeExit endOfRun([this] {
    Forget(this);
    closeRequests_.clear();
    running_ = false;
    PanelAccess::Close(*this);
  });
  Open();
  Testing::Hooks::ModalDialogOpened(*this);
  RunLoop();
  return response_ == 1;
}

void ModalDialog::RunLoop() {
  auto lastProgress = std::chrono::steady_clock::now();
  int watchdogFired = 0;
  while (!closing_) {
    // Noted before the request is handled, because handling removes it from the queue and a
    // refused request still counts as progress.
    bool progress = !closeRequests_.empty();
    if (HandleCloseRequest()) return;
    if (EventLoop::Pump() > 0) progress = true;
    if (closing_) return;
    EventLoop::DeliverUpdates();
    EventLoop::SendIdle();
    if (progress || !closeRequests_.empty() || closing_) {
      lastProgress = std::chrono::steady_clock::now();
      continue;
    }
    // The count lasts for the whole run and progress does not reset it, so a second firing forces
    // response 2 even long after the first.
    if (Testing::Hooks::CheckWatchdog(*this, lastProgress)) {
      // Cancelled first; a dialog that refuses even that is closed without asking, so the run ends.
      if (++watchdogFired >= 2) {
        response_ = 2;
        closing_ = true;
        return;
      }
      PostCloseRequest(2);
      lastProgress = std::chrono::steady_clock::now();
      continue;
    }
    EventLoop::Rest();
  }
}

bool ModalDialog::HandleCloseRequest() {
  if (closeRequests_.empty()) return false;
  short response = closeRequests_.front();
  // Removed before asking, so a refused request is not asked again on the next turn.
  closeRequests_.pop_front();
  return SendCloseRequest(response);
}

void ModalDialog::PostCloseRequest(short response) {
  QN_CHECK_USER_INTERFACE_THREAD();
  closeRequests_.push_back(response);
}

// Returns true only if this call closes the dialog; a refusal leaves it running with its response
// unchanged.
bool ModalDialog::SendCloseRequest(short response) {
  QN_CHECK_USER_INTERFACE_THREAD();
  if (!running_ || closing_) return false;
  if (!AskToClose(response)) return false;
  response_ = response;
  closing_ = true;
  return true;
}

}  // namespace VX
