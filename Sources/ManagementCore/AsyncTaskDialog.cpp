/*
 * Runs a request and waits for it, showing a modal dialog only when the wait outlasts the delay.
 * Invoke sets response_ and executing_ for the panel handlers to use. While the dialog is modal,
 * the request's end closes it through the response or through PanelIdle, and a cancel reaches the
 * request in PanelCloseRequested.
 */
#include "ManagementCore/AsyncTaskDialog.hpp"

#include <QN/Clock.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/ThreadChecker.hpp>
#include <VX/Events.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int16_t kTextsList = 32100;
constexpr int16_t kCommunicatingText = 37;
constexpr int16_t kPleaseWaitText = 38;
constexpr uint64_t kTextPeriodSeconds = 3;
constexpr int32_t kOpenState = 1;

}  // namespace

bool AsyncTaskDialog::hasDialogInvoked = false;

AsyncTaskDialog::AsyncTaskDialog(QN::CountedPtr<Core::AsyncTaskExecuting::Task> task, uint32_t delayMs,
                                 QN::Executor* executor)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      task_(std::move(task)),
      executor_(executor),
      delayMs_(delayMs),
      text_(*this, kMessageText),
      cancelButton_(*this, kCancelButton),
      icon_(*this, kIcon),
      lastTextChange_(QN::clockManager.GetCurrentTicks()) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  cancelButton_.Attach(*this);
  // Idle events drive both the changing text and the check for a finished request in PanelIdle.
  EnableIdleEvent(/*sendToChildren=*/false);
  text_.SetText(OVC::GetLibResIndString(kTextsList, kCommunicatingText));
}

AsyncTaskDialog::~AsyncTaskDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  cancelButton_.Detach(*this);
}

bool AsyncTaskDialog::Invoke() {
  QN_CHECK_USER_INTERFACE_THREAD();
  auto* response = new AsyncDialogResponse(this);
  Core::AsyncTaskExecuting executing(task_, response, executor_);
  response_ = response;
  executing_ = &executing;
  // Declared after executing, so it runs before executing is destroyed, on every return. The
  // response may outlive this call through other references and must not keep a pointer to this
  // dialog.
  QN::ScopeExit forget([this] {
    response_->SetDialog(nullptr);
    response_ = nullptr;
    executing_ = nullptr;
  });

  const QN::CountedPtr<Core::AsyncTaskExecuting::Response>& outcome = executing.GetResponse();
  // A refused request has failed already: no dialog for any delay. (A request that is merely finished by now
  // still shows the dialog when the delay is 0.)
  if (executing.IsRefused() || (delayMs_ != 0 && outcome->Wait(delayMs_))) {
    // With a delay of 500, a request that ends after 200 ms returns its outcome here and no dialog
    // appears.
    executing.CancelTask();
    return outcome->HasSucceeded();
  }
  // Tested only after the delay, so a request that ends in time still returns its outcome while
  // another waiting dialog is open.
  if (hasDialogInvoked) {
    executing.CancelTask();
    return false;
  }
  return ShowModally();
}

bool AsyncTaskDialog::ShowModally() {
  hasDialogInvoked = true;
  QN::ScopeExit clear([] { hasDialogInvoked = false; });
  return VX::ModalDialog::Invoke();
}

void AsyncTaskDialog::PanelOpened(const VX::PanelOpenEvent&) { stateGuard_.Init(kOpenState); }

void AsyncTaskDialog::PanelIdle(const VX::PanelIdleEvent&) {
  if (response_ != nullptr && response_->IsFinished()) {
    response_->CloseDialog();
    return;
  }
  const uint64_t now = QN::clockManager.GetCurrentTicks();
  // At 1000 ticks per second and a last change at 5000, the text changes at the first idle event
  // from tick 8001 on.
  if (now > lastTextChange_ + kTextPeriodSeconds * QN::clockManager.GetTicksPerSecond()) {
    lastTextChange_ = now;
    AlternateText();
  }
}

void AsyncTaskDialog::AlternateText() {
  const QN::UniString communicating = OVC::GetLibResIndString(kTextsList, kCommunicatingText);
  // The shown text is itself the state, so no separate flag has to be kept in step.
  text_.SetText(text_.GetText() == communicating ? OVC::GetLibResIndString(kTextsList, kPleaseWaitText)
                                                 : communicating);
}

void AsyncTaskDialog::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool*) {
  if (!event.IsCancelled()) return;
  // The dialog closes itself only once the request has ended; a cancel before that is the user's.
  cancelledByUser_ = response_ != nullptr && !response_->IsFinished();
  if (executing_ != nullptr) executing_->CancelTask();
  cancelled_ = true;
}

void AsyncTaskDialog::PanelClosed(const VX::PanelCloseEvent&) {
  // From here on the end of the request finds no dialog to post to.
  if (response_ != nullptr) response_->SetDialog(nullptr);
  stateGuard_.Finish();
}

void AsyncTaskDialog::PanelResized(const VX::PanelResizeEvent& event) { OVC::ApplyResizeTable(*this, event, {}); }

void AsyncTaskDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  // Goes through the close request, so that PanelCloseRequested alone handles cancelling.
  if (event.GetSource() == &cancelButton_) PostCloseRequest(VX::kCancel);
}

}  // namespace Orvane::Server::ManagementTool::GUI
