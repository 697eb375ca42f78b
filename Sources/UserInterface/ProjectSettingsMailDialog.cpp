/*
 * Shows the recipients of a message and lets the user type its text, leaving the sending to the
 * caller. The constructor attaches the dialog to itself and to both buttons, and the destructor
 * undoes each of these.
 */
#include "UserInterface/ProjectSettingsMailDialog.hpp"

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "Messaging/UserUtils.hpp"

using OVC::Follow;

ProjectSettingsMailDialog::ProjectSettingsMailDialog()
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      sendButton_(*this, kSendButton),
      cancelButton_(*this, kCancelButton),
      recipients_(*this, kRecipientsText),
      message_(*this, kMessageEdit),
      separator_(*this, kSeparator) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  sendButton_.Attach(*this);
  cancelButton_.Attach(*this);
}

ProjectSettingsMailDialog::~ProjectSettingsMailDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  sendButton_.Detach(*this);
  cancelButton_.Detach(*this);
}

void ProjectSettingsMailDialog::SetRecipients(LoginList logins, QN::UniString projectId) {
  // Two names A and B give "A; B; ", with the last separator kept; an empty list gives an empty
  // text.
  QN::UniString text;
  for (const QN::UniString& login : logins) {
    text += UserUtils::Instance().GetFullName(login, projectId);
    text += "; ";
  }
  recipients_.SetText(text);
}

void ProjectSettingsMailDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, sendButton_, &cancelButton_);
}

void ProjectSettingsMailDialog::PanelResized(const VX::PanelResizeEvent& event) {
  // If the window grows by 40 across and 20 down, the message grows by both, the recipients only
  // widen by 40, and the buttons keep their size and shift.
  OVC::ApplyResizeTable(*this, event,
                        {{sendButton_, Follow::MoveX | Follow::MoveY},
                         {cancelButton_, Follow::MoveX | Follow::MoveY},
                         {separator_, Follow::MoveY | Follow::GrowX},
                         {recipients_, Follow::GrowX},
                         {message_, Follow::GrowX | Follow::GrowY}});
}
