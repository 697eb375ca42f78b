#include "ManagementCore/AsyncDialogResponse.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {
constexpr short kAccept = 1;
constexpr short kCancel = 2;
}  // namespace

void AsyncDialogResponse::RunResponse() {
  if (dialog_ != nullptr) dialog_->PostCloseRequest(HasSucceeded() ? kAccept : kCancel);
}

}  // namespace Orvane::Server::ManagementTool::GUI
