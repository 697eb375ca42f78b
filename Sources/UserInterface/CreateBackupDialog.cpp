/*
 * Offers a proposed name for editing and lets the create button follow the text: its state is
 * worked out when the panel opens and again on each text change. The constructor sets the text
 * before it attaches the observers, so the opening event, not that first SetText, is what gives
 * the button its initial state.
 */
#include "UserInterface/CreateBackupDialog.hpp"

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI {

CreateBackupDialog::CreateBackupDialog(const QN::UniString& name)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      createButton_(*this, kCreateButton),
      cancelButton_(*this, kCancelButton),
      nameEdit_(*this, kNameEdit) {
  nameEdit_.SetText(name);
  Attach(static_cast<VX::PanelObserver&>(*this));
  createButton_.Attach(*this);
  cancelButton_.Attach(*this);
  nameEdit_.Attach(static_cast<VX::TextEditObserver&>(*this));
}

CreateBackupDialog::~CreateBackupDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  createButton_.Detach(*this);
  cancelButton_.Detach(*this);
  nameEdit_.Detach(static_cast<VX::TextEditObserver&>(*this));
}

void CreateBackupDialog::PanelOpened(const VX::PanelOpenEvent&) { UpdateCreateButton(); }

void CreateBackupDialog::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{createButton_, Follow::MoveX}, {cancelButton_, Follow::MoveX}, {nameEdit_, Follow::GrowX}});
}

void CreateBackupDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, createButton_, &cancelButton_);
}

void CreateBackupDialog::TextEditChanged(const VX::TextEditChangeEvent&) { UpdateCreateButton(); }

// Only an empty text turns the button off. The text is not trimmed here, so a single blank counts
// as a name.
void CreateBackupDialog::UpdateCreateButton() { createButton_.SetStatus(!nameEdit_.GetText().IsEmpty()); }

}  // namespace Orvane::Server::ManagementTool::GUI
