#include "Messaging/ErrorMailSendingDialog.hpp"

#include "Base/UIUtilities.hpp"

namespace OVC {

namespace {

constexpr VX::ResourceId kDialogId = 32028;
constexpr short kOkItem = 1;
constexpr short kDoNotShowAgainItem = 2;
constexpr short kAccept = 1;

}  // namespace

ErrorMailSendingDialog::ErrorMailSendingDialog()
    : VX::ModalDialog(GetLibResModule(), kDialogId),
      okButton_(*this, kOkItem),
      doNotShowAgain_(*this, kDoNotShowAgainItem) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
}

ErrorMailSendingDialog::~ErrorMailSendingDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Detach(*this);
}

void ErrorMailSendingDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &okButton_) PostCloseRequest(kAccept);
}

}  // namespace OVC
