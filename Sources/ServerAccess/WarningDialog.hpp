#pragma once

#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// "Warning!" (32435): says that the administrator's user name or password were wrong. "Try Again" accepts,
// "Cancel" cancels.
//
// Thread rules: user-interface thread only.
class WarningDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32435;
  enum Item : short { kTryAgainButton = 1, kCancelButton = 2 };

  WarningDialog();
  ~WarningDialog() override;

 private:
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  VX::Button tryAgainButton_;
  VX::Button cancelButton_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
