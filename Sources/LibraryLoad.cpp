// The one place that orders the library's load-time objects. The runtime orders neither the construction nor
// the destruction of static objects across translation units, so each load-time object lives in a
// LoadTimeObject (constant-initialised storage) and is built by its row below, in this order, with its
// destruction registered with the library's exit list right after it is built.

#include "LibraryLoad.hpp"

#include <RS/ResourceManager.hpp>

#include "Base/LibResources.hpp"
#include "Base/LibraryExitList.hpp"
#include "Base/LoadTimeObject.hpp"
#include "Base/LocalFiles.hpp"
#include "Base/UIUtilities.hpp"
#include "Base/XMLOChannelFile.hpp"
#include "LibraryClient/OrvaneLibraryConnectionManager.hpp"
#include "LibraryClient/OrvaneLibraryDelta.hpp"
#include "ManagementCore/AsyncTaskDialogExecutingImplementation.hpp"
#include "ManagementCore/RepositorySessionPools.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "Messaging/ClientMail.hpp"
#include "Messaging/DummyAction.hpp"
#include "Messaging/SendMailDialogBase.hpp"
#include "ProjectAccess/OVDataOptions.hpp"
#include "ProjectAccess/OpenProjectDialog.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"
#include "ProjectAccess/SessionAttributeNames.hpp"
#include "ServerAccess/ServerPopupManagerImplementation.hpp"
#include "UserInterface/PSBackupsPage_13.hpp"
#include "UserInterface/PSUsersPage_13.hpp"
#include "UserInterface/PSUsersPage_14.hpp"

namespace OVC::Inner {

namespace {

constinit LoadTimeObject<QN::UniString> indentation;
constinit LoadTimeObject<QN::UniString> computerName;
constinit LoadTimeObject<QN::UniString> userPreferencesData;
constinit LoadTimeObject<QN::UniString> revisionNumber;
constinit LoadTimeObject<QN::UniString> transactionCount;
constinit LoadTimeObject<QN::UniString> separator;

constinit bool loaded = false;
constinit bool attached = false;

void BuildText(LoadTimeObject<QN::UniString>& object, const char* text, const char* row) {
  object.Build(text);
  AtLibraryExit(row, [&object] { object.Destroy(); });
}

struct LoadRow {
  const char* name;
  void (*build)(const char* row);
};

constexpr LoadRow kLoadOrder[] = {
    // Before anything is read from them; builds nothing.
    {"own folders made private", [](const char*) { Orvane::Server::ManagementTool::Core::MakeOwnFoldersPrivate(); }},
    {"open dialog project rows", BuildSharedProjectRows},
    {"XML file indentation", [](const char* row) { BuildText(indentation, "\t", row); }},
    {"SessionAttributeNames::ComputerName", [](const char* row) { BuildText(computerName, "ComputerName", row); }},
    {"SessionAttributeNames::UserPreferencesData",
     [](const char* row) { BuildText(userPreferencesData, "UserPreferencesData", row); }},
    {"SessionAttributeNames::RevisionNumber",
     [](const char* row) { BuildText(revisionNumber, "RevisionNumber", row); }},
    {"SessionAttributeNames::TransactionCount",
     [](const char* row) { BuildText(transactionCount, "TransactionCount", row); }},
    // Built at the library's static initialisation and never destroyed (CachedProjectInfoObserver.hpp):
    // observers, static ones and the host's connection managers among them, detach from it at any time of the
    // process, also after unload. Its row keeps its place in the order; its exit entry destroys nothing.
    {"cache-change broadcast", [](const char* row) { AtLibraryExit(row, [] {}); }},
    {"data options", BuildDataOptions},
    {"register of cache folders", BuildCacheRecords},
    {"project register", BuildProjectRegister},
    {"data-folder lock holders", BuildLockHolders},
    {"recipient separator", [](const char* row) { BuildText(separator, "; ", row); }},
    {"class information Mail", BuildMailClassInfo},
    // Registering the built-in action "Dummy" makes the message-action registry, whose destruction is
    // registered first, so that "Dummy" revokes itself from the registry before the registry goes.
    {"Dummy", BuildDummyDescriptor},
    {"class information DummyAction", BuildDummyActionClassInfo},
    {"backups page NewBackup", Orvane::Server::ManagementTool::GUI::PSBackupsPage_13::BuildNewBackupId},
    // Each backups page has a table of its own, so that no page shows or applies another page's queue: the
    // row keeps its place in the order and builds nothing.
    {"backups page backups", [](const char* row) { AtLibraryExit(row, [] {}); }},
    {"backups page backup status texts", Orvane::Server::ManagementTool::GUI::PSBackupsPage_13::BuildStatusTexts},
    {"users page 13 Everyone", Orvane::Server::ManagementTool::GUI::PSUsersPage_13::BuildEveryoneString},
    {"users page 13 Default", Orvane::Server::ManagementTool::GUI::PSUsersPage_13::BuildDefaultRoleNameString},
    {"users page 13 Custom", Orvane::Server::ManagementTool::GUI::PSUsersPage_13::BuildCustomRoleNameString},
    {"users page 14 Everyone", Orvane::Server::ManagementTool::GUI::PSUsersPage_14::BuildEveryoneString},
    {"users page 14 Default", Orvane::Server::ManagementTool::GUI::PSUsersPage_14::BuildDefaultRoleNameString},
    {"users page 14 Custom", Orvane::Server::ManagementTool::GUI::PSUsersPage_14::BuildCustomRoleNameString},
    {"user repository session pool", Orvane::Server::ManagementTool::Core::BuildUserSessionPool},
    {"project repository session pool", Orvane::Server::ManagementTool::Core::BuildProjectSessionPool},
    // Read once, destroyed by nobody.
    {"clock tick rate", Orvane::Server::ManagementTool::GUI::ReadClockTickRate},
    {"library connection manager", BuildLibraryConnectionManager},
    {"class information OVC::OrvaneLibraryDelta", BuildLibraryDeltaClassInfo},
};

// The shared library's own start and end: the objects, then the entry point; at unload the reverse.
__attribute__((constructor)) void OnLibraryLoad() {
  LoadLibraryObjects();
  AttachLibrary();
}

__attribute__((destructor)) void OnLibraryUnload() {
  DetachLibrary();
  UnloadLibraryObjects();
}

}  // namespace

constinit const QN::UniString& xmlFileIndentation = indentation.Get();
constinit const QN::UniString& recipientSeparator = separator.Get();

void LoadLibraryObjects() {
  if (loaded) return;
  loaded = true;
  for (const LoadRow& row : kLoadOrder) {
    TellLibraryLifetimeObserver("load", row.name);
    row.build(row.name);
  }
}

void UnloadLibraryObjects() {
  if (!loaded) return;
  loaded = false;
  RunLibraryExitList();
}

void AttachLibrary() {
  if (attached) return;
  attached = true;
  const int64_t active = RSGetActiveModule();
  SetLibResModule(RSAddModule(MakeLibResourceDescription()));
  RSSetActiveModule(active);
  Orvane::Server::ManagementTool::GUI::SetAsyncTaskDialogExecutingImplementationForCore();
}

void DetachLibrary() {
  if (!attached) return;
  attached = false;
  // The dialog strategy reads the library's resources, which are about to go.
  Orvane::Server::ManagementTool::Core::SetUserAsyncTaskExecutingImplementation(nullptr);
  const int64_t module = GetLibResModule();
  if (module > 0) RSRemoveModule(module);
}

}  // namespace OVC::Inner

namespace OVC::SessionAttributeNames {

constinit const QN::UniString& ComputerName = Inner::computerName.Get();
constinit const QN::UniString& UserPreferencesData = Inner::userPreferencesData.Get();
constinit const QN::UniString& RevisionNumber = Inner::revisionNumber.Get();
constinit const QN::UniString& TransactionCount = Inner::transactionCount.Get();

}  // namespace OVC::SessionAttributeNames
