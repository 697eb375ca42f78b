#pragma once

#include <memory>

#include <Orvane/Server/Management/V1/ProjectMember.hpp>
#include <QN/HashTable.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/SimpleTab.hpp>

namespace Orvane::Server::ManagementTool::GUI {

class PSUsersPage_14;

// "Users and Roles" (32437): the users page of the project settings (PSUsersPage_14) alone, editable, for the
// member set of a project about to be shared, which the page edits in place as the user works; the joined
// users are not shown. OK and Cancel close the dialog; the edits are made already, so a caller that drops a
// cancelled dialog's edits gives it a copy. The dialog owns its page and releases it. The page reads the users and
// roles of the server connection manager's current server.
//
// Thread rules: user-interface thread only.
class UsersAndRolesDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32437;
  enum Item : short { kOkButton = 1, kCancelButton = 2, kTabArea = 3, kListText = 4, kNoteText = 5 };

  // REQUIRES: `members` outlives the dialog.
  explicit UsersAndRolesDialog(QN::HashSet<Orvane::Server::Management::V1::ProjectMember>& members);
  ~UsersAndRolesDialog() override;

 private:
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::SimpleTab tabArea_;
  VX::LeftText listText_;
  VX::LeftText noteText_;
  std::unique_ptr<PSUsersPage_14> usersPage_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
