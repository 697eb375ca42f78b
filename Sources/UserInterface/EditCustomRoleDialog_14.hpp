#pragma once

#include "UserInterface/EditCustomRoleDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The custom role dialog of the users page for servers of module version above 13 (second generation).
//
// Thread rules: user-interface thread only.
class EditCustomRoleDialog_14 final : public EditCustomRoleDialog {
 public:
  using EditCustomRoleDialog::EditCustomRoleDialog;
};

}  // namespace Orvane::Server::ManagementTool::GUI
