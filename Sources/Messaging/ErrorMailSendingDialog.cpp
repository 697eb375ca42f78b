/*
 * Attaches the dialog as observer to its own panel and OK button on construction and detaches both
 * on destruction; clicks go to a shared closing helper, which gets a null cancel button because
 * the dialog has none.
 */
#include "Messaging/ErrorMailSendingDialog.hpp"

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"

namespace OVC {

ErrorMailSendingDialog::ErrorMailSendingDialog()
    : VX::ModalDialog(GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      doNotShowAgain_(*this, kDoNotShowAgainCheck) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
}

ErrorMailSendingDialog::~ErrorMailSendingDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Detach(*this);
}

void ErrorMailSendingDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  CloseOnOkOrCancel(*this, event, okButton_, /*cancel=*/nullptr);
}

}  // namespace OVC
