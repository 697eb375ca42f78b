#include "ManagementCore/AsyncDialogResponse.hpp"

#include <QN/ThreadChecker.hpp>

namespace Orvane::Server::ManagementTool::GUI {

namespace {
constexpr short kAccept = 1;
constexpr short kCancel = 2;
}  // namespace

void AsyncDialogResponse::SetDialog(VX::ModalDialog* dialog) {
  QN_CHECK_USER_INTERFACE_THREAD();
  dialog_ = dialog;
}

void AsyncDialogResponse::CloseDialog() {
  QN_CHECK_USER_INTERFACE_THREAD();
  if (dialog_ == nullptr) return;
  dialog_->PostCloseRequest(HasSucceeded() ? kAccept : kCancel);
  dialog_ = nullptr;
}

void AsyncDialogResponse::RunResponse() { CloseDialog(); }

}  // namespace Orvane::Server::ManagementTool::GUI
