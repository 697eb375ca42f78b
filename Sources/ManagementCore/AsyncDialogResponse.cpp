#include "ManagementCore/AsyncDialogResponse.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {
constexpr short kAccept = 1;
constexpr short kCancel = 2;
}  // namespace

void AsyncDialogResponse::CloseDialog() {
  if (dialog_ == nullptr) return;
  dialog_->PostCloseRequest(HasSucceeded() ? kAccept : kCancel);
  dialog_ = nullptr;
}

void AsyncDialogResponse::RunResponse() { CloseDialog(); }

}  // namespace Orvane::Server::ManagementTool::GUI
