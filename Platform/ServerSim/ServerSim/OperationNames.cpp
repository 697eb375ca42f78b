/*
 * Holds the fixed list of operation names and tells whether a name or a pattern fits it.
 * IsKnownOperation looks for one exact name, and IsKnownOperationPattern falls back on it when the
 * pattern has no star at its end. The accepted pattern forms are those Fault::Matches understands:
 * a full name, a lone star, or a prefix ending in a star. Both functions only read constant data,
 * so they need no lock and no order of calls.
 */
#include <ServerSim/OperationNames.hpp>

#include <algorithm>
#include <iterator>

namespace ServerSim {

namespace {

// An operation missing here is unknown to both functions below, even if some library calls it. The
// order does not matter, since the searches go through the list from the start. The part before a
// dot belongs to the name: "Connect" and "UserRepository.Connect" are separate entries.
constexpr std::string_view kNames[] = {
    // the protocol client (Orvane.Client) and the client base's protocol client (OVCB)
    "Connect", "Authenticate", "GetServerConfiguration", "GetServerVersion", "GetServicePortList", "GetProjects",
    "ProjectExists", "ProjectExistsByName", "CloseSession", "DeleteMail", "ForceLogout", "GetMailHistorical",
    "GetMailStatus", "GetMails", "GetProjectMembers", "GetProjectState", "GetSessionAttribute", "GetSessions",
    "GetVersion", "IsProjectMember", "SetMailHistorical", "SetMailStatus", "StartSession", "SetSessionAttribute",
    "SendMail", "GetPerformanceLog",
    // the protocol client's library parts
    "GetLibraries", "GetLibraryVersion", "GetLibraryItemList", "GetLibraryItem", "IsLockableLibraryPart",
    "IsLockableLibraryParts", "IsLockedLibraryPart", "GetLibraryChanges", "CreateLibrary", "DeleteLibrary",
    "UpdateLibrary", "PutLibraryItem", "DeleteLibraryItem", "LockLibrary", "UnLockLibrary", "ForceUnlockLibrary",
    "LockLibraryPart", "UnLockLibraryPart", "LockLibraryParts", "UnLockLibraryParts", "PutLibraryChanges",
    "LibraryCommit",
    // the client base's temporary read-only project connection and its log-events service
    "TemporaryConnection.Open", "GetLogEvents",
    // the management repositories of both generations
    "ProjectRepository.Connect", "ProjectRepository.Close", "ProjectRepository.DeleteCustomProjectCategory",
    "ProjectRepository.DeleteProject", "ProjectRepository.FindCustomProjectCategory",
    "ProjectRepository.FindProjectByName", "ProjectRepository.GetCustomProjectCategories",
    "ProjectRepository.GetProject", "ProjectRepository.GetProjects", "ProjectRepository.InsertCustomProjectCategory",
    "ProjectRepository.InsertProject", "ProjectRepository.UpdateCustomProjectCategory",
    "ProjectRepository.UpdateProject", "UserRepository.Connect", "UserRepository.Close",
    "UserRepository.DeleteCustomPropertyDefinition", "UserRepository.DeleteGroup", "UserRepository.DeletePermission",
    "UserRepository.DeletePermissionSet", "UserRepository.DeleteRole", "UserRepository.DeleteUser",
    "UserRepository.FindCustomPropertyDefinition", "UserRepository.FindGroup", "UserRepository.FindPermission",
    "UserRepository.FindPermissionSet", "UserRepository.FindRole", "UserRepository.FindUser",
    "UserRepository.FindUserByLoginName", "UserRepository.GetCustomPropertyDefinitions", "UserRepository.GetGroup",
    "UserRepository.GetGroups", "UserRepository.GetPermission", "UserRepository.GetPermissionSet",
    "UserRepository.GetPermissionSets", "UserRepository.GetPermissions", "UserRepository.GetRole",
    "UserRepository.GetRoles", "UserRepository.GetUser", "UserRepository.GetUsers",
    "UserRepository.InsertCustomPropertyDefinition", "UserRepository.InsertGroup", "UserRepository.InsertPermission",
    "UserRepository.InsertPermissionSet", "UserRepository.InsertRole", "UserRepository.InsertUser",
    "UserRepository.UpdateCustomPropertyDefinition", "UserRepository.UpdateGroup", "UserRepository.UpdatePermission",
    "UserRepository.UpdatePermissionSet", "UserRepository.UpdateRole", "UserRepository.UpdateUser",
    "ServerInstanceRepository.Connect", "ServerInstanceRepository.GetDefaultInstance",
    "ServerInstanceRepository.UpdateInstance", "ServerInstanceRepository.Close", "ManagedObjects.Connect",
    "ManagedObjects.CreateBackup", "ManagedObjects.CreateProjectFrom", "ManagedObjects.DeleteBackup",
    "ManagedObjects.GetBackups", "ManagedObjects.GetMembers", "ManagedObjects.GetObject", "ManagedObjects.KeepBackup",
    "ManagedObjects.LogoutMembers", "ManagedObjects.NotifyNewUser", "ManagedObjects.RollbackIntoNewProject",
    "ManagedObjects.RollbackOverwrite",
    // the messaging client, the connection cache, the communication utility
    "Messaging.Connect", "Messaging.SubscribeToReceivePresence", "Messaging.SetReceiveTimeout", "Messaging.GetMessage",
    "ConnectionValidator.GetWorkingConnectionForServer", "Network.IsReachable"};

}  // namespace

// Compares whole names with case: "GetProjects" is known, while "getprojects", "GetProject" and an
// empty name are not.
bool IsKnownOperation(std::string_view name) {
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

bool IsKnownOperationPattern(std::string_view pattern) {
  // Accepted without looking at the list.
  if (pattern == "*") return true;
  // The empty test comes first because back() must not be called on an empty view. A star anywhere
  // but at the end is no wildcard: "*.Connect" is looked up as a plain name and not found.
  if (pattern.empty() || pattern.back() != '*') return IsKnownOperation(pattern);
  // Only the last star is cut off, so "**" leaves the prefix "*", which no name starts with.
  const std::string_view prefix = pattern.substr(0, pattern.size() - 1);
  // One fitting name is enough. The prefix need not end at a dot: "Connect*" fits "Connect" and
  // also "ConnectionValidator.GetWorkingConnectionForServer", whereas "Connect.*" fits nothing,
  // because no name begins with "Connect" and a dot.
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&](std::string_view name) { return name.starts_with(prefix); });
}

}  // namespace ServerSim
