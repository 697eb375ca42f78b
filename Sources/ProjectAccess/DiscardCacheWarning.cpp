/*
 * Builds the offline discard confirmation from its dialog resource, fills in the warning text when
 * the panel opens, and leaves it to CloseOnOkOrCancel to turn a click on either button into the
 * dialog's answer.
 */
#include "ProjectAccess/DiscardCacheWarning.hpp"

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"

namespace OVC {

namespace {

constexpr int16_t kWarningTexts = 31034;

}  // namespace

DiscardCacheWarning::DiscardCacheWarning()
    : VX::ModalDialog(GetLibResModule(), kDialogId),
      discardButton_(*this, kDiscardButton),
      cancelButton_(*this, kCancelButton),
      warningText_(*this, kWarningText) {
  // The cast picks the panel observer base for this registration; the destructor undoes the same
  // three registrations.
  Attach(static_cast<VX::PanelObserver&>(*this));
  discardButton_.Attach(*this);
  cancelButton_.Attach(*this);
}

DiscardCacheWarning::~DiscardCacheWarning() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  discardButton_.Detach(*this);
  cancelButton_.Detach(*this);
}

void DiscardCacheWarning::PanelOpened(const VX::PanelOpenEvent&) {
  warningText_.SetText(GetLibResIndString(kWarningTexts, 1));
}

void DiscardCacheWarning::ButtonClicked(const VX::ButtonClickEvent& event) {
  CloseOnOkOrCancel(*this, event, discardButton_, &cancelButton_);
}

}  // namespace OVC
