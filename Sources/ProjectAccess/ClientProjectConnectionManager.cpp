/*
 * Ties one opened project's connection manager to its cache descriptor and to the broadcast of
 * descriptor writes. The constructor hands descriptor and user attributes to the base and then
 * attaches; from then on writes for the same cache folder are copied in. A password change goes to
 * the descriptor, then the base, then the shared server connection if that serves this project.
 * Apart from construction and destruction, the work starts from GetOwnDescriptor and does nothing
 * when it yields null.
 */
#include "ProjectAccess/ClientProjectConnectionManager.hpp"

#include <memory>

#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/Permission.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"

namespace OVC {

namespace Core = Orvane::Server::ManagementTool::Core;

namespace {

// Whether the server connection manager works with the project's server, as the project's user.
bool WorksWith(const Core::ServerConnectionManager& server, const Inner::ProjectConnectionInfo& project) {
  // The login is compared first, so the address comparison runs only when the users are equal.
  return server.GetUserName() == project.userName &&
         OVCB::ConnectionValidator::GetInstance().CheckAddressesEqual(server.GetServerName(), project.serverName,
                                                                      /*lookUp=*/true);
}

}  // namespace

ClientProjectConnectionManager::ClientProjectConnectionManager(const IO::Location& projectLocation, bool primary)
    : OVCB::ProjectConnectionManager(projectLocation, primary ? Secondary::No : Secondary::Yes) {
  try {
    bool isNew = false;
    std::unique_ptr<CachedProjectInfo> descriptor = registeredProjects.CreateCachedProjectInfo(projectLocation, isNew);
    if (descriptor) {
      auto attributes = std::make_unique<OVCB::UserAttributes>();
      // Reads the descriptor while the local pointer still owns it; after the release below that
      // pointer is null. A throw here also leaves the base with neither object.
      OVCB::Permission::GetUserAttributes(descriptor->GetLogonId(), descriptor->GetRoleName(),
                                          descriptor->GetPermissions(), *attributes);
      // The flag is true for a cache that already existed and false for one just made.
      SetCachedProjectInfo(descriptor.release(), !isNew);
      SetUserAttributes(attributes.release());
    }
    // Attached last, so a throw from the register skips it. A null descriptor without a throw
    // still attaches, and ContentWrittenToDisc then returns early.
    cachedProjectInfoObserver.Attach(*this);
  } catch (...) {
    // The manager works without a descriptor.
  }
}

// The broadcast outlives every manager, so staying attached would leave it calling a destroyed
// object.
ClientProjectConnectionManager::~ClientProjectConnectionManager() { cachedProjectInfoObserver.Detach(*this); }

CachedProjectInfo* ClientProjectConnectionManager::GetOwnDescriptor() {
  // Null both when the base holds no descriptor and when it holds one of another type.
  return dynamic_cast<CachedProjectInfo*>(GetCachedProjectInfo());
}

void ClientProjectConnectionManager::ContentWrittenToDisc(const CachedProjectInfo* descriptor) {
  CachedProjectInfo* own = GetOwnDescriptor();
  // The manager's own write comes back through the broadcast too; there is nothing to copy then.
  if (own == nullptr || descriptor == nullptr || own == descriptor) return;
  // Descriptors without a cache folder (one could not be made) belong to no folder, not all to the same one.
  const IO::Location folder = own->GetCacheFolderLocation();
  if (!folder.IsEmpty() && folder == descriptor->GetCacheFolderLocation()) *own = *descriptor;
}

void ClientProjectConnectionManager::ChangePassword(const QN::UniString& newPassword) {
  CachedProjectInfo* own = GetOwnDescriptor();
  if (own == nullptr) return;
  own->SetPassword(newPassword);
  // Starts from the current project location and replaces only the password, so server and user
  // stay available for the WorksWith test below.
  Inner::ProjectConnectionInfo connection(GetOrvaneLocation());
  connection.password = newPassword;
  IO::Location location;
  PasswordChanged(connection.ToLocation(location));
  Core::ServerConnectionManager& server = Core::ServerConnectionManager::GetInstance();
  if (!WorksWith(server, connection)) return;
  // The new password must be set before the reconnect, which would otherwise still use the old
  // one.
  server.SetPassword(newPassword);
  server.ReConnect(Core::ServerConnectionManager::BothConnections);
}

void ClientProjectConnectionManager::RewriteCacheInfo(const IO::Location&) {
  if (CachedProjectInfo* own = GetOwnDescriptor()) own->WriteToDisc();
}

}  // namespace OVC
