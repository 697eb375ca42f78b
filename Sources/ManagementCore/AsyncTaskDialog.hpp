#pragma once

#include <cstdint>

#include <QN/Executor.hpp>
#include <QN/MessageTarget.hpp>
#include <QN/Ref.hpp>
#include <VX/Button.hpp>
#include <VX/ItemObservers.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>

#include "ManagementCore/AsyncDialogResponse.hpp"
#include "ManagementCore/AsyncTaskExecuting.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// Waits for one request behind the modal "Communicating with Server" dialog (32420). The dialog appears
// only when the request outlives the delay (at once for a delay of 0), alternates its text every 3 seconds,
// and closes by itself when the request ends: with accept when it succeeded, with cancel when it failed.
// The user's Cancel ends the wait; the request runs on and its outcome is dropped. A request that the
// executor refuses fails at once, without the dialog, whatever the delay.
//
// At most one waiting dialog is on screen: a wait that would show a second one returns false at once.
//
// Thread rules: user-interface thread only.
class AsyncTaskDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32420;
  enum Item : short { kMessageText = 1, kCancelButton = 2, kIcon = 3 };

  // `executor` null: the request gets a thread of its own.
  AsyncTaskDialog(QN::CountedPtr<Core::AsyncTaskExecuting::Task> task, uint32_t delayMs, QN::Executor* executor);
  ~AsyncTaskDialog() override;

  // Runs the request and waits; true when it ran and succeeded.
  bool Invoke();
  // Whether the wait ended by a cancel: the user's, or the dialog's own after a failed request.
  bool IsCancelled() const { return cancelled_; }
  // Whether the user's Cancel ended the wait before the request did.
  bool IsCancelledByUser() const { return cancelledByUser_; }

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelClosed(const VX::PanelCloseEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  bool ShowModally();
  void AlternateText();

  Core::AsyncTaskExecuting* executing_ = nullptr;  // only while Invoke runs
  QN::CountedPtr<Core::AsyncTaskExecuting::Task> task_;
  AsyncDialogResponse* response_ = nullptr;  // only while Invoke runs; owned by the counted references
  QN::Executor* executor_;
  uint32_t delayMs_;
  QN::MessageTarget::StateGuard stateGuard_;  // active while the dialog is open
  VX::LeftText text_;
  VX::Button cancelButton_;
  VX::IconItem icon_;
  uint64_t lastTextChange_;
  bool cancelled_ = false;
  bool cancelledByUser_ = false;

  // True while a waiting dialog is modal.
  static bool hasDialogInvoked;
};

}  // namespace Orvane::Server::ManagementTool::GUI
