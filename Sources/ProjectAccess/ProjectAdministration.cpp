#include "ProjectAccess/ProjectAdministration.hpp"

#include <optional>

#include <OVCB/LogException.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <Orvane/Protocol/SessionInfo.hpp>
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryProperties.hpp>
#include <Orvane/Server/Management/V1/ServerInstanceRepositoryFactory.hpp>
#include <Orvane/Server/Management/V1/ServerInstanceRepositoryProperties.hpp>
#include <Orvane/Server/Management/V2/ProjectRepositoryFactory.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Guid.hpp>
#include <QN/ScopeExit.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/ProjectInterface.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/ServerQueries.hpp"
#include "Orvane/Server/Management/Common/RepositoryGuard.hpp"
#include "ProjectAccess/ClientProjectConnectionManager.hpp"
#include "ProjectAccess/ClientProjectData.hpp"
#include "UserInterface/ProjectSettingsDialog_13.hpp"
#include "UserInterface/ProjectSettingsDialog_14.hpp"

namespace OVC {

namespace M = Orvane::Server::Management;
namespace Core = Orvane::Server::ManagementTool::Core;
namespace GUI = Orvane::Server::ManagementTool::GUI;
using M::Common::RepositoryGuard;

namespace {

constexpr int16_t kCannotCreateAlert = 32028;
constexpr int16_t kNameExistsAlert = 32030;
constexpr int16_t kNameExistsOnMigrationAlert = 32031;

// The server and login a function works with.
struct Login {
  QN::UniString host;
  uint16_t port = 0;
  QN::UniString userName;
  QN::UniString password;
};

Login LoginOf(const ClientProjectData& data) {
  return {data.GetServerName(), static_cast<uint16_t>(data.GetServerPort()), data.GetUserName(), data.GetPassword()};
}

// The names of one repository kind's URL, principal and credentials properties.
struct PropertyKeys {
  const QN::UniString& url;
  const QN::UniString& principal;
  const QN::UniString& credentials;
};

template <typename Factory>
QN::CountedPtr<typename Factory::Repository> Connect(const QN::UniString& host, uint16_t& port,
                                                     const QN::UniString& userName, const QN::UniString& password,
                                                     const PropertyKeys& keys) {
  QN::CountedPtr<Factory> factory = Factory::GetFactory("WBEM");
  if (factory.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  const QN::UniString validatedHost =
      OVCB::OrvaneClient::GetValidatedHost(host, port, /*flag1=*/false, /*flag2=*/false);
  QN::UniString url;
  if (!Orvane::Server::ManagementTool::Core::FindManagementUrl(validatedHost, port, userName, password, url)) {
    QN_THROW(QN::NullReferenceException, "Null reference.");
  }
  Orvane::Common::Containers::Properties properties;
  properties.SetProperty(keys.url, url);
  properties.SetProperty(keys.principal, userName);
  properties.SetProperty(keys.credentials, password);
  QN::CountedPtr<typename Factory::Repository> repository = factory->CreateRepository(properties, /*verify=*/true);
  if (repository.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  return repository;
}

QN::CountedPtr<M::V2::ProjectRepository> ConnectProjects(Login& login) {
  return Inner::ConnectProjectRepository(login.host, login.port, login.userName, login.password);
}

// The server's default instance; throws when the server has none.
M::V1::ServerInstance ReadDefaultInstance(M::V1::ServerInstanceRepository& instances) {
  M::V1::ServerInstance instance;
  if (!instances.GetDefaultInstance(instance)) QN_THROW(QN::QNException, "Could not locate default instance.");
  return instance;
}

// Lists `projectId` with the default instance unless it is listed already. The write replaces the instance's
// whole list, so the list is read again right before it: a project that another user listed since any earlier
// reading stays listed, and only one listed between this reading and the write is lost. Throws when the server
// has no default instance.
void ListWithDefaultInstance(M::V1::ServerInstanceRepository& instances, const QN::UniString& projectId) {
  M::V1::ServerInstance instance = ReadDefaultInstance(instances);
  if (instance.AddProject(projectId)) instances.UpdateInstance(instance);
}

// Lists the project with the default instance. When that fails, the inserted project is removed again (as far
// as the server lets it) and a failure is thrown that no "name exists" handling mistakes for a refused insert.
void Register(M::V1::ServerInstanceRepository& instances, M::V2::ProjectRepository& projects,
              const M::V2::Project& inserted) {
  try {
    ListWithDefaultInstance(instances, inserted.GetId());
  } catch (...) {
    OVCB::CheckUnidentifiedException();
    try {
      projects.DeleteProject(inserted);
    } catch (...) {
      OVCB::CheckUnidentifiedException();
    }
    QN_THROW(QN::QNException, "Could not register the project with the default instance.");
  }
}

// Lists `project` with the default instance unless it is listed already, and makes it the data's project.
// Throws, with the data unchanged, when the server has no default instance.
void UseProject(M::V1::ServerInstanceRepository& instances, const M::V2::Project& project, ClientProjectData& data) {
  ListWithDefaultInstance(instances, project.GetId());
  M::V2::Project record = data.GetProject();
  record.SetId(project.GetId());
  data.SetProject(record);
}

// How long a creation may take from its insert to its registration, with room for a difference between the
// server's clock, which stamps a project's creation, and ours: a project younger than this may still be on its
// way to being listed by the creation that made it.
constexpr int64_t kLongestCreationSeconds = 10 * 60;

// Whether `found`, a project of the name being created, may serve this login's share in place of a new one as
// far as its creation tells: only its maker's share takes it, and only once the creation that made it can no
// longer be running. Any other project of the name is a name in use.
bool IsOwnSettledCreation(const M::V2::Project& found, const Login& login) {
  return found.GetCreator().IsEqual(login.userName, QN::CaseInsensitive) &&
         TIGetTime() - found.GetCreationTime() >= kLongestCreationSeconds;
}

// Whether `found`, a project of the name being created, is one this login's creation left behind when the
// server was lost between its insert and its registration: made by this login long enough ago, not listed by
// the default instance and never written. A default instance that cannot be read tells nothing: the name stays
// taken, and the failure is not taken for a refused insert, after which an unwritten project of this login's
// would do.
bool IsLeftBehind(M::V1::ServerInstanceRepository& instances, const M::V2::Project& found, const Login& login) {
  if (!IsOwnSettledCreation(found, login)) return false;
  try {
    M::V1::ServerInstance instance;
    if (!instances.GetDefaultInstance(instance) || instance.GetProjects().Contains(found.GetId())) return false;
  } catch (const M::ProjectRepositoryException& e) {
    OVCB::LogException(e);
    return false;
  }
  return IsProjectSharable(login.host, login.port, login.userName, login.password, found.GetId());
}

// Steps of a creation that may end in "the name exists": nullopt when the project was created and listed, or
// when a project of the name that an earlier creation left behind was listed and is used.
std::optional<int16_t> CreateAndRegister(ClientProjectData& data, bool migration) {
  Login login = LoginOf(data);
  RepositoryGuard projects(ConnectProjects(login));
  RepositoryGuard instances(
      Inner::ConnectServerInstanceRepository(login.host, login.port, login.userName, login.password));
  M::V2::Project record = data.GetProject();
  M::V2::Project existing;
  if (projects.Get()->FindProjectByName(record.GetName(), existing)) {
    if (!IsLeftBehind(*instances.Get(), existing, login)) {
      return migration ? kNameExistsOnMigrationAlert : kNameExistsAlert;
    }
    UseProject(*instances.Get(), existing, data);
    return std::nullopt;
  }
  // Without a default instance nothing could list the project: ask before anything is inserted.
  ReadDefaultInstance(*instances.Get());
  record.SetId(QN::Guid::Generate().ToUniString());
  data.SetProject(record);
  projects.Get()->InsertProject(record);
  Register(*instances.Get(), *projects.Get(), record);
  return std::nullopt;
}

// After a refused insert: whether a project of the data's name exists that this login made long enough ago and
// that was never written, listed with the default instance and made the data's project so that it may be
// shared into. Nothing when no project of the name is found (or the lookup fails).
std::optional<bool> UseExistingProject(ClientProjectData& data) {
  try {
    Login login = LoginOf(data);
    M::V2::Project existing;
    {
      RepositoryGuard projects(ConnectProjects(login));
      if (!projects.Get()->FindProjectByName(data.GetProject().GetName(), existing)) return std::nullopt;
    }
    if (!IsOwnSettledCreation(existing, login) ||
        !IsProjectSharable(login.host, login.port, login.userName, login.password, existing.GetId())) {
      return false;
    }
    RepositoryGuard instances(
        Inner::ConnectServerInstanceRepository(login.host, login.port, login.userName, login.password));
    UseProject(*instances.Get(), existing, data);
    return true;
  } catch (...) {
    OVCB::CheckUnidentifiedException();
    return std::nullopt;
  }
}

bool RefuseCreation(int16_t alert) {
  LibResAlert(alert);
  return false;
}

void CloseSessionQuietly(OVCB::OrvaneClient& client, const QN::UniString& sessionId) {
  try {
    client.CloseSession(sessionId);
  } catch (...) {
    OVCB::CheckUnidentifiedException();
  }
}

}  // namespace

QN::CountedPtr<M::V2::ProjectRepository> Inner::ConnectProjectRepository(const QN::UniString& host, uint16_t& port,
                                                                         const QN::UniString& userName,
                                                                         const QN::UniString& password) {
  using Keys = M::V1::ProjectRepositoryProperties;
  return Connect<M::V2::ProjectRepositoryFactory>(
      host, port, userName, password,
      {Keys::ProjectRepositoryUrl, Keys::ProjectRepositoryPrincipal, Keys::ProjectRepositoryCredentials});
}

QN::CountedPtr<M::V1::ServerInstanceRepository> Inner::ConnectServerInstanceRepository(const QN::UniString& host,
                                                                                       uint16_t& port,
                                                                                       const QN::UniString& userName,
                                                                                       const QN::UniString& password) {
  using Keys = M::V1::ServerInstanceRepositoryProperties;
  return Connect<M::V1::ServerInstanceRepositoryFactory>(
      host, port, userName, password,
      {Keys::ServerInstanceRepositoryUrl, Keys::ServerInstanceRepositoryPrincipal,
       Keys::ServerInstanceRepositoryCredentials});
}

bool CreateNewOrvaneProject(ClientProjectData& data, bool migration) {
  try {
    const std::optional<int16_t> nameExists = CreateAndRegister(data, migration);
    return nameExists ? RefuseCreation(*nameExists) : true;
  } catch (const M::ProjectRepositoryException& e) {
    // The insert may have been refused for a project of that name made meanwhile: one this login made, whose
    // creation is over and which was never written, serves.
    const std::optional<bool> existing = UseExistingProject(data);
    if (existing) return *existing ? true : RefuseCreation(kNameExistsAlert);
    OVCB::LogException(e);
  } catch (...) {
    OVCB::CheckUnidentifiedException();
  }
  return RefuseCreation(kCannotCreateAlert);
}

bool IsProjectSharable(const QN::UniString& host, uint16_t port, const QN::UniString& userName,
                       const QN::UniString& password, const QN::UniString& projectId) {
  try {
    OVCB::OrvaneClient client(host, port, /*option=*/true);
    client.Authenticate(userName, password);
    Orvane::Protocol::SessionInfo session;
    client.StartSession(projectId, 1, session);
    QN::ScopeExit close([&] { CloseSessionQuietly(client, session.id); });
    return client.GetVersion(session.id) == 0;
  } catch (...) {
    OVCB::CheckUnidentifiedException();
    return false;
  }
}

bool DeleteProject(const QN::UniString& host, uint16_t port, const QN::UniString& userName,
                   const QN::UniString& password, const QN::UniString& projectName) {
  try {
    Login login{host, port, userName, password};
    RepositoryGuard projects(ConnectProjects(login));
    M::V2::Project found;
    if (!projects.Get()->FindProjectByName(projectName, found)) return false;
    projects.Get()->DeleteProject(found);
    return true;
  } catch (const M::ProjectRepositoryException& e) {
    OVCB::LogException(e);
    throw;
  } catch (...) {
    OVCB::CheckUnidentifiedException();
    return false;
  }
}

bool SetProjectStatus(OVCB::ProjectConnectionManagerInterface* manager, ProjectStatus status) {
  const auto* client = dynamic_cast<const ClientProjectConnectionManager*>(manager);
  if (client == nullptr) return false;
  try {
    Login login = LoginOf(ClientProjectData(client));
    RepositoryGuard projects(ConnectProjects(login));
    M::V2::Project record;
    // A project that cannot be read is never overwritten with an empty record.
    if (!projects.Get()->GetProject(client->GetProjectId(), record)) return false;
    if (status < 1 || status > 3) return false;
    record.SetStatus(status);
    projects.Get()->UpdateProject(record);
    return true;
  } catch (const QN::QNException&) {
    return false;
  }
}

void UpdateProjectSettings(const QN::UniString& projectName, OVCB::ProjectConnectionManagerInterface* manager) {
  const auto* client = dynamic_cast<const ClientProjectConnectionManager*>(manager);
  if (client == nullptr) return;
  const Login login = LoginOf(ClientProjectData(client));
  Core::ServerConnectionManager& connections = Core::ServerConnectionManager::GetInstance();
  connections.SetUserName(login.userName);
  connections.SetPassword(login.password);
  int16_t port = static_cast<int16_t>(login.port);
  const QN::UniString validatedHost =
      OVCB::OrvaneClient::GetValidatedHost(login.host, port, /*flag1=*/false, /*flag2=*/false);
  connections.SetConnection(validatedHost, port, Core::ServerConnectionManager::BothConnections);
  // Read in the generation the server's module speaks, so that either dialog can open; a project that cannot
  // be read (or a failed read) opens none rather than a dialog over an empty record.
  ProjectInterface project;
  if (!connections.GetProjectManager()->FindProject(projectName, project)) return;
  const short modelPort = static_cast<short>(login.port);
  const bool editable = Core::IsUserInGroup(login.host, modelPort, login.userName, login.password,
                                            Core::UserGroupType::AdministratorGroup) ||
                        Core::IsUserInGroup(login.host, modelPort, login.userName, login.password,
                                            Core::UserGroupType::ProjectManagerGroup);
  const auto mode = editable ? GUI::ProjectSettingsDialogBase::Editable : GUI::ProjectSettingsDialogBase::ReadOnly;
  if (project.GetVersionString() == ModuleVersionText(13)) {
    GUI::ProjectSettingsDialog_13::InvokeProjectSettingsDialog(project, GUI::ProjectSettingsDialogBase::ProjectSettings,
                                                               mode, /*hostProject=*/true);
  } else {
    QN::UniString newProjectId;
    GUI::ProjectSettingsDialog_14::InvokeProjectSettingsDialog(project, GUI::ProjectSettingsDialogBase::ProjectSettings,
                                                               mode, newProjectId, /*hostProject=*/true);
  }
}

}  // namespace OVC
