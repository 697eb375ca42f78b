#pragma once

#include <VX/ModalDialog.hpp>

#include "ManagementCore/AsyncTaskExecuting.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The response of a request waited for behind a waiting dialog: when the request ends, it closes the dialog
// it points to, with accept when the request succeeded and cancel otherwise.
//
// Thread rules: user-interface thread only (debug builds abort on other threads). The outcome it inherits
// from Response: any thread.
class AsyncDialogResponse : public Core::AsyncTaskExecuting::Response {
 public:
  AsyncDialogResponse() = default;
  explicit AsyncDialogResponse(VX::ModalDialog* dialog) : dialog_(dialog) {}

  // The dialog to close (null: none, once the dialog is closed or gone).
  void SetDialog(VX::ModalDialog* dialog);
  // Asks the dialog, once, to close: with accept when the request succeeded, with cancel otherwise; then
  // forgets it. Nothing when there is no dialog. REQUIRES: the response is finished.
  void CloseDialog();

 protected:
  void RunResponse() override;

 private:
  VX::ModalDialog* dialog_ = nullptr;
};

}  // namespace Orvane::Server::ManagementTool::GUI
