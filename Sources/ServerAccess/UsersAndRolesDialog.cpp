/*
 * Wraps a users page in a modal dialog that handles only resizing and closing. The constructor
 * builds the page over the caller's member set and registers the dialog with itself and its
 * buttons; the destructor withdraws those registrations.
 */
#include "ServerAccess/UsersAndRolesDialog.hpp"

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "UserInterface/PSUsersPage_14.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// tabArea_ is declared before usersPage_, so it exists when the page is built on it and is
// destroyed after the page.
UsersAndRolesDialog::UsersAndRolesDialog(QN::HashSet<Orvane::Server::Management::V1::ProjectMember>& members)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      cancelButton_(*this, kCancelButton),
      tabArea_(*this, kTabArea),
      listText_(*this, kListText),
      noteText_(*this, kNoteText),
      usersPage_(std::make_unique<PSUsersPage_14>(members, tabArea_, UsersPageMembers::OpenMode::Editable,
                                                  QN::UniString(), /*showJoinedUsers=*/false)) {
  // The cast picks the panel observer base, as the dialog is a button observer too.
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
}

UsersAndRolesDialog::~UsersAndRolesDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Detach(*this);
  cancelButton_.Detach(*this);
}

void UsersAndRolesDialog::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  // listText_ has no row here, so this table gives it no resize rule.
  OVC::ApplyResizeTable(*this, event,
                        {{okButton_, Follow::MoveX | Follow::MoveY},
                         {cancelButton_, Follow::MoveX | Follow::MoveY},
                         {tabArea_, Follow::GrowX | Follow::GrowY},
                         {noteText_, Follow::MoveY | Follow::GrowX}});
}

void UsersAndRolesDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_);
}

}  // namespace Orvane::Server::ManagementTool::GUI
