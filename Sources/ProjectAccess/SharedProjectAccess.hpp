#pragma once

#include <cstdint>

#include <IO/Location.hpp>

namespace OVCB {
class ProjectConnectionManagerInterface;
}
namespace Orvane::Server::ManagementTool::GUI {
class ServerFilter;
}
namespace QN {
class UniString;
}

// The host's entry points for choosing a shared project to open or join, checking the password of a cached
// project and ending a project's session on its server. Each logs the user in as needed, runs its dialogs
// modally and keeps no state between calls.
//
// Thread rules: user-interface thread only.

namespace OVC {

// What the open dialog asks before it accepts a chosen project: nothing, or an administrator login with the
// administrator dialog of kind 1 or 2. Any other value the host passes asks for nothing.
enum AdminPasswordDialogType : int32_t { NoAdminPassword = 0, AdminPasswordDialog1 = 1, AdminPasswordDialog2 = 2 };

struct BrowseProjectOptions {
  const Orvane::Server::ManagementTool::GUI::ServerFilter* filter = nullptr;  // the servers offered
  bool includeCachedProjects = false;
  bool selectMode = false;                // ask to select a project rather than to open or join one
  bool offerNewInstanceAndImport = true;  // the new-instance box and the travel pack import
  AdminPasswordDialogType adminPasswordDialog = NoAdminPassword;
};

// Lets the user choose a project (or a travel pack to import). `project` is the current project location
// (empty: none) and receives the chosen one in the "orvane" form, with the server's internal host. With a
// null `project` nothing happens. `chosen` is set true only when a project was chosen; `travelPack` (may be
// null) is emptied and receives a chosen travel pack; `newInstance` (may be null) the new-instance box;
// `showJoinInfo` (may be null) whether the join information is shown, on input and as the dialog left it.
// A cache file that cannot be opened shows alert 31036 with its path. REQUIRES: `chosen` is not null.
void BrowseProject(bool* chosen, IO::Location* project, IO::Location* travelPack, bool* newInstance, bool* showJoinInfo,
                   const BrowseProjectOptions& options);

class IBrowseShareableProjectCallback;

struct ShareProjectOptions {
  const Orvane::Server::ManagementTool::GUI::ServerFilter* filter = nullptr;  // the servers offered
  const QN::UniString* projectName = nullptr;           // proposed in the share dialog; null: none
  IBrowseShareableProjectCallback* callback = nullptr;  // told the choices while the dialog runs
};

// Lets a project manager share the host's current project on a server: logs the user in (as a project
// manager) unless a user is remembered, then runs the share dialog, which creates the project on the server.
// True when it did: `location` receives the new project's location in the "orvane" form, with the server's
// internal host, and `join` (may be null) whether the host is to join it. `join` is set true first; without a
// remembered user after the login nothing is shown and false returned. REQUIRES: `location` is not null.
bool BrowseShareableProject(IO::Location* location, bool* join, const ShareProjectOptions& options);

// True when the user may go on with the cached project of `manager`: the password of its location equals
// the non-empty password remembered for its user and server, or, unless `noDialog`, the user typed that
// password in the failed-login dialog (asked again until it matches or the user cancels).
bool AuthenticateOnCache(OVCB::ProjectConnectionManagerInterface* manager, bool noDialog);

// Closes the project's session on its server; on success the manager drops its cache descriptor. Logs
// "Succeeded" or "Failed" with the host, port and user. Never throws.
bool CloseSession(OVCB::ProjectConnectionManagerInterface* manager);

namespace Inner {
// The administrator check the open dialog gets for the host's value: 1 and 2 unchanged, anything else 0.
int32_t AdministratorCheckOf(int32_t adminPasswordDialogType);
}  // namespace Inner

}  // namespace OVC
