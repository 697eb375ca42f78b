#pragma once

#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/CheckBox.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>

namespace OVC {

// "Message Sending Error" (32028): tells the user that a message could not be sent. "OK" accepts; the check
// box "Do not show again!" says whether the user wants to see it again, which the caller stores.
//
// Thread rules: user-interface thread only.
class ErrorMailSendingDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32028;
  enum Item : short { kOkButton = 1, kDoNotShowAgainCheck = 2 };

  ErrorMailSendingDialog();
  ~ErrorMailSendingDialog() override;

  // Whether "Do not show again!" is ticked.
  bool IsDoNotShowAgainChecked() const { return doNotShowAgain_.IsChecked(); }

 private:
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  VX::Button okButton_;
  VX::CheckBox doNotShowAgain_;
};

}  // namespace OVC
