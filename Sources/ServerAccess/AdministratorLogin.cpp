/*
 * Repeats an administrator login until the server accepts one or the user gives up. Each round
 * shows the form, checks the input on the server and, after a refusal, asks whether to try again.
 */
#include "ServerAccess/AdministratorLogin.hpp"

#include <optional>

#include "ServerAccess/LoginFunctions.hpp"
#include "ServerAccess/WarningDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {

bool AuthenticateAdministratorWithDialog(const QN::UniString& host, uint16_t port,
                                         AdminPasswordDialog::DialogType dialogType, QN::UniString* user,
                                         QN::UniString* password) {
  for (;;) {
    // Built anew in every round, so a refused name and password are not shown again.
    std::optional<AdminPasswordDialog> dialog(std::in_place, dialogType);
    if (!dialog->Invoke()) return false;
    const QN::UniString name = dialog->GetUserName();
    const QN::UniString secret = dialog->GetUserPasswd();
    if (AuthenticateOnServer(host, port, name, secret, Core::UserGroupType::AdministratorGroup, LoginResult::Login, {},
                             /*skipVersionCheck=*/false)) {
      // Written only after a successful check, which keeps the caller's strings untouched on both
      // ways out with false.
      if (user != nullptr) *user = name;
      if (password != nullptr) *password = secret;
      return true;
    }
    // Destroys the login form before the warning opens; the texts were copied out above.
    dialog.reset();
    WarningDialog warning;
    if (!warning.Invoke()) return false;
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
