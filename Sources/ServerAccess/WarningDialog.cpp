/*
 * Registers the dialog as observer of its own panel and of both buttons, undoes that in the
 * destructor, and turns a button click into closing the dialog, with tryAgainButton_ taking the OK
 * part.
 */
#include "ServerAccess/WarningDialog.hpp"

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI {

WarningDialog::WarningDialog()
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      tryAgainButton_(*this, kTryAgainButton),
      cancelButton_(*this, kCancelButton) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  tryAgainButton_.Attach(*this);
  cancelButton_.Attach(*this);
}

WarningDialog::~WarningDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  tryAgainButton_.Detach(*this);
  cancelButton_.Detach(*this);
}

void WarningDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, tryAgainButton_, &cancelButton_);
}

}  // namespace Orvane::Server::ManagementTool::GUI
