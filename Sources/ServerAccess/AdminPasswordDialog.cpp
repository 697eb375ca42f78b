/*
 * Shows a small login form and hands back the two texts typed into it. The constructor picks the
 * note and registers the observers, resizing touches only the width, and the buttons close the
 * dialog. The typed values stay in the edits, so a caller must fetch them before destroying the
 * dialog.
 */
#include "ServerAccess/AdminPasswordDialog.hpp"

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int16_t kNotes = 32113;

}  // namespace

AdminPasswordDialog::AdminPasswordDialog(DialogType type)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      cancelButton_(*this, kCancelButton),
      note_(*this, kNote),
      topSeparator_(*this, kTopSeparator),
      userNameEdit_(*this, kUserNameEdit),
      passwordEdit_(*this, kPasswordEdit),
      bottomSeparator_(*this, kBottomSeparator) {
  // The enumerator's value is also the note's index in the string list, so only 1 and 2 may reach
  // the lookup. Other values clear the note's text.
  const bool hasNote = type == RegisterNewUser || type == CreateSupportPackage;
  note_.SetText(hasNote ? OVC::GetLibResIndString(kNotes, static_cast<int16_t>(type)) : QN::UniString());
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
}

// Detaches while the buttons still exist; they are destroyed after this body.
AdminPasswordDialog::~AdminPasswordDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Detach(*this);
  cancelButton_.Detach(*this);
}

void AdminPasswordDialog::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  // Passes the width change on with a height change of 0, so the table cannot react to vertical
  // resizing.
  const VX::PanelResizeEvent horizontal(*event.GetSource(), event.GetHorizontalChange(), 0);
  OVC::ApplyResizeTable(*this, horizontal,
                        {{okButton_, Follow::MoveX},
                         {cancelButton_, Follow::MoveX},
                         {topSeparator_, Follow::GrowX},
                         {userNameEdit_, Follow::GrowX},
                         {passwordEdit_, Follow::GrowX},
                         {bottomSeparator_, Follow::GrowX}});
}

void AdminPasswordDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_);
}

}  // namespace Orvane::Server::ManagementTool::GUI
