#pragma once

#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>

namespace OVC {

// "Discard Changes (offline)" (31041): confirms discarding the local changes of a project whose server cannot
// be reached, telling that the project cannot be worked on offline afterwards. "Discard Anyway" accepts,
// "Cancel" cancels.
//
// Thread rules: user-interface thread only.
class DiscardCacheWarning : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 31041;
  enum Item : short { kDiscardButton = 1, kCancelButton = 2, kWarningText = 4 };

  DiscardCacheWarning();
  ~DiscardCacheWarning() override;

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  VX::Button discardButton_;
  VX::Button cancelButton_;
  VX::LeftText warningText_;
};

}  // namespace OVC
