/*
 * Keeps the name edit and the copied name in step with the user's choices and puts a confirmation
 * before an overwrite. The constructor sets the starting state first and attaches the observers
 * afterwards; name_ itself starts as the caller's text. A change of the radios enables or disables
 * the edit, typing refreshes name_, and a close is judged in one place, PanelCloseRequested.
 */
#include "UserInterface/RollbackDialog.hpp"

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr short kOverwriteAnswer = 1;

}  // namespace

RollbackDialog::RollbackDialog(const QN::UniString& name)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      name_(name),
      rollbackButton_(*this, kRollbackButton),
      cancelButton_(*this, kCancelButton),
      overwriteRadio_(*this, kOverwriteRadio),
      newProjectRadio_(*this, kNewProjectRadio),
      nameEdit_(*this, kNameEdit) {
  nameEdit_.SetText(name);
  nameEdit_.Disable();
  overwriteRadio_.Select();
  Attach(static_cast<VX::PanelObserver&>(*this));
  rollbackButton_.Attach(*this);
  cancelButton_.Attach(*this);
  overwriteRadio_.Attach(static_cast<VX::RadioItemObserver&>(*this));
  newProjectRadio_.Attach(static_cast<VX::RadioItemObserver&>(*this));
  nameEdit_.Attach(static_cast<VX::TextEditObserver&>(*this));
}

// Members outlive this body, so the items are still there to be detached from; an observer
// attached in the constructor needs its line here.
RollbackDialog::~RollbackDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  rollbackButton_.Detach(*this);
  cancelButton_.Detach(*this);
  overwriteRadio_.Detach(static_cast<VX::RadioItemObserver&>(*this));
  newProjectRadio_.Detach(static_cast<VX::RadioItemObserver&>(*this));
  nameEdit_.Detach(static_cast<VX::TextEditObserver&>(*this));
}

void RollbackDialog::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{rollbackButton_, Follow::MoveX}, {cancelButton_, Follow::MoveX}, {nameEdit_, Follow::GrowX}});
}

void RollbackDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, rollbackButton_, &cancelButton_);
}

// Asked here rather than at the button, so that every accepted close (Return too) needs the same answer.
void RollbackDialog::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  // The order of the tests matters: the alert comes up only for an accepted close with overwrite
  // selected, so Cancel closes without a question.
  if (event.IsAccepted() && IsOverwriteSelected() && OVC::LibResAlert(kOverwriteAlertId) != kOverwriteAnswer) {
    *accepted = false;
  }
}

void RollbackDialog::TextEditChanged(const VX::TextEditChangeEvent&) { name_ = nameEdit_.GetText(); }

void RollbackDialog::RadioItemChanged(const VX::RadioItemChangeEvent&) { nameEdit_.SetStatus(!IsOverwriteSelected()); }

}  // namespace Orvane::Server::ManagementTool::GUI
