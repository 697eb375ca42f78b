/*
 * Turns the end of a request into a close request to its waiting dialog. CloseDialog forgets the
 * dialog after posting, so a second call, such as one from the dialog's idle handler, does
 * nothing.
 */
#include "ManagementCore/AsyncDialogResponse.hpp"

#include <QN/ThreadChecker.hpp>

namespace Orvane::Server::ManagementTool::GUI {

void AsyncDialogResponse::SetDialog(VX::ModalDialog* dialog) {
  QN_CHECK_USER_INTERFACE_THREAD();
  dialog_ = dialog;
}

void AsyncDialogResponse::CloseDialog() {
  QN_CHECK_USER_INTERFACE_THREAD();
  if (dialog_ == nullptr) return;
  dialog_->PostCloseRequest(HasSucceeded() ? VX::kAccept : VX::kCancel);
  dialog_ = nullptr;
}

void AsyncDialogResponse::RunResponse() { CloseDialog(); }

}  // namespace Orvane::Server::ManagementTool::GUI
